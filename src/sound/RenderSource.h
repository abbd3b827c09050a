#pragma once
// What the audio engine asks of the keyboard view, which implements it with
// the synthesizer.
#include <cstdint>

#include "sound/CPeriodRenderer.h"
#include "sound/RingPosition.h"

class IRenderSource {
public:
    virtual ~IRenderSource() = default;
    // The ring with a fixed lead: fills exactly `bytes` bytes of `out` in the
    // stream's format with the sound that starts at frame start.Frames() (the
    // absolute index since the stream began), every fade starting at the
    // block's first frame. Called on the render thread; may wait for the
    // note lock.
    virtual void RenderBlock(const RingPosition& start, uint8_t* out, uint32_t bytes) = 0;
    // The low-latency stream: copies the sounding notes, the pitch inputs and
    // the source flag into `snapshot` and moves the changes since the last
    // take into it (see NoteSnapshot). With `wait` false this may run on the
    // audio callback: it never waits, and when the note lock is held
    // elsewhere it returns false and leaves everything as it was (the
    // renderer goes on with what it took last). With `wait` true it takes
    // the lock.
    virtual bool TakeNotes(NoteSnapshot* snapshot, bool wait) = 0;
};
