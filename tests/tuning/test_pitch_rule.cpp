// The pitch of a note on the built-in synthesizer and the tuning shift.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "tuning/PitchRule.h"

namespace test_pitch_rule {

namespace {

TEST(NoteFrequencyTest, Examples) {
    const std::array<double, 12> zero{};
    std::array<double, 12> a{};
    a[9] = -15.6;
    const struct {
        const char* label;
        int note;
        double base;
        const std::array<double, 12>* cents;
        int shift;
        double hz;
        double tolerance;
    } cases[] = {
        {"A4 is the base", 69, 440.0, &zero, 0, 440.0, 0.0},
        {"A4 at 442", 69, 442.0, &zero, 5, 442.0, 0.0},
        {"C4", 60, 440.0, &zero, 0, 261.6256, 5e-5},
        {"A5", 81, 440.0, &zero, 0, 880.0, 1e-12},
        {"A4 15.6 cents low", 69, 440.0, &a, 0, 436.0530, 5e-5},
        {"shift 3 gives C4 the deviation of A", 60, 440.0, &a, 3,
         440.0 * std::pow(2.0, -0.75) * std::pow(2.0, -15.6 / 1200.0), 1e-12},
        {"shift 3 leaves A4 alone", 69, 440.0, &a, 3, 440.0, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(NoteFrequency(c.note, c.base, c.cents->data(), c.shift), c.hz, c.tolerance)
            << c.label;
    }
}

// Which pitch class's deviation a note takes: c[p] = 100 * (p + 1) cents is
// unique per class, so the result names the class.
TEST(NoteFrequencyTest, PitchClassFollowsTheShift) {
    std::array<double, 12> c;
    for (int p = 0; p < 12; ++p) c[size_t(p)] = 100.0 * (p + 1);
    const struct {
        int note, shift, pitchClass;
    } cases[] = {
        {5, 7, 10}, {60, 3, 9}, {60, 0, 0},  {69, 0, 9},   {0, 0, 0},
        {0, 1, 11}, {2, 7, 7},  {127, 0, 7}, {127, 11, 8}, {-1, 0, 11},
    };
    for (const auto& k : cases) {
        const double hz = NoteFrequency(k.note, 440.0, c.data(), k.shift);
        const double deviation =
            1200.0 * std::log2(hz / (440.0 * std::pow(2.0, (k.note - 69) / 12.0)));
        EXPECT_NEAR(deviation, c[size_t(k.pitchClass)], 1e-9)
            << "note " << k.note << " shift " << k.shift;
    }
}

// Two separate powers, the base times the first, that times the second: the
// exact double a renderer or a test can reproduce.
TEST(NoteFrequencyTest, ComputedAsTwoSeparatePowers) {
    std::array<double, 12> c{};
    for (int p = 0; p < 12; ++p) c[size_t(p)] = -13.7 + 2.31 * p;
    for (int note = 0; note < 128; ++note) {
        for (double base : {300.0, 440.0, 442.5, 600.0}) {
            const int p = note % 12;
            const double expected =
                (base * std::pow(2.0, (note - 69) / 12.0)) * std::pow(2.0, c[size_t(p)] / 1200.0);
            ASSERT_EQ(NoteFrequency(note, base, c.data(), 0), expected) << note << " " << base;
        }
    }
}

TEST(TuningShiftTest, TakenIntoZeroToEleven) {
    const struct {
        int start, first, shift;
    } cases[] = {
        {61, 4, 9}, {60, 0, 0}, {59, 0, 11}, {0, 11, 1}, {127, 0, 7}, {48, 11, 1}, {71, 11, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TuningShift(c.start, c.first), c.shift) << c.start << " " << c.first;
}

}  // namespace

}  // namespace test_pitch_rule
