// The scale-tuning messages that the performance sends carry, beside their
// whole-cent bytes, the exact cents they stand for (for MIDI Out device 0,
// which tunes finer than a cent); the bytes are those every device gets.
#include <gtest/gtest.h>

#include "common/SimulatedTime.h"
#include "midi/GsScaleTuning.h"
#include "midi/NoteEvent.h"
#include "tuning/ScaleTuning.h"

namespace test_exact_tuning_sends {

namespace {

// A temperament as the dialog's confirmation leaves it in the view.
const std::array<double, 12> kMeantone{10.26,  -13.69, 3.42,   20.53, -3.42, 13.69,
                                       -10.26, 6.84,   -17.11, 0.0,   17.11, -6.84};

class ExactTuningSends : public ::testing::Test {
protected:
    void SetUp() override {
        perf.Create();
        TuningBytes bytes{};
        for (int pc = 0; pc < 12; ++pc) bytes[size_t(pc)] = TuningByte(kMeantone[size_t(pc)]);
        set = BuildTuningMessages(bytes.data());
        std::copy(set.begin(), set.end(), perf.m_tuningSysEx.begin());
        perf.SetCents(kMeantone);
        perf.m_nTemperament = 2;
        perf.m_bSynth = 0;
        devices.ClearSent();
    }
    std::vector<CLoopbackMidiDevices::Sent> SysEx() const {
        std::vector<CLoopbackMidiDevices::Sent> out;
        for (const auto& m : devices.SentMessages())
            if (m.sysEx) out.push_back(m);
        return out;
    }
    std::vector<uint8_t> Slot(int k) const {
        const auto at = set.begin() + k * kTuningSlotSize;
        return {at, at + kTuningMessageLength};
    }

    CLoopbackMidiDevices devices;
    std::shared_ptr<CSimulatedClock> clock = std::make_shared<CSimulatedClock>(5'000'000);
    RecordingPerformance perf{&devices, clock};
    TuningMessageSet set{};
};

TEST_F(ExactTuningSends, LeavingPlayResendsSlotZeroWithItsCents) {
    perf.SelectMemory(0);
    perf.SelectMemory(0);  // the same memory again: back to Idle
    const auto sent = SysEx();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, Slot(0));
    ASSERT_TRUE(sent[0].exactCents.has_value());
    EXPECT_EQ(*sent[0].exactCents, kMeantone);
}

// A phrase recorded from D played from C is turned by 10 semitones: slot 10
// goes out, and the cents turned alike (C gets what A# had).
TEST_F(ExactTuningSends, APlaybackSendsItsTurnedSlotWithTheCentsTurnedAlike) {
    perf.m_ppMemories[0]->m_nFirstPitchClass = 2;
    perf.SelectMemory(0);
    perf.DispatchNoteEvent(NoteEvent::Make(0x90, 60, 100));
    ASSERT_TRUE(PumpUntil([this] { return !SysEx().empty(); }));
    perf.StopPlaybacks();
    const auto sent = SysEx();
    EXPECT_EQ(sent[0].bytes, Slot(10));
    ASSERT_TRUE(sent[0].exactCents.has_value());
    EXPECT_EQ(*sent[0].exactCents, GsScaleTuning::Rotated(kMeantone, 10));
    EXPECT_EQ((*sent[0].exactCents)[0], kMeantone[2]);
    // And what a device makes of it: the bytes decode to the whole cents of
    // exactly those cents.
    const auto decoded = GsScaleTuning::Decode(sent[0].bytes.data(), sent[0].bytes.size());
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->Matches(*sent[0].exactCents));
}

// A warm-up turns the temperament at every step, as a playback from that
// note would: each step's slot goes out with the cents turned alike, the
// first step's as the run begins, the later ones at their steps, and slot 0
// with the unturned cents once the run is over. Memory 1 (recorded from C)
// from D4, D#4 and E4: slots 2, 3 and 4.
TEST_F(ExactTuningSends, AWarmUpSendsEachStepsSlotWithItsExactCents) {
    CWarmUpSettings& s = perf.m_ppMemories[0]->m_warmUp;
    s.m_nLowNote = 62;
    s.m_nHighNote = 64;
    s.m_direction = WarmUpDirection::Up;
    s.m_nTempoPercent = 200;
    ASSERT_TRUE(perf.StartWarmUp());
    ASSERT_TRUE(RunPlaybacksToEnd(*clock, perf));
    ASSERT_TRUE(PumpUntil(
        [this] { return !perf.WarmUp().IsRunning(); }));
    const auto sent = SysEx();
    ASSERT_EQ(sent.size(), 4u);
    const int turns[] = {2, 3, 4, 0};
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].bytes, Slot(turns[i])) << i;
        ASSERT_TRUE(sent[i].exactCents.has_value()) << i;
        EXPECT_EQ(*sent[i].exactCents, GsScaleTuning::Rotated(kMeantone, turns[i])) << i;
    }
}

}  // namespace

}  // namespace test_exact_tuning_sends
