#pragma once
// A clock that stands still until a test moves it.
//
// The thread that waits on it (the phrase scheduler's) runs as usual; the
// test moves the time forward with SetMicros/AdvanceMillis and then waits
// until that thread is idle again: waiting for a deadline after the new time
// with no wake pending, which means it has done everything due by then.
// Idle is a condition to wait for, not a sleep: a test that also has to
// handle notices on its own thread meanwhile (a SysEx completion, which the
// UI thread finishes) polls IsIdle() while it pumps its event queue; one
// that has nothing to handle calls WaitForIdle().
//
// Move the time only while the waiter is idle: a run that was started but
// not yet begun by the scheduler would otherwise begin at the new time.
//
// Example: a phrase with events at 0, 500 and 1000 ms started at time 0:
// after AdvanceMillis(499) and WaitForIdle() only the first has been sent;
// after AdvanceMillis(1) the second one too.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "base/IClock.h"

class CSimulatedClock : public IClock {
public:
    explicit CSimulatedClock(int64_t startMicros = 0) : m_nNow(startMicros) {}

    int64_t NowMicros() const override { return m_nNow.load(std::memory_order_acquire); }
    void WaitUntil(int64_t deadline) override;
    void Wake() override;

    // --- the test's side ---
    // Moves the time to `micros` (never back) and wakes the waiter.
    void SetMicros(int64_t micros);
    void AdvanceMillis(int64_t ms) { SetMicros(NowMicros() + ms * 1000); }
    // True while a thread waits for a deadline after the current time and no
    // wake is pending.
    bool IsIdle() const;
    // The deadline the idle waiter waits for (kForever: until woken); kForever
    // as well when no thread is idle.
    int64_t WaiterDeadline() const;
    // Blocks until IsIdle(), at most `timeout` of real time; false if it
    // timed out.
    bool WaitForIdle(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    bool IdleLocked() const;

    std::atomic<int64_t> m_nNow;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;  // the time, a wake, or the waiter's state
    bool m_bWoken = false;                      // under m_lock
    bool m_bWaiting = false;                    // under m_lock
    int64_t m_nDeadline = kForever;             // under m_lock, while m_bWaiting
};
