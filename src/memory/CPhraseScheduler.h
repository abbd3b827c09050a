#pragma once
// Timed playback: one thread that sends the events of every running phrase
// on their grid times.
//
// A run is a list of events, each at a time counted from the run's start.
// When the scheduler begins a run it first performs the run's prelude (the
// turned tuning message and the program change of a phrase), then takes the
// run's start from the clock; every event is then due at start + its
// offset, however late the ones before it went out, so the schedule never
// drifts. An event is never performed before it is due; one that is late
// (the thread was held up, or its offset is negative) is performed at once.
// Within a run the events keep their order: an event whose time lies before
// the one ahead of it goes right after that one.
//
// One thread for every run, not a thread per run:
//  - the order is fixed: runs begin in the order they were started, and
//    events due at the same moment go out in the order their runs began, so
//    a listener (and a test) hears the same sequence every time;
//  - tests move a simulated clock (midi/CSimulatedClock.h) and wait for one
//    thread to be idle, instead of waiting out real seconds;
//  - a flood of note-ons from MIDI In costs an entry in a list, not a thread.
// The price: a send that waits holds up the other runs as well. A send only
// waits for the MIDI port's lock, which another sender holds for one message
// or one batch (the 22 bytes of a scale tuning take 7 ms on a MIDI cable).
//
// Thread "phrase scheduler": started by Start(), joined by Shutdown(). It
// owns the runs that have begun; it takes m_lock (a leaf lock) only to pick
// up the starts and stops that other threads queue, and never holds it while
// performing an event, so the target may take the locks of its own. Every
// other member function may be called on any thread, also with a lock of the
// target's held.
#include <array>
#include <bitset>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/IClock.h"

class CPhraseScheduler {
public:
    // More overlapping runs than a voice could follow: a flood of note-ons
    // from MIDI In must not pile up without bound. A start beyond this is
    // dropped.
    static constexpr size_t kMaxRuns = 64;

    struct Event {
        enum class Kind : uint8_t {
            Short,  // `word`, a short message
            SysEx,  // the run's sysEx bytes [nSysExOffset, nSysExOffset + nSysExLength)
            Cue,    // `word` is a number of the run's owner: a moment it wants to know of
            Wait,   // nothing; keeps its place in time (a note moved off the MIDI range)
        };
        int64_t nOffsetMicros = 0;  // from the run's start; at or below 0: at once
        uint32_t word = 0;
        uint32_t nSysExOffset = 0;
        uint32_t nSysExLength = 0;
        // A SysEx that is a scale-tuning message: the index in
        // RunRequest::exactCents of the exact cents its whole-cent bytes
        // stand for; -1 for none.
        int32_t nExactCents = -1;
        Kind kind = Kind::Short;
    };

    struct RunRequest;

    // Performs the events of the runs given to it. Outlives those runs.
    class ITarget {
    public:
        virtual ~ITarget() = default;
        // Scheduler thread, no scheduler lock held. `tag` is the run's
        // (RunRequest::nTag); `sysEx` points at the bytes of a SysEx event and
        // is null otherwise.
        virtual void Perform(uint64_t runId, uint64_t tag, const Event& event,
                             const uint8_t* sysEx) = 0;
        // A SysEx event that is a scale tuning with its exact cents
        // (Event::nExactCents). By default a plain SysEx.
        virtual void PerformTuning(uint64_t runId, uint64_t tag, const Event& event,
                                   const uint8_t* sysEx, const std::array<double, 12>& cents) {
            (void)cents;
            Perform(runId, tag, event, sysEx);
        }
        // The prelude of run `runId` (`run.prelude`: its tuning and program
        // change), which goes out as one piece. By default each event as
        // Perform and PerformTuning take it.
        virtual void PerformPrelude(uint64_t runId, const RunRequest& run);
    };

    enum class RunEnd { Finished, Stopped };

