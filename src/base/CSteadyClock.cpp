#include "base/CSteadyClock.h"

#include <chrono>

using namespace std::chrono;

int64_t CSteadyClock::NowMicros() const {
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void CSteadyClock::WaitUntil(int64_t deadline) {
    std::unique_lock<std::mutex> lk(m_lock);
    if (deadline == kForever)
        m_wake.wait(lk, [this] { return m_bWoken; });
    else
        m_wake.wait_until(lk, steady_clock::time_point(microseconds(deadline)),
                          [this] { return m_bWoken; });
    m_bWoken = false;
}

void CSteadyClock::Wake() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bWoken = true;
    }
    m_wake.notify_all();
}
