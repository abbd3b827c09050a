#pragma once
// MIDI In without waiting for the UI thread.
//
// The MIDI input callback only puts each word with its arrival time on a
// lock-free queue (midi/CMidiInQueue.h) and wakes the dispatch thread, which
// drains the queue in arrival order and hands each word to the handler (the
// performance's note-event dispatch). A busy UI thread (a dialog opening, a
// document being read, a slow repaint) therefore holds up neither what
// sounds nor what is recorded or echoed to MIDI Out.
//
// Thread "MIDI In dispatch": started by Start(), stopped and joined by
// Stop(), which the owner calls before the state the handler uses goes. It
// owns nothing but its place in the queue; the handler takes the note lock
// and the MIDI Out lock (one after the other, see performance/Performance.h).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "midi/CMidiInQueue.h"

class CMidiInDispatcher {
public:
    using Handler = std::function<void(uint32_t word, int64_t arrivalMicros)>;

    CMidiInDispatcher() = default;
    ~CMidiInDispatcher();  // Stop()
    CMidiInDispatcher(const CMidiInDispatcher&) = delete;
    CMidiInDispatcher& operator=(const CMidiInDispatcher&) = delete;

    void Start(Handler handler);
    // Joins the thread; words still queued are dropped (counted as
    // discarded, not as pending).
    void Stop();

    // Any thread, also the MIDI input callback: never blocks, never
    // allocates. False when the queue is full (the word is dropped).
    bool Post(uint32_t word, int64_t arrivalMicros) { return m_queue.Push(word, arrivalMicros); }

    // Blocks until every word posted before the call has been dispatched (or
    // the thread stopped), at most `timeout`; `whileWaiting` runs about every
    // millisecond meanwhile (the UI thread finishes its SysEx sends there,
    // which the dispatch may be waiting for). Returns at once on the dispatch
    // thread itself. False if it timed out.
    bool WaitUntilDispatched(std::chrono::milliseconds timeout,
                             const std::function<void()>& whileWaiting = nullptr);

    bool IsRunning() const { return m_bRunning.load(); }
    bool OnDispatchThread() const { return std::this_thread::get_id() == m_nThreadId.load(); }
    // Words accepted and not yet dispatched.
    uint64_t Pending() const;
    // Words in the queue, not yet taken off by the dispatch thread.
    uint64_t Queued() const { return m_queue.Queued(); }
    uint64_t Dropped() const { return m_queue.Dropped(); }

private:
    void ThreadMain();

    CMidiInQueue m_queue;
    Handler m_handler;
    std::thread m_thread;
    std::atomic<std::thread::id> m_nThreadId{};
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bStop{false};
    std::atomic<uint64_t> m_nDone{0};  // dispatched or discarded
    std::mutex m_progressLock;
    std::condition_variable m_progress;  // m_nDone moved, or the thread stopped
};
