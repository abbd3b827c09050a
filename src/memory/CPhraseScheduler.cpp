/*
 * Public calls on any thread queue starts and stops under m_lock and wake the clock. The scheduler
 * thread swaps both queues out, begins or drops each start, applies the stops, then performs due
 * events earliest first until a command is queued or nothing more is due, and sleeps on the clock
 * until the next due time. m_active holds every id from StartRun until Forget, so it also counts
 * runs still queued. End releases a run's held notes, calls onEnd and only then Forgets it, which
 * wakes WaitForNoRuns.
 */
#include "memory/CPhraseScheduler.h"

#include <algorithm>

#include "midi/NoteEvent.h"

// A run that has begun: its events, where it stands, and the notes it holds.
struct CPhraseScheduler::Run {
    uint64_t nId = 0;
    RunRequest request;
    int64_t nStart = 0;      // the clock when the prelude had gone out
    size_t nNext = 0;        // index of the next event
    std::bitset<128> notes;  // turned on by this run and not turned off since

    // A run with no events is done at once; Begin and the dispatch loop end a run the moment it is
    // done, so every run left in m_runs has a next event and NextDue never indexes past the end.
    bool Done() const { return nNext >= request.events.size(); }
    int64_t NextDue() const { return nStart + request.events[nNext].nOffsetMicros; }
};

// Also null for any event that is not a SysEx, so a short message never carries bytes. The sum is
// taken in size_t: with 360 bytes, offset 330 and length 30 give 360 and pass, while offset 340
// gives 370 and yields null.
const uint8_t* CPhraseScheduler::RunRequest::SysExOf(const Event& event) const {
    if (event.kind != Event::Kind::SysEx ||
        size_t(event.nSysExOffset) + event.nSysExLength > sysEx.size())
        return nullptr;
    return sysEx.data() + event.nSysExOffset;
}

// Does not look at the event's kind; callers use the result only together with non-null SysEx
// bytes.
const std::array<double, 12>* CPhraseScheduler::RunRequest::ExactCentsOf(const Event& event) const {
    if (event.nExactCents < 0 || size_t(event.nExactCents) >= exactCents.size()) return nullptr;
    return &exactCents[size_t(event.nExactCents)];
}

// Skips Waits and SysEx events whose bytes lie outside the run's buffer. Notes sent here are not
// recorded among the run's held notes, so End does not release them.
void CPhraseScheduler::ITarget::PerformPrelude(uint64_t runId, const RunRequest& run) {
    for (const Event& e : run.prelude) {
        if (e.kind == Event::Kind::Wait) continue;
        const uint8_t* bytes = run.SysExOf(e);
        if (e.kind == Event::Kind::SysEx && !bytes) continue;
        if (const std::array<double, 12>* cents = run.ExactCentsOf(e); bytes && cents)
            PerformTuning(runId, run.nTag, e, bytes, *cents);
        else
            Perform(runId, run.nTag, e, bytes);
    }
}

CPhraseScheduler::CPhraseScheduler() = default;

CPhraseScheduler::~CPhraseScheduler() { Shutdown(); }

// Ignored while running or without a clock. Clearing m_bQuit lets a scheduler that was shut down
// start again; m_nNextId is not reset, so ids keep rising across restarts.
void CPhraseScheduler::Start(IClock* clock, SendProbe probe) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_bStarted || !clock) return;
    m_pClock = clock;
    m_probe = std::move(probe);
    m_bQuit = false;
    m_bStarted = true;
    // Thread "phrase scheduler" (see the header): owns m_runs; takes m_lock
    // to pick up commands, then the note lock and the MIDI Out lock inside
    // the target, one at a time.
    m_thread = std::thread(&CPhraseScheduler::ThreadMain, this);
}

// m_lock is released before waking and joining, since the thread takes it on every pass and would
// otherwise never reach its quit check. Runs ended here get no note-offs and no onEnd, and queued
// starts are dropped.
void CPhraseScheduler::Shutdown() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_bStarted) return;
        m_bQuit = true;
    }
    m_pClock->Wake();
    m_thread.join();
    std::lock_guard<std::mutex> guard(m_lock);
    m_runs.clear();
    m_starts.clear();
    m_stops.clear();
    m_active.clear();
    m_bStarted = false;
    // m_active is now empty, so any WaitForNoRuns returns.
    m_runEnded.notify_all();
}

bool CPhraseScheduler::IsStarted() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_bStarted;
}

