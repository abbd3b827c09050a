// The pace of messages to a JACK MIDI port.
#include <gtest/gtest.h>

#include "midi/CMessagePacer.h"

namespace test_message_pacer {

namespace {

using namespace std::chrono;

struct FakeTime {
    steady_clock::time_point now{};
    nanoseconds slept{0};
    CMessagePacer Pacer() {
        return CMessagePacer([this] { return now; },
                             [this](nanoseconds d) {
                                 slept += d;
                                 now += d;
                             });
    }
};

TEST(MessagePacer, BurstGoesAtOnceThenTheRateHolds) {
    FakeTime t;
    CMessagePacer pacer = t.Pacer();
    for (int i = 0; i < 16; ++i) pacer.Take();
    EXPECT_EQ(t.slept, nanoseconds(0));
    // 2000 more messages: 2000 / 8000 per second = 250 ms.
    for (int i = 0; i < 2000; ++i) pacer.Take();
    EXPECT_NEAR(duration<double>(t.slept).count(), 0.250, 0.001);
}

TEST(MessagePacer, MessagesAtCableRateNeverWait) {
    FakeTime t;
    CMessagePacer pacer = t.Pacer();
    for (int i = 0; i < 10000; ++i) {
        t.now += milliseconds(1);
        pacer.Take();
    }
    EXPECT_EQ(t.slept, nanoseconds(0));
}

TEST(MessagePacer, ALongMessageCostsItsBytes) {
    FakeTime t;
    CMessagePacer pacer = t.Pacer();
    pacer.Take(16);  // the whole burst
    pacer.Take(8);   // a 22-byte SysEx: 8 messages' worth, 1 ms at 8000/s
    EXPECT_NEAR(duration<double>(t.slept).count(), 0.001, 1e-6);
}

}  // namespace

}  // namespace test_message_pacer
