// Intervals against a drone: the just table, the folding into one octave,
// and the deviations from the just ratio and from the temperament's interval.
#include <gtest/gtest.h>

#include <cmath>

#include "practice/Intervals.h"
#include "tuning/PitchRule.h"

namespace interval_test {

namespace {

PitchInputs Equal(double base = 440.0) {
    PitchInputs in;
    in.baseFrequency = base;
    return in;
}

// A Pythagorean tuning (cents against equal temperament, A at 0): its major
// thirds are ditones, 407.82 cents, but B-D# is a diminished fourth, 384.36.
PitchInputs Pythagorean() {
    PitchInputs in;
    in.cents = {-5.87, 7.82, -1.96, -11.73, 1.96, -7.82, 5.87, -3.91, 9.78, 0.00, -9.78, 3.91};
    return in;
}

struct IntervalCase {
    const char* name;
    PitchInputs inputs;
    int root;
    double ratio;  // of the voice to the root's pitch
    // expected
    const char* interval;
    int octaves;
    double just, tempered;  // cents
};

void PrintTo(const IntervalCase& c, std::ostream* os) { *os << c.name; }

const IntervalCase kCases[] = {
    // The worked example: "純正 +0.0 / 平均律 −13.7".
    {"JustThirdOverC4", Equal(), 60, 5.0 / 4, "長3度", 0, 0.0, -13.686},
    {"JustThirdAt442", Equal(442), 60, 5.0 / 4, "長3度", 0, 0.0, -13.686},
    {"TemperedThird", Equal(), 60, std::exp2(400.0 / 1200), "長3度", 0, 13.686, 0.0},
    {"JustFifth", Equal(), 57, 3.0 / 2, "完全5度", 0, 0.0, 1.955},
    {"HarmonicSeventhIsAFlatMinorSeventh", Equal(), 48, 7.0 / 4, "短7度", 0, -48.770, -31.174},
    {"Tritone", Equal(), 60, 45.0 / 32, "増4度", 0, 0.0, -9.776},
    {"MinorSecond", Equal(), 60, 16.0 / 15, "短2度", 0, 0.0, 11.731},
    {"ThirdAnOctaveUp", Equal(), 60, 5.0 / 2, "長3度", 1, 0.0, -13.686},
    {"Unison", Equal(), 60, 1.0, "完全1度", 0, 0.0, 0.0},
    {"UnisonFiveFlat", Equal(), 60, std::exp2(-5.0 / 1200), "完全1度", 0, -5.0, -5.0},
    {"Octave", Equal(), 60, 2.0, "完全8度", 0, 0.0, 0.0},
    {"OctaveFiveFlat", Equal(), 60, 2.0 * std::exp2(-5.0 / 1200), "完全8度", 0, -5.0, -5.0},
    {"TwoOctaves", Equal(), 60, 4.0, "完全8度", 1, 0.0, 0.0},
    {"FourthUnderTheRoot", Equal(), 60, 3.0 / 4, "完全5度", -1, 0.0, 1.955},
    {"OctaveUnderTheRoot", Equal(), 60, 0.5, "完全1度", -1, 0.0, 0.0},
    // Nearest just ratio: 1050 cents lies nearer 9/5 (1017.6) than 15/8 (1088.3).
    {"Between", Equal(), 60, std::exp2(1050.0 / 1200), "短7度", 0, 32.404, 50.0},
    {"PythagoreanThird", Pythagorean(), 60, 5.0 / 4, "長3度", 0, 0.0, -21.516},
    {"PythagoreanDiminishedFourth", Pythagorean(), 59, 5.0 / 4, "長3度", 0, 0.0, 1.954},
};

class IntervalTable : public testing::TestWithParam<IntervalCase> {};

TEST_P(IntervalTable, ReadsTheInterval) {
    const IntervalCase& c = GetParam();
    const PitchInputs& in = c.inputs;
    const double root = NoteFrequency(c.root, in.baseFrequency, in.cents.data(), in.shift);
    const IntervalReading r = ReadInterval(root * c.ratio, c.root, in);
    ASSERT_TRUE(r.valid);
    EXPECT_STREQ(JustIntervals()[size_t(r.interval)].name, c.interval);
    EXPECT_EQ(r.octaves, c.octaves);
    EXPECT_NEAR(r.justCents, c.just, 0.001);
    EXPECT_NEAR(r.temperedCents, c.tempered, 0.001);
    EXPECT_NEAR(r.cents, 1200.0 * std::log2(c.ratio), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Intervals, IntervalTable, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Intervals, TheJustTable) {
    const auto& t = JustIntervals();
    ASSERT_EQ(t.size(), 13u);
    for (size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i].semitones, int(i));
    EXPECT_NEAR(t[1].Cents(), 111.731, 0.001);    // 16/15
    EXPECT_NEAR(t[4].Cents(), 386.314, 0.001);    // 5/4
    EXPECT_NEAR(t[6].Cents(), 590.224, 0.001);    // 45/32
    EXPECT_NEAR(t[10].Cents(), 1017.596, 0.001);  // 9/5
    EXPECT_NEAR(t[12].Cents(), 1200.0, 1e-9);
    EXPECT_EQ(t[4].DisplayName(), QString::fromUtf8("長3度"));  // no translator installed
}

// In a turned temperament the root keeps the pitch the keyboard gives it:
// Pythagorean turned by 7 (G is played as C) plays B3 with the cents of E.
TEST(Intervals, TurnedTemperament) {
    PitchInputs in = Pythagorean();
    in.shift = 7;
    const double b3 = NoteFrequency(59, 440.0, in.cents.data(), 7);
    EXPECT_NEAR(1200 * std::log2(b3 / (440.0 * std::exp2(-10.0 / 12))), 1.96, 1e-9);
    // Its third B-D# is then E-G#'s: 400 + 9.78 - 1.96 = 407.82.
    const IntervalReading r = ReadInterval(b3 * 5.0 / 4, 59, in);
    EXPECT_NEAR(r.temperedCents, 386.314 - 407.82, 0.001);
}

TEST(Intervals, NoVoice) {
    EXPECT_FALSE(ReadInterval(0.0, 60, Equal()).valid);
    EXPECT_FALSE(ReadInterval(std::nan(""), 60, Equal()).valid);
    EXPECT_FALSE(ReadInterval(-220.0, 60, Equal()).valid);
}

}  // namespace

}  // namespace interval_test
