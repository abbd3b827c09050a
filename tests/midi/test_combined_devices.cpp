// The MIDI Out list the program offers: its own General MIDI synthesizer as
// device 0, then the system's ports; MIDI In is the system's alone.
#include <gtest/gtest.h>

#include "midi/CCombinedMidiDevices.h"
#include "midi/CLoopbackMidiDevices.h"

namespace test_combined_devices {

namespace {

// An output that takes everything.
class NamedOut : public IMidiOutPort {
public:
    // Accepts any bytes and reports success, so device 0 opens as a port that works without
    // producing output.
    MidiOutError Send(std::span<const uint8_t>) override { return MidiOutError::None; }
    void Reset() override {}
};

class NullNotify : public IMidiNotify {
public:
    void PostMidiInData(uint32_t) override {}
};

// The system side has two inputs and two outputs; the combined list puts the named synthesizer at
// output 0. The opener counts its calls, so a test can see whether opening device 0 reached it
// rather than the system.
struct CombinedFixture : ::testing::Test {
    CLoopbackMidiDevices system{{"Keys In", "Pads In"}, {"Synth Out", "Module Out"}};
    int firstOpened = 0;
    CCombinedMidiDevices combined{&system, QStringLiteral("FluidSynth (GM)"),
                                  [this]() -> std::unique_ptr<IMidiOutPort> {
                                      ++firstOpened;
                                      return std::make_unique<NamedOut>();
                                  }};
    NullNotify notify;
};

TEST_F(CombinedFixture, TheSynthesizerComesFirstAndTheSystemsPortsFollow) {
    EXPECT_EQ(combined.InCount(), 2u);
    EXPECT_EQ(combined.OutCount(), 3u);
    // Combined output n above 0 is the system's output n - 1 (2 is "Module Out"); 3 is past the
    // end and kNoMidiDevice is refused. Inputs keep the system's own numbers.
    const struct {
        uint32_t dev;
        bool exists;
        const char* name;
    } outs[] = {{0, true, "FluidSynth (GM)"},
                {1, true, "Synth Out"},
                {2, true, "Module Out"},
                {3, false, ""},
                {kNoMidiDevice, false, ""}},
      ins[] = {
          {0, true, "Keys In"}, {1, true, "Pads In"}, {2, false, ""}, {kNoMidiDevice, false, ""}};
    for (const auto& o : outs) {
        QString name;
        EXPECT_EQ(combined.OutName(o.dev, &name), o.exists) << o.dev;
        if (o.exists) {
            EXPECT_EQ(name, QString::fromUtf8(o.name)) << o.dev;
        }
    }
    for (const auto& i : ins) {
        QString name;
        EXPECT_EQ(combined.InName(i.dev, &name), i.exists) << i.dev;
        if (i.exists) {
            EXPECT_EQ(name, QString::fromUtf8(i.name)) << i.dev;
        }
    }
    // Renaming device 0 after construction changes what OutName reports for it.
    combined.SetFirstName(QStringLiteral("Other"));
    QString name;
    ASSERT_TRUE(combined.OutName(0, &name));
    EXPECT_EQ(name, QStringLiteral("Other"));
}

TEST_F(CombinedFixture, OpensEachOutputWhereItLives) {
    // Device 0 comes from the opener alone and leaves the system's output closed.
    auto first = combined.OpenOut(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(firstOpened, 1);
    EXPECT_FALSE(system.OutOpen());

    auto second = combined.OpenOut(2);  // the system's device 1
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(system.OutOpen());
    // Dropping the returned port closes the system's output again.
    second.reset();
    EXPECT_FALSE(system.OutOpen());

    // Out-of-range numbers and kNoMidiDevice give null without calling the opener, so its count
    // stays at 1.
    EXPECT_EQ(combined.OpenOut(3), nullptr);
    EXPECT_EQ(combined.OpenOut(kNoMidiDevice), nullptr);
    EXPECT_EQ(firstOpened, 1);

    // Input 1 goes straight to the system's input 1, with no shift.
    auto in = combined.OpenIn(1, &notify);
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(system.InOpen());
    EXPECT_EQ(combined.OpenIn(kNoMidiDevice, &notify), nullptr);
}

TEST_F(CombinedFixture, WhileHeldOnlyDeviceZerosNameIsThere) {
    // While held, the counts fall to 0 inputs and 1 output; device 0 still has its name, but
    // nothing opens and the opener is not called.
    combined.Hold(true);
    EXPECT_EQ(combined.InCount(), 0u);
    EXPECT_EQ(combined.OutCount(), 1u);
    QString name;
    ASSERT_TRUE(combined.OutName(0, &name));
    EXPECT_EQ(name, QStringLiteral("FluidSynth (GM)"));
    EXPECT_FALSE(combined.OutName(1, &name));
    EXPECT_FALSE(combined.InName(0, &name));
    EXPECT_EQ(combined.OpenOut(0), nullptr);
    EXPECT_EQ(combined.OpenOut(1), nullptr);
    EXPECT_EQ(combined.OpenIn(0, &notify), nullptr);
    EXPECT_EQ(firstOpened, 0);
    EXPECT_FALSE(system.OutOpen());
    EXPECT_FALSE(system.InOpen());

    // Releasing the hold brings back both lists, and opening works again.
    combined.Hold(false);
    EXPECT_EQ(combined.InCount(), 2u);
    EXPECT_EQ(combined.OutCount(), 3u);
    const auto out = combined.OpenOut(0);
    const auto in = combined.OpenIn(0, &notify);
    EXPECT_NE(out, nullptr);
    EXPECT_EQ(firstOpened, 1);
    EXPECT_TRUE(system.InOpen());
}

TEST(CombinedMidiDevices, WithoutAnOpenerDeviceZeroDoesNotOpen) {
    CLoopbackMidiDevices system;
    // With a null opener, device 0 returns null while the system's ports from index 1 still open.
    CCombinedMidiDevices combined(&system, QStringLiteral("GM"), nullptr);
    EXPECT_EQ(combined.OpenOut(0), nullptr);
    EXPECT_NE(combined.OpenOut(1), nullptr);
}

}  // namespace

}  // namespace test_combined_devices