    struct RunRequest {
        std::vector<Event> prelude;  // performed as the run begins, before its start is taken
        std::vector<Event> events;   // in order
        std::vector<uint8_t> sysEx;  // the bytes of the SysEx events
        // Exact cents C..B of the scale-tuning messages among the SysEx
        // events (Event::nExactCents): a warm-up sends one per step, each
        // turned its own way.
        std::vector<std::array<double, 12>> exactCents;
        ITarget* pTarget = nullptr;
        uint64_t nTag = 0;
        // The bytes of SysEx event `event` (null when they lie outside
        // sysEx), and its exact cents (null for none).
        const uint8_t* SysExOf(const Event& event) const;
        const std::array<double, 12>* ExactCentsOf(const Event& event) const;
        // Scheduler thread, once per run that was started (also one stopped
        // before it began), after its last event and its releases; not
        // called for runs that Shutdown() ends.
        std::function<void(uint64_t runId, RunEnd how)> onEnd;
    };

    // One event handed to a target, for timing measurements.
    struct SendRecord {
        uint64_t nRunId;
        int64_t nDueMicros;   // when it was due (a prelude event: when the run began)
        int64_t nSentMicros;  // the clock just before the target performed it
        Event::Kind kind;
        uint32_t word;
    };
    using SendProbe = std::function<void(const SendRecord&)>;

    CPhraseScheduler();
    ~CPhraseScheduler();  // Shutdown()
    CPhraseScheduler(const CPhraseScheduler&) = delete;
    CPhraseScheduler& operator=(const CPhraseScheduler&) = delete;

    // Starts the thread on `clock` (not owned; outlives the scheduler's
    // thread). `probe`, if given, is called on the scheduler thread after
    // each event performed.
    void Start(IClock* clock, SendProbe probe = nullptr);
    // Ends every run where it stands, sends nothing more and joins the
    // thread. Safe to call twice.
    void Shutdown();
    bool IsStarted() const;

    // Queues a run; it begins at once on the scheduler thread. Returns its id
    // (from 1 up), or 0 when it is dropped: kMaxRuns are running, the
    // scheduler is not started, or the run has no target.
    // However a run ends, by its last event or by a stop, every note it
    // turned on and has not turned off is turned off then (a note-off with
    // velocity 0 each, in note order): a phrase whose note-off is missing
    // (a damaged document, a clipped file) leaves nothing sounding.
    uint64_t StartRun(RunRequest run);
    // Stops a run: nothing more of it is performed, and its notes are
    // released at once. Queued to the scheduler thread like a start; false if
    // no run of that id is running.
    bool StopRun(uint64_t id);
    // The same for every run started before this call.
    void StopAll();

    // Runs started and not yet ended (also those not yet begun).
    size_t ActiveRuns() const;
    bool IsRunning(uint64_t id) const;
    // Blocks until no run is active, at most `timeout`; `whileWaiting` runs
    // about every millisecond meanwhile (the UI thread finishes its SysEx
    // sends there, which the scheduler thread may be waiting for).
    bool WaitForNoRuns(std::chrono::milliseconds timeout,
                       const std::function<void()>& whileWaiting = nullptr);

private:
    struct Run;
    struct StopRequest {
        uint64_t nBelow;  // runs with smaller ids (StopAll), or
        uint64_t nId;     // this one run (StopRun), 0 for StopAll
    };

    void ThreadMain();
    void Begin(uint64_t id, RunRequest&& request);
    void ApplyStop(const StopRequest& stop);
    // Releases the run's notes, then ends it.
    void End(size_t index, RunEnd how);
    void EndUnbegun(uint64_t id, RunRequest& request);
    void Perform(Run& run, const Event& event, int64_t due);
    void Forget(uint64_t id);

    IClock* m_pClock = nullptr;
    SendProbe m_probe;
    std::thread m_thread;

    // Queued for the scheduler thread, and the ids of the active runs.
    mutable std::mutex m_lock;
    std::condition_variable m_runEnded;
    bool m_bStarted = false;                               // under m_lock
    bool m_bQuit = false;                                  // under m_lock
    uint64_t m_nNextId = 1;                                // under m_lock
    std::deque<std::pair<uint64_t, RunRequest>> m_starts;  // under m_lock
    std::vector<StopRequest> m_stops;                      // under m_lock
    std::vector<uint64_t> m_active;                        // under m_lock: started, not ended

    // Scheduler thread only: the runs that have begun, in the order they began.
    std::vector<std::unique_ptr<Run>> m_runs;
};
