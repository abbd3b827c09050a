#pragma once
// The warm-up that is running, on the phrase scheduler: its plan, the step it
// has reached, and its end. One at a time.
//
// The run is a single scheduler run (memory/CWarmUpPlan.h), so all of it
// keeps to the grid of its start. As the target of that run the runner hands
// notes, program changes and tuning messages on to the performance's phrase
// target, which sounds them on the current source as any playback's; the Cue
// that opens each step it handles itself: it turns the built-in
// synthesizer's temperament to the step (m_nTuningShift, under the note
// lock) and tells the UI thread which step sounds now; the Cue that opens a
// count-in only turns the temperament.
//
// Threads: Start, Stop and what they read are the UI thread's; Perform runs
// on the scheduler thread and only touches the note lock, two atomics and a
// queued notice to the UI thread. IsRunning() may be read anywhere (the MIDI
// In dispatch asks it for every word).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "memory/CPhraseScheduler.h"
#include "memory/CWarmUpPlan.h"

class Performance;

class CWarmUpRunner : public CPhraseScheduler::ITarget {
public:
    explicit CWarmUpRunner(Performance& performance);

    // UI thread: starts `run` (the run of `plan`, without its target and its
    // end) for memory index `memory`; false when the scheduler refused it.
    // A warm-up that runs already is stopped first.
    bool Start(CWarmUpPlan plan, int memory, CPhraseScheduler::RunRequest run);
    // UI thread: stops the run where it stands. Every note it holds is
    // released at once, nothing of it is sent afterwards, and the call
    // returns once the scheduler has let go of it. Then the temperament
    // turns back to 0 (m_nTuningShift; on MIDI Out, when `restoreTuning`,
    // the unturned temperament as play mode sends it when it ends).
    void Stop(bool restoreTuning);

    // Any thread: a warm-up runs (from Start until its end has been handled
    // on the UI thread).
    bool IsRunning() const { return m_bRunning.load(); }
    // The step that sounds: an index into Plan().Steps(), -1 before the
    // first one begins and when none runs.
    int CurrentStep() const { return m_nStep.load(); }
    // UI thread: the plan of the running (or last) warm-up and its memory.
    const CWarmUpPlan& Plan() const { return m_plan; }
    int Memory() const { return m_nMemory; }

    // Scheduler thread.
    void Perform(uint64_t runId, uint64_t tag, const CPhraseScheduler::Event& event,
                 const uint8_t* sysEx) override;
    // A step's scale tuning with its exact cents, for a device that tunes
    // finer than the message's whole cents.
    void PerformTuning(uint64_t runId, uint64_t tag, const CPhraseScheduler::Event& event,
                       const uint8_t* sysEx, const std::array<double, 12>& cents) override;
    // The first step's tuning and program, as one batch.
    void PerformPrelude(uint64_t runId, const CPhraseScheduler::RunRequest& run) override;

    // How long Stop waits for the scheduler at most: a send waits only for
    // the MIDI port's lock, held for one message or batch.
    static constexpr std::chrono::milliseconds kStopWait{10000};

private:
    void OnRunEnd(uint64_t id);              // scheduler thread
    void Finish(uint64_t id, bool restore);  // UI thread

    Performance& m_perf;
    std::atomic<bool> m_bRunning{false};
    std::atomic<int> m_nStep{-1};
    uint64_t m_nRun = 0;  // UI thread: the scheduler's id of the running warm-up
    CWarmUpPlan m_plan;   // UI thread; not changed while a run goes on
    int m_nMemory = 0;

    // The last run whose end the scheduler reported.
    std::mutex m_endLock;
    std::condition_variable m_ended;
};
