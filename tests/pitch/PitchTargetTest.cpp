// The target rule: which note the voice is held against, in which octave,
// and the note the performance marks for it.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <thread>

#include "base/NoteName.h"
#include "pitch/CTargetSource.h"
#include "pitch/PitchTarget.h"
#include "tuning/PitchRule.h"

namespace pitch_target_test {

namespace {

PitchInputs Equal(double base = 440.0) {
    PitchInputs in;
    in.baseFrequency = base;
    return in;
}

PitchInputs Pythagorean() {
    PitchInputs in;
    in.cents = {-5.87, 7.82, -1.96, -11.73, 1.96, -7.82, 5.87, -3.91, 9.78, 0.00, -9.78, 3.91};
    return in;
}

// Equal temperament with one pitch class moved by `cents`.
PitchInputs Moved(int pitchClass, double cents) {
    PitchInputs in;
    in.cents[size_t(pitchClass)] = cents;
    return in;
}

double Hz(int note, const PitchInputs& in, double cents = 0.0) {
    return NoteFrequency(note, in.baseFrequency, in.cents.data(), in.shift) *
           std::exp2(cents / 1200.0);
}

struct TargetCase {
    const char* name;
    PitchInputs inputs;
    PlayedNote played;
    uint32_t now;
    double voice;  // Hz; 0: no voice
    // expected
    bool valid;
    int note;
    bool fromKeys;
    int octave;
    double cents;
};
void PrintTo(const TargetCase& row, std::ostream* os) { *os << row.name; }

class TargetTable : public testing::TestWithParam<TargetCase> {};

TEST_P(TargetTable, FindsTheNoteAndTheDeviation) {
    const TargetCase& c = GetParam();
    const PitchTarget t = FindTarget(c.voice, c.inputs, c.played, c.now, 2000);
    ASSERT_EQ(t.valid, c.valid);
    if (!c.valid) return;
    EXPECT_EQ(t.note, c.note);
    EXPECT_EQ(t.played, c.fromKeys);
    EXPECT_EQ(t.octave, c.octave);
    EXPECT_NEAR(t.cents, c.cents, 1e-6);
    EXPECT_NEAR(t.frequency, Hz(c.note, c.inputs), 1e-9);
}

PlayedNote Sounding(int note) { return {note, true, 0}; }
PlayedNote Released(int note, uint32_t at) { return {note, false, at}; }

PitchInputs Shifted(int shift) {
    PitchInputs in = Pythagorean();
    in.shift = shift;
    return in;
}

// clang-format off
const TargetCase kTargets[] = {
    // name                       inputs          played             now     voice                          valid note keys oct cents
    {"nothing_played_no_voice",   Equal(),        {},                0,      0.0,                           false, -1, false, 0, 0.0},
    {"nearest_a4",                Equal(),        {},                0,      Hz(69, Equal(), 12.0),         true, 69, false, 0, 12.0},
    {"nearest_rounds_up",         Equal(),        {},                0,      Hz(69, Equal(), 51.0),         true, 70, false, 0, -49.0},
    {"nearest_base_442",          Equal(442),     {},                0,      Hz(60, Equal(442), -3.0),      true, 60, false, 0, -3.0},
    // In Pythagorean tuning D# is 11.73 cents low: 40 cents above it is
    // still D# (E is 1.96 cents high, 60.3 cents away).
    {"nearest_in_temperament",    Pythagorean(),  {},                0,      Hz(63, Pythagorean(), 40.0),   true, 63, false, 0, 40.0},
    // A temperament may move a note by up to 1200 cents: the nearest note
    // is the nearest of every pitch class. A voice exactly on a D lowered by
    // 180 cents is D, not C +20.
    {"nearest_d_lowered_180",     Moved(2, -180), {},                0,      Hz(62, Moved(2, -180)),        true, 62, false, 0, 0.0},
    {"nearest_c_below_lowered_d", Moved(2, -180), {},                0,      Hz(60, Equal(), 5.0),          true, 60, false, 0, 5.0},
    {"nearest_a_raised_1200",     Moved(9, 1200), {},                0,      880.0 * std::exp2(3.0 / 1200), true, 69, false, 0, 3.0},
    {"nearest_c_lowered_1200",    Moved(0, -1200), {},               0,      Hz(60, Moved(0, -1200), -7.0), true, 60, false, 0, -7.0},
    {"played_sounding",           Equal(),        Sounding(60),      5000,   Hz(60, Equal(), -8.0),         true, 60, true, 0, -8.0},
    {"played_far_from_voice",     Equal(),        Sounding(60),      5000,   Hz(64, Equal()),               true, 60, true, 0, 400.0},
    {"played_octave_below",       Equal(),        Sounding(69),      0,      Hz(57, Equal(), 5.0),          true, 69, true, -1, 5.0},
    {"played_two_octaves_up",     Equal(),        Sounding(48),      0,      Hz(72, Equal(), -20.0),        true, 48, true, 2, -20.0},
    {"played_no_voice",           Equal(),        Sounding(62),      0,      0.0,                           true, 62, true, 0, 0.0},
    {"held_after_release",        Equal(),        Released(62, 1000), 3000,  Hz(62, Equal(), 3.0),          true, 62, true, 0, 3.0},
    {"hold_over",                 Equal(),        Released(62, 1000), 3001,  Hz(64, Equal(), 3.0),          true, 64, false, 0, 3.0},
    {"hold_over_no_voice",        Equal(),        Released(62, 1000), 3001,  0.0,                           false, -1, false, 0, 0.0},
    {"hold_across_clock_wrap",    Equal(),        Released(62, 0xFFFFFF00u), 500, Hz(62, Equal()),          true, 62, true, 0, 0.0},
    // A playing memory turned by 3 semitones: C4 takes A's deviation (0).
    {"playback_shift",            Shifted(3),     Sounding(60),      0,      Hz(60, Equal()),               true, 60, true, 0, 0.0},
    {"no_shift",                  Shifted(0),     Sounding(60),      0,      Hz(60, Equal()),               true, 60, true, 0, 5.87},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Targets, TargetTable, testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<TargetCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(PitchTarget, NoteNames) {
    EXPECT_EQ(NoteName(60), QStringLiteral("C4"));
    EXPECT_EQ(NoteName(69), QStringLiteral("A4"));
    EXPECT_EQ(DisplayNoteName(61), QStringLiteral("C♯4"));
    EXPECT_EQ(NoteName(61), QStringLiteral("C#4"));
    EXPECT_EQ(NoteName(0), QStringLiteral("C-1"));
    EXPECT_EQ(NoteName(127), QStringLiteral("G9"));
    EXPECT_EQ(NoteName(-1), QString());
}

// --- the part the performance writes ---

std::atomic<uint32_t> g_now{1000};
uint32_t Now() { return g_now.load(); }

TEST(TargetSource, TheLastNotePlayedIsTheTarget) {
    CTargetSource source(&Now);
    EXPECT_EQ(source.Played().note, -1);
    g_now = 1000;
    source.Mark(60, 1);
    source.Mark(64, 1);  // a chord: E came last
    source.Mark(60, 0);  // releasing C leaves E in force
    PlayedNote p = source.Played();
    EXPECT_EQ(p.note, 64);
    EXPECT_TRUE(p.sounding);
    g_now = 1500;
    source.Mark(64, 0);
    p = source.Played();
    EXPECT_EQ(p.note, 64);
    EXPECT_FALSE(p.sounding);
    EXPECT_EQ(p.releasedMs, 1500u);
    source.Mark(64, 0);  // a second release does not move the time
    EXPECT_EQ(source.Played().releasedMs, 1500u);
    source.Mark(200, 1);  // not a note
    EXPECT_EQ(source.Played().note, 64);
}

TEST(TargetSource, PitchInputsArriveWhole) {
    CTargetSource source;
    std::array<double, 12> a{}, b{};
    a.fill(1.0);
    b.fill(-2.0);
    std::atomic<bool> stop{false};
    // A writer that flips between two complete sets, as the temperament
    // dialog does while the tracker thread reads.
    std::thread writer([&] {
        for (int i = 0; !stop; ++i)
            source.SetPitchInputs(i % 2 ? 441.0 : 442.0, i % 2 ? a : b, i % 2);
    });
    for (int i = 0; i < 20000; ++i) {
        const PitchInputs in = source.Inputs();
        const bool first = in.baseFrequency == 441.0;
        ASSERT_TRUE(first || in.baseFrequency == 442.0 || in.baseFrequency == 440.0);
        if (in.baseFrequency == 440.0) continue;  // before the first write
        for (double c : in.cents) ASSERT_EQ(c, first ? 1.0 : -2.0);
        ASSERT_EQ(in.shift, first ? 1 : 0);
    }
    stop = true;
    writer.join();
}

}  // namespace

}  // namespace pitch_target_test
