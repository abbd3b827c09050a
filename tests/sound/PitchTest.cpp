// The pitch that the synthesizer actually sounds: notes rendered offline in
// 20 ms blocks, converted to 16-bit samples and measured.
#include <gtest/gtest.h>

#include "sound/SoundTestSupport.h"
#include "tuning/PitchRule.h"

namespace pitch_test {

namespace {

struct PitchCase {
    const char* name;
    int note;
    double base;
    int centsIndex;  // -1: equal temperament
    double cents;
    int shift;
    double expectedHz;  // 0: take it from the pitch rule
    double toleranceCents;
};
void PrintTo(const PitchCase& row, std::ostream* os) { *os << row.name; }

class PitchTest : public ::testing::TestWithParam<PitchCase> {};

TEST_P(PitchTest, SoundedFrequencyFollowsThePitchRule) {
    const PitchCase& c = GetParam();
    FakeNoteSource source;
    source.baseFrequency = c.base;
    if (c.centsIndex >= 0) source.cents[c.centsIndex] = c.cents;
    source.shift = c.shift;
    const double expected = c.expectedHz > 0
                                ? c.expectedHz
                                : NoteFrequency(c.note, c.base, source.cents.data(), c.shift);
    source.Press(c.note);

    // 1.5 s in 882-frame blocks, as the render thread asks for them; the
    // attack (first 500 frames) is left out of the measurement.
    const WaveFormat format;
    RingPosition at(format);
    std::vector<double> samples;
    std::vector<uint8_t> block(1764);
    for (uint32_t s0 = 0; s0 < 66150; s0 += 882) {
        at.Set(s0 + 123456);
        source.RenderBlock(at, block.data(), 1764);
        for (uint32_t j = 0; j < 882; ++j)
            samples.push_back(static_cast<int16_t>(block[2 * j] | block[2 * j + 1] << 8));
    }
    samples.erase(samples.begin(), samples.begin() + 882);

    const double measured = MeasureFrequency(samples, 44100.0, expected);
    EXPECT_NEAR(Cents(measured, expected), 0.0, c.toleranceCents)
        << "measured " << measured << " Hz, expected " << expected << " Hz";
}

INSTANTIATE_TEST_SUITE_P(
    Table, PitchTest,
    ::testing::Values(PitchCase{"a4At440", 69, 440.0, -1, 0.0, 0, 440.0, 0.01},
                      // A lowered by 15.6 cents: 436.0530 Hz
                      PitchCase{"temperedA", 69, 440.0, 9, -15.6, 0, 436.0530, 0.05},
                      PitchCase{"temperedTurnedByShift", 69, 440.0, 6, -15.6, 3, 0.0, 0.05},
                      PitchCase{"middleCBase415", 60, 415.0, 0, 13.7, 0, 0.0, 0.05},
                      PitchCase{"lowC", 36, 440.0, -1, 0.0, 0, 0.0, 0.05},
                      PitchCase{"highC", 96, 442.0, -1, 0.0, 0, 0.0, 0.05}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrequencyMeterTest, ResolvesAThousandthOfACentOnAPureTone) {
    // The meter itself, on a tone of known frequency with harmonics.
    const double f = 436.0530;
    std::vector<double> x(44100);
    for (size_t k = 0; k < x.size(); ++k) {
        const double t = k / 44100.0;
        x[k] = std::round(500.0 * std::sin(2 * std::numbers::pi * f * t + 0.3) +
                          160.0 * std::sin(2 * std::numbers::pi * 2 * f * t));
    }
    EXPECT_NEAR(Cents(MeasureFrequency(x, 44100.0, 440.0), f), 0.0, 0.001);
}

}  // namespace

}  // namespace pitch_test
