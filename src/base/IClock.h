#pragma once
// A steady clock in microseconds, with a wait on it that another thread can
// cut short. The phrase scheduler sleeps on it until its next event, MIDI In
// stamps each word with it on arrival, and the MIDI port times its SysEx
// sends with it. One real implementation (CSteadyClock) and one that tests
// move by hand (CSimulatedClock), so that timing is tested in simulated time.
#include <cstdint>
#include <limits>

class IClock {
public:
    // A deadline that never comes: wait until woken.
    static constexpr int64_t kForever = std::numeric_limits<int64_t>::max();

    virtual ~IClock() = default;

    // Microseconds since an arbitrary origin; never goes back. Any thread,
    // also a device callback: it neither blocks nor allocates.
    virtual int64_t NowMicros() const = 0;

    // Blocks until NowMicros() >= deadline or Wake() is called; a Wake() that
    // came before the call counts too and is used up by it. May return early
    // for no reason: the caller checks its condition again. One thread waits
    // at a time.
    virtual void WaitUntil(int64_t deadline) = 0;

    // Ends the current WaitUntil, or the next one if none is in progress.
    // Any thread.
    virtual void Wake() = 0;

    // The millisecond reading the recording stores (it wraps after 49 days,
    // which the relative times of a phrase do not mind).
    uint32_t NowMillis() const { return uint32_t(NowMicros() / 1000); }
};
