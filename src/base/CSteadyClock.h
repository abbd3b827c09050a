#pragma once
// The program's clock: std::chrono::steady_clock, waited on with a condition
// variable (pthread_cond_clockwait on CLOCK_MONOTONIC), so a wait never ends
// before its deadline and a change of the wall-clock time does not move it.
#include <condition_variable>
#include <mutex>

#include "base/IClock.h"

class CSteadyClock : public IClock {
public:
    int64_t NowMicros() const override;
    void WaitUntil(int64_t deadline) override;
    void Wake() override;

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_bWoken = false;  // under m_lock
};
