#include "midi/CSimulatedClock.h"

void CSimulatedClock::WaitUntil(int64_t deadline) {
    std::unique_lock<std::mutex> lk(m_lock);
    m_bWaiting = true;
    m_nDeadline = deadline;
    m_changed.notify_all();  // the test may be waiting for this thread to be idle
    m_changed.wait(lk, [&] { return m_bWoken || NowMicros() >= deadline; });
    m_bWoken = false;
    m_bWaiting = false;
    m_changed.notify_all();
}

void CSimulatedClock::Wake() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bWoken = true;
    }
    m_changed.notify_all();
}

void CSimulatedClock::SetMicros(int64_t micros) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (micros > m_nNow.load()) m_nNow.store(micros, std::memory_order_release);
    }
    m_changed.notify_all();
}

bool CSimulatedClock::IdleLocked() const {
    return m_bWaiting && !m_bWoken && m_nDeadline > NowMicros();
}

bool CSimulatedClock::IsIdle() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return IdleLocked();
}

int64_t CSimulatedClock::WaiterDeadline() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return IdleLocked() ? m_nDeadline : kForever;
}

bool CSimulatedClock::WaitForIdle(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lk(m_lock);
    return m_changed.wait_for(lk, timeout, [this] { return IdleLocked(); });
}
