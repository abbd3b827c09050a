#pragma once
// What a performance tells whoever shows it. The keyboard widget, the frame
// and tests observe; the performance itself knows no widget.
//
// Threads: KeyMarked comes on the thread that started or ended the note (the
// UI thread for the keys and the mouse, the MIDI In dispatch, the phrase
// scheduler), possibly while the performance holds its note lock: it only
// records the mark and queues a repaint. Everything else comes on the UI
// thread, except MemoriesModified, which an observer passes on to it.
// Observers are added before Create() and removed after Destroy().
#include "midi/MidiDevice.h"

class IPerformanceObserver {
public:
    virtual ~IPerformanceObserver() = default;
    // A note on the keyboard began (on) or ended sounding.
    virtual void KeyMarked(int /*note*/, bool /*on*/) {}
    // The mode or the memory selection changed.
    virtual void ModeChanged() {}
    // Something the status area shows changed: the device names, the
    // instrument, the temperament, the stream's state.
    virtual void StatusChanged() {}
    // A recording was stored, or a memory's contents or warm-up settings
    // changed: the document is modified.
    virtual void MemoriesModified() {}
    // A warm-up began, reached another step or ended.
    virtual void WarmUpChanged() {}
    // A message did not reach MIDI Out.
    virtual void MidiOutFailed(MidiOutError /*error*/) {}
    // Per-key marks beyond the sounding notes (a grade, the singer's range)
    // changed. Nothing sets them yet.
    virtual void KeyBandsChanged() {}
};
