#pragma once
// Phrase playback in simulated time: the test moves the clock, and the
// phrase scheduler's thread does what is due by then. Waiting for it to be
// idle pumps the UI thread's queue, which finishes the SysEx sends the
// scheduler may be waiting for, as the running program's event loop would.
#include <gtest/gtest.h>

#include <memory>

#include "common/PerformanceFixture.h"
#include "midi/CSimulatedClock.h"

// Moves the clock to `micros` and waits until everything due by then is done.
// Runs started before the call begin at the time the clock showed then.
[[nodiscard]] inline bool SettleAt(CSimulatedClock& clock, int64_t micros) {
    if (!PumpUntil([&] { return clock.IsIdle(); }, 10000)) return false;
    clock.SetMicros(micros);
    return PumpUntil([&] { return clock.IsIdle(); }, 10000);
}

[[nodiscard]] inline bool SettleAfterMillis(CSimulatedClock& clock, int64_t ms) {
    return SettleAt(clock, clock.NowMicros() + ms * 1000);
}

// Moves the clock from one due event to the next until no playback is left,
// at most `limitMicros` ahead of now.
[[nodiscard]] inline bool RunPlaybacksToEnd(CSimulatedClock& clock, Performance& perf,
                                            int64_t limitMicros = 600'000'000) {
    const int64_t limit = clock.NowMicros() + limitMicros;
    if (!SettleAt(clock, clock.NowMicros())) return false;
    while (perf.RunningPlaybacks() > 0) {
        const int64_t next = clock.WaiterDeadline();
        if (next > limit) return false;
        if (!SettleAt(clock, next)) return false;
    }
    return true;
}
