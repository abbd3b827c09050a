#pragma once
// A performance on the loopback MIDI devices that observes itself and
// records what it tells, for tests that drive the dispatch without a window.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <thread>
#include <utility>
#include <vector>

#include "midi/CLoopbackMidiDevices.h"
#include "performance/Performance.h"

class RecordingPerformance : public Performance, private IPerformanceObserver {
public:
    // No render thread: the tests read the note maps, which a render pass
    // would empty under their feet.
    // `clock`: a simulated clock for tests of timing; null: the steady clock.
    explicit RecordingPerformance(IMidiDevices* devices, std::shared_ptr<IClock> clock = nullptr)
        : Performance(devices) {
        m_renderDriver = CAudioEngine::RenderDriver::Manual;
        if (clock) SetClock(std::move(clock));
        AddObserver(this);
    }
    ~RecordingPerformance() override { Destroy(); }
    void KeyMarked(int note, bool on) override {
        std::lock_guard<std::mutex> guard(m_hlLock);
        highlights.emplace_back(note, on ? 1 : 0);
    }
    void ModeChanged() override { ++memoryStatusDraws; }
    void MemoriesModified() override { ++modified; }
    void MidiOutFailed(MidiOutError error) override { midiOutErrors.push_back(error); }
    std::vector<std::pair<int, int>> Highlights() {
        std::lock_guard<std::mutex> guard(m_hlLock);
        return highlights;
    }
    std::vector<std::pair<int, int>> highlights;
    int memoryStatusDraws = 0;
    int modified = 0;
    std::vector<MidiOutError> midiOutErrors;  // UI thread

private:
    std::mutex m_hlLock;
};

// Runs the UI thread's queue until `done` holds or `ms` have passed.
template <class Pred>
bool PumpUntil(Pred done, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Keeps the calling (UI) thread busy, handling no event, until `done` holds
// or `ms` have passed: what a stalled UI thread looks like to the threads
// that must not depend on it.
template <class Pred>
bool BlockUntil(Pred done, int ms = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        std::this_thread::yield();
    }
    return true;
}
