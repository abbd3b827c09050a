#include "midi/CMessagePacer.h"

#include <algorithm>
#include <thread>

CMessagePacer::CMessagePacer()
    : CMessagePacer([] { return std::chrono::steady_clock::now(); },
                    [](std::chrono::nanoseconds d) { std::this_thread::sleep_for(d); }) {}

CMessagePacer::CMessagePacer(Clock clock, Sleep sleep)
    : m_clock(std::move(clock)), m_sleep(std::move(sleep)), m_last(m_clock()) {}

void CMessagePacer::Take(double cost) {
    const auto now = m_clock();
    const double elapsed = std::chrono::duration<double>(now - m_last).count();
    m_last = now;
    m_dTokens = std::min(kBurst, m_dTokens + elapsed * kRate);
    if (m_dTokens < cost) {
        const double wait = (cost - m_dTokens) / kRate;  // seconds
        m_sleep(std::chrono::nanoseconds(int64_t(wait * 1e9)));
        m_last = m_clock();
        m_dTokens = cost;
    }
    m_dTokens -= cost;
}