// The id enters m_active before the thread sees the run, so IsRunning is true at once and kMaxRuns
// also counts runs not yet begun.
uint64_t CPhraseScheduler::StartRun(RunRequest run) {
    uint64_t id = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_bStarted || m_bQuit || !run.pTarget || m_active.size() >= kMaxRuns) return 0;
        id = m_nNextId++;
        m_active.push_back(id);
        m_starts.emplace_back(id, std::move(run));
    }
    m_pClock->Wake();
    return id;
}

// False for an id that has ended, was never issued, or is 0. nBelow 0 matches no run by range, so
// only the id itself is stopped; a run that finishes before the stop is applied is simply not
// found.
bool CPhraseScheduler::StopRun(uint64_t id) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_bStarted || std::find(m_active.begin(), m_active.end(), id) == m_active.end())
            return false;
        m_stops.push_back({0, id});
    }
    m_pClock->Wake();
    return true;
}

// nBelow is the next id to be issued: with ids 1..3 issued, {4, 0} stops 1, 2 and 3, while a run
// started afterwards gets 4 and plays. nId 0 matches nothing, since ids start at 1.
void CPhraseScheduler::StopAll() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_bStarted || m_active.empty()) return;
        m_stops.push_back({m_nNextId, 0});
    }
    m_pClock->Wake();
}

size_t CPhraseScheduler::ActiveRuns() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_active.size();
}

bool CPhraseScheduler::IsRunning(uint64_t id) const {
    std::lock_guard<std::mutex> guard(m_lock);
    return std::find(m_active.begin(), m_active.end(), id) != m_active.end();
}

// Returns true at once when nothing is active, and false as soon as the deadline passes with runs
// still active. The lock is released around whileWaiting so the scheduler thread can Forget runs
// meanwhile.
bool CPhraseScheduler::WaitForNoRuns(std::chrono::milliseconds timeout,
                                     const std::function<void()>& whileWaiting) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock<std::mutex> lk(m_lock);
    while (!m_active.empty()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (whileWaiting) {
            lk.unlock();
            whileWaiting();
            lk.lock();
            m_runEnded.wait_for(lk, std::chrono::milliseconds(1));
        } else {
            m_runEnded.wait_until(lk, deadline);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// The scheduler thread

void CPhraseScheduler::ThreadMain() {
    for (;;) {
        std::deque<std::pair<uint64_t, RunRequest>> starts;
        std::vector<StopRequest> stops;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_bQuit) return;
            starts.swap(m_starts);
            stops.swap(m_stops);
        }
        // A stop applies to the runs started before it: those queued with it
        // never begin.
        for (auto& [id, request] : starts) {
            // Example: start 5 and StopAll {6, 0} in one batch: 5 < 6, so run 5 ends Stopped
            // without sending anything; a start queued after that StopAll has an id of at least 6
            // and begins.
            const bool stopped = std::any_of(stops.begin(), stops.end(), [id = id](const auto& s) {
                return s.nId == id || id < s.nBelow;
            });
            if (stopped)
                EndUnbegun(id, request);
            else
                Begin(id, std::move(request));
        }
        // Applied after the batch's starts, so a stop also reaches runs that began in earlier
        // passes.
        for (const StopRequest& stop : stops) ApplyStop(stop);

        // Everything that is due, earliest first; runs that begun earlier go
        // first among events due at the same moment. New commands are taken
        // between two events, so a stop is never held up by a long list.
        int64_t deadline = IClock::kForever;
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(m_lock);
                // Leaves with no deadline; the check at the end of the pass then loops back
                // instead of sleeping.
                if (m_bQuit || !m_starts.empty() || !m_stops.empty()) {
                    deadline = IClock::kForever;
                    break;
                }
            }
            size_t next = m_runs.size();
            int64_t due = IClock::kForever;
            for (size_t i = 0; i < m_runs.size(); ++i) {
                const int64_t d = m_runs[i]->NextDue();
                // Strict less-than keeps the lowest index on ties, and m_runs is in begin order,
                // so the run that began first goes first.
                if (d < due) {
                    due = d;
                    next = i;
                }
            }
            // No runs left: the wait below lasts until a Wake.
            if (next == m_runs.size()) break;
            const int64_t now = m_pClock->NowMicros();
            if (due > now) {
                deadline = due;
                break;
            }
            Run& run = *m_runs[next];
            // The index is advanced before performing, so a run whose last event this was is ended
            // right away.
            const Event event = run.request.events[run.nNext++];
            Perform(run, event, due);
            if (run.Done()) End(next, RunEnd::Finished);
        }

        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_bQuit) return;
            // A command arrived during the pass: take it without sleeping.
            if (!m_starts.empty() || !m_stops.empty()) continue;
        }
        // A start or stop queued after the check above wakes this wait (the
        // clock keeps a wake that comes early).
        m_pClock->WaitUntil(deadline);
    }
}

