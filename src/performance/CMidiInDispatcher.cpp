#include "performance/CMidiInDispatcher.h"

CMidiInDispatcher::~CMidiInDispatcher() { Stop(); }

void CMidiInDispatcher::Start(Handler handler) {
    if (m_thread.joinable()) return;
    m_handler = std::move(handler);
    m_bStop = false;
    m_bRunning = true;
    // Thread "MIDI In dispatch" (see the header): drains the queue in
    // arrival order into the handler; the handler takes the note lock, then,
    // released, the MIDI Out lock.
    m_thread = std::thread(&CMidiInDispatcher::ThreadMain, this);
}

void CMidiInDispatcher::Stop() {
    if (!m_thread.joinable()) return;
    m_bStop = true;
    m_queue.Wake();
    m_thread.join();
    m_nThreadId = std::thread::id();
    // What is still queued was never dispatched and never will be.
    uint32_t word;
    int64_t arrival;
    uint64_t discarded = 0;
    while (m_queue.Pop(&word, &arrival)) ++discarded;
    {
        std::lock_guard<std::mutex> guard(m_progressLock);
        m_nDone += discarded;
        m_bRunning = false;
    }
    m_progress.notify_all();
}

uint64_t CMidiInDispatcher::Pending() const {
    const uint64_t accepted = m_queue.Accepted();
    const uint64_t done = m_nDone.load();
    return accepted > done ? accepted - done : 0;
}

void CMidiInDispatcher::ThreadMain() {
    m_nThreadId = std::this_thread::get_id();
    while (!m_bStop.load()) {
        m_queue.Wait();
        uint32_t word;
        int64_t arrival;
        bool any = false;
        while (!m_bStop.load() && m_queue.Pop(&word, &arrival)) {
            m_handler(word, arrival);
            m_nDone.fetch_add(1);
            any = true;
        }
        if (any) {
            {
                // Taken once, so that a waiter between its check and its wait
                // does not miss the notice.
                std::lock_guard<std::mutex> guard(m_progressLock);
            }
            m_progress.notify_all();
        }
    }
}

bool CMidiInDispatcher::WaitUntilDispatched(std::chrono::milliseconds timeout,
                                            const std::function<void()>& whileWaiting) {
    if (OnDispatchThread()) return true;
    const uint64_t target = m_queue.Accepted();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock<std::mutex> lk(m_progressLock);
    while (m_bRunning.load() && m_nDone.load() < target) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (whileWaiting) {
            lk.unlock();
            whileWaiting();
            lk.lock();
            if (m_nDone.load() >= target) break;
        }
        m_progress.wait_for(lk, std::chrono::milliseconds(1));
    }
    return true;
}
