// The sung test voices are what their recipe says: breath noise at the level
// asked for, as loud in a breath as while sung, and the line's notes, steps
// and breaths where SetMelody puts them.
#include <gtest/gtest.h>

#include <cmath>

#include "common/SungVoices.h"
#include "common/SyntheticVoice.h"

namespace {

double Power(const std::vector<float>& x, const SyntheticVoice::Voice& v, bool sung) {
    double p = 0.0;
    size_t n = 0;
    for (size_t i = 0; i < x.size(); ++i)
        if ((v.frequency[i] > 0.0) == sung) {
            p += double(x[i]) * x[i];
            ++n;
        }
    return n ? p / double(n) : 0.0;
}

// The noise is what the voice with breath has beyond the same voice without:
// the breath draws its numbers after the voice's.
TEST(SyntheticVoice, BreathAtTheLevelAskedFor) {
    for (double snr : {25.0, 15.0}) {
        SyntheticVoice::Recipe s = SungVoices::RecipeFor(SungVoices::kNine[3], snr, 4);
        const SyntheticVoice::Voice voice = SyntheticVoice::Make(s);
        s.snrDb = 200.0;
        const SyntheticVoice::Voice clean = SyntheticVoice::Make(s);
        std::vector<float> noise(voice.samples.size());
        for (size_t i = 0; i < noise.size(); ++i) noise[i] = voice.samples[i] - clean.samples[i];
        const double below =
            10.0 * std::log10(Power(clean.samples, voice, true) / Power(noise, voice, true));
        EXPECT_NEAR(below, snr, 0.1) << snr;
        // In the breath and around the line, as loud as while sung.
        EXPECT_NEAR(10.0 * std::log10(Power(noise, voice, false) / Power(noise, voice, true)), 0.0,
                    1.0)
            << snr;
    }
}

TEST(SyntheticVoice, MelodyPutsNotesStepsAndBreaths) {
    SyntheticVoice::Recipe s;
    SyntheticVoice::SetMelody(
        s, 0.3,
        {{0.5, 200.0}, {0.5, 300.0}, {0.4, 0.0}, {0.5, 200.0, 400.0}, {0.5, 400.0}, {0.5, 380.0}});
    s.seconds = s.offset + 0.3;
    const SyntheticVoice::Voice v = SyntheticVoice::Make(s);
    // Steps between sung notes; none into a glide's own end, none across the
    // breath.
    ASSERT_EQ(v.steps.size(), 2u);
    EXPECT_NEAR(v.steps[0], 0.8, 1e-9);
    EXPECT_NEAR(v.steps[1], 2.7, 1e-9);
    EXPECT_NEAR(v.FrequencyAt(0.5), 200.0, 1e-6);
    EXPECT_NEAR(v.FrequencyAt(1.0), 300.0, 1e-6);
    EXPECT_TRUE(v.SilentAround(1.5, 0.1));                          // the breath
    EXPECT_NEAR(v.FrequencyAt(1.95), 200.0 * std::sqrt(2.0), 0.5);  // half-way up the glide
    EXPECT_NEAR(v.FrequencyAt(2.9), 380.0, 1e-6);
    EXPECT_TRUE(v.SilentAround(0.1, 0.1));
    EXPECT_TRUE(v.SilentAround(3.3, 0.05));
}

}  // namespace