void CPhraseScheduler::Begin(uint64_t id, RunRequest&& request) {
    auto run = std::make_unique<Run>();
    run->nId = id;
    run->request = std::move(request);
    // Taken before the prelude: the probe records each prelude event as due and sent at this
    // moment.
    const int64_t begun = m_pClock->NowMicros();
    if (!run->request.prelude.empty()) {
        run->request.pTarget->PerformPrelude(id, run->request);
        if (m_probe)
            for (const Event& e : run->request.prelude) m_probe({id, begun, begun, e.kind, e.word});
    }
    // The grid starts once the prelude is out, so a tuning message that had
    // to wait for MIDI Out does not make the first notes late.
    run->nStart = m_pClock->NowMicros();
    m_runs.push_back(std::move(run));
    // A run with a prelude and no events ends Finished here, having sent only its prelude.
    if (m_runs.back()->Done()) End(m_runs.size() - 1, RunEnd::Finished);
}

void CPhraseScheduler::Perform(Run& run, const Event& event, int64_t due) {
    // A Wait sends nothing and leaves no probe record.
    if (event.kind == Event::Kind::Wait) return;
    const uint8_t* bytes = run.request.SysExOf(event);
    if (event.kind == Event::Kind::SysEx && !bytes) return;
    // A note-on sets the note's bit and a note-off clears it; the bits are what End releases.
    if (event.kind == Event::Kind::Short && NoteEvent::IsNote(event.word)) {
        const uint8_t note = NoteEvent::Data1(event.word);
        if (note < 128) run.notes[note] = NoteEvent::IsNoteOn(event.word);
    }
    // Read just before the target call, so the gap to `due` is the lateness the probe sees.
    const int64_t sent = m_pClock->NowMicros();
    if (const std::array<double, 12>* cents = run.request.ExactCentsOf(event); bytes && cents)
        run.request.pTarget->PerformTuning(run.nId, run.request.nTag, event, bytes, *cents);
    else
        run.request.pTarget->Perform(run.nId, run.request.nTag, event, bytes);
    if (m_probe) m_probe({run.nId, due, sent, event.kind, event.word});
}

void CPhraseScheduler::ApplyStop(const StopRequest& stop) {
    for (size_t i = 0; i < m_runs.size();) {
        Run& run = *m_runs[i];
        // End erases the run at i and shifts the next one into i, so the index advances only past
        // runs the stop spares.
        if (run.nId != stop.nId && run.nId >= stop.nBelow) {
            ++i;
            continue;
        }
        End(i, RunEnd::Stopped);
    }
}

void CPhraseScheduler::End(size_t index, RunEnd how) {
    Run& ending = *m_runs[index];
    if (ending.notes.any()) {
        const int64_t now = m_pClock->NowMicros();
        for (int note = 0; note < 128; ++note) {
            if (!ending.notes[size_t(note)]) continue;
            Event off;
            // A default Event is a Short at offset 0; sent through Perform, it clears the note's
            // bit and reaches the probe, in ascending note order.
            off.word = NoteEvent::Make(NoteEvent::kNoteOff, uint8_t(note), 0);
            Perform(ending, off, now);
        }
    }
    // Moved out before erasing, so the request and its onEnd stay alive for the call.
    std::unique_ptr<Run> run = std::move(m_runs[index]);
    m_runs.erase(m_runs.begin() + ptrdiff_t(index));
    if (run->request.onEnd) run->request.onEnd(run->nId, how);
    // Last, so a WaitForNoRuns caller never resumes before onEnd has returned.
    Forget(run->nId);
}

// A run stopped while queued: no prelude or event is sent, but onEnd still reports it Stopped.
void CPhraseScheduler::EndUnbegun(uint64_t id, RunRequest& request) {
    if (request.onEnd) request.onEnd(id, RunEnd::Stopped);
    Forget(id);
}

void CPhraseScheduler::Forget(uint64_t id) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::erase(m_active, id);
    }
    // Notified after the lock is released, so a woken waiter can take it at once.
    m_runEnded.notify_all();
}
