// The performance tells the meter what is played: every key it marks, from
// every source and in every mode, and the pitch inputs as they change.
#include <gtest/gtest.h>

#include "common/PerformanceFixture.h"
#include "midi/NoteEvent.h"

namespace performance_target_test {

namespace {

using NoteEvent::Make;

struct PerformanceTarget : ::testing::Test {
    CLoopbackMidiDevices devices;
    RecordingPerformance perf{&devices};
    void SetUp() override { perf.Create(); }
    PlayedNote Played() { return perf.TargetSource()->Played(); }
};

struct ModeCase {
    const char* name;
    int synth;    // m_bSynth
    bool record;  // Record mode (else Idle)
};
void PrintTo(const ModeCase& row, std::ostream* os) { *os << row.name; }

class MarkedKeys : public PerformanceTarget, public testing::WithParamInterface<ModeCase> {};

TEST_P(MarkedKeys, TheLastNotePlayedSoundsUntilReleased) {
    perf.m_bSynth = GetParam().synth;
    if (GetParam().record) {
        perf.SelectMemory(0);
        perf.OnRecord();
        ASSERT_EQ(perf.CurrentMode(), Mode::Record);
    }
    perf.DispatchNoteEvent(Make(0x90, 60, 100));
    perf.DispatchNoteEvent(Make(0x90, 64, 100));
    EXPECT_EQ(Played().note, 64);
    EXPECT_TRUE(Played().sounding);
    perf.DispatchNoteEvent(Make(0x80, 60, 0));
    EXPECT_TRUE(Played().sounding);             // E still sounds
    perf.DispatchNoteEvent(Make(0x90, 64, 0));  // velocity 0: a release
    EXPECT_EQ(Played().note, 64);
    EXPECT_FALSE(Played().sounding);
    perf.DispatchNoteEvent(Make(0xB0, 7, 100));  // not a note
    EXPECT_EQ(Played().note, 64);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MarkedKeys,
    testing::Values(ModeCase{"idle_builtin", 1, false}, ModeCase{"idle_midi_out", 0, false},
                    ModeCase{"record_builtin", 1, true}, ModeCase{"record_midi_out", 0, true}),
    [](const testing::TestParamInfo<ModeCase>& i) { return std::string(i.param.name); });

TEST_F(PerformanceTarget, APlaybackMarksItsNotesNotTheKeyThatStartedIt) {
    perf.SelectMemory(0);  // memory 1: a major triad from the played note
    perf.DispatchNoteEvent(Make(0x90, 62, 100));
    EXPECT_EQ(perf.TargetSource()->Inputs().shift, 2);  // the temperament turned with it
    ASSERT_TRUE(PumpUntil([&] { return perf.RunningPlaybacks() == 0; }, 10000));
    // D4, F#4, A4 and their releases: A4 came last.
    EXPECT_EQ(Played().note, 69);
    EXPECT_FALSE(Played().sounding);
    perf.SelectMemory(0);  // back to Idle: the shift goes back to 0
    EXPECT_EQ(perf.TargetSource()->Inputs().shift, 0);
}

TEST_F(PerformanceTarget, PitchInputsFollowTheTuning) {
    std::array<double, 12> cents{};
    cents[4] = -13.69;
    perf.SetCents(cents);
    perf.SetBaseFrequency(442.0);
    const PitchInputs in = perf.TargetSource()->Inputs();
    EXPECT_EQ(in.baseFrequency, 442.0);
    EXPECT_EQ(in.cents[4], -13.69);
    EXPECT_EQ(in.shift, 0);
}

}  // namespace

}  // namespace performance_target_test
