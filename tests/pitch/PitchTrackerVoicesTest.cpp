// The pitch tracker on voices as they are, held to what the benchmark beside
// Praat and aubio measured of it (bench/bench_pitch_peers, with a margin):
//  - sung voices with cycle-to-cycle jitter and shimmer, vibrato, legato
//    steps, a glide and a breath, their breath noise in puffs through the
//    vowel's formants 25 dB below the voice: a few of the benchmark's nine,
//    and its tenor whose fundamental is 20 dB down;
//  - keys of FluidR3's "Choir Aahs" and "Voice Oohs" that the tracker once
//    read an octave (or two) off.
// All scored by tests/common/PitchScore.h, as the benchmark scores them.
#include <gtest/gtest.h>

#include <cstdio>

#include "common/PitchScore.h"
#include "common/RecordedVoice.h"
#include "common/SungVoices.h"
#include "common/SyntheticVoice.h"
#include "pitch/CPitchTracker.h"

namespace {

// The formants delay the sound about 2 ms behind the glottal pulses whose
// pitch is the truth; the benchmark finds the same shift for every tracker.
constexpr double kFormantDelay = 0.002;

// The readings as the meter gets them, 2.5 ms of sound at a time, each with
// the moment it could be shown.
std::vector<TrackerReading> Track(const SyntheticVoice::Voice& v, double shift = 0.0) {
    CPitchTracker tracker(v.sampleRate);
    std::vector<PitchFrame> frames;
    std::vector<TrackerReading> readings;
    const size_t hop = tracker.HopFrames();
    for (size_t i = 0; i < v.samples.size(); i += hop) {
        const size_t n = std::min(hop, v.samples.size() - i);
        frames.clear();
        tracker.Process(v.samples.data() + i, n, frames);
        for (const PitchFrame& f : frames)
            readings.push_back(
                {f.time - shift, f.voiced ? f.frequency : 0.0, double(i + n) / v.sampleRate});
    }
    return readings;
}

void Print(const char* what, const PitchScore& s) {
    std::printf(
        "[   info   ] %-26s gross %.2f %%, octave %.2f %%, median %.2f c, within 15 c %.1f %%, "
        "recall %.2f %%, in breaths %zu of %zu, step %.1f ms (%zu never)\n",
        what, 100.0 * s.GrossShare(), 100.0 * s.OctaveShare(), s.MedianCents(),
        100.0 * s.WithinShare(15.0), 100.0 * s.Recall(), s.quietVoiced, s.quiet,
        1000.0 * s.MedianStepDelay(), s.MissedSteps());
}

PitchScore ScoreSung(const SungVoices::Singer& singer, uint32_t seed) {
    const SyntheticVoice::Voice voice =
        SyntheticVoice::Make(SungVoices::RecipeFor(singer, 25.0, seed));
    const PitchScore s = ScoreReadings(Track(voice, kFormantDelay), voice);
    Print(singer.name.c_str(), s);
    return s;
}

// Three of the nine voices together (seeds as in the benchmark): the tenor
// /a/ that once read an octave low in a quarter of its frames, the bass /u/
// with the most jitter, the soprano /u/ with the widest vibrato.
TEST(PitchTrackerVoices, SungVoicesWithinTheirLimits) {
    PitchScore all;
    all.Add(ScoreSung(SungVoices::kNine[3], 4));
    all.Add(ScoreSung(SungVoices::kNine[2], 3));
    all.Add(ScoreSung(SungVoices::kNine[8], 9));
    Print("all three", all);
    EXPECT_LE(all.GrossShare(), 0.005);
    EXPECT_LE(all.OctaveShare(), 0.005);
    EXPECT_LE(all.MedianCents(), 4.3);
    EXPECT_GE(all.WithinShare(15.0), 0.93);
    EXPECT_GE(all.Recall(), 0.99);
    EXPECT_GE(all.quiet, size_t(900));
    EXPECT_EQ(all.quietVoiced, 0u);
    EXPECT_EQ(all.MissedSteps(), 0u);
    EXPECT_LE(all.MedianStepDelay(), 0.022);
}

// The tenor /u/ whose fundamental is 20 dB down, its first formant on the
// second harmonic: the hardest of the benchmark's voices for the octave.
TEST(PitchTrackerVoices, WeakFundamentalWithinItsLimits) {
    const PitchScore s = ScoreSung(SungVoices::kWeakFundamental[1], 20);
    EXPECT_LE(s.OctaveShare(), 0.06);
    EXPECT_LE(s.MedianCents(), 4.5);
    EXPECT_GE(s.Recall(), 0.99);
    EXPECT_LE(s.QuietShare(), 0.02);
}

// Recorded keys (the partial meter's pitch where it follows the key, else
// the key's own): the choir read an octave or two high, the solo voice an
// octave or a twelfth low, in up to 10 % of the frames of each; now at most
// 1 % of any key's frames, 0.2 % of all.
TEST(PitchTrackerVoices, ChoirKeysInTheirOctave) {
    RecordedVoice::Renderer gm;
    ASSERT_EQ(gm.error, "") << "Debian package fluid-soundfont-gm";
    const struct {
        int program, key;
    } keys[] = {
        {RecordedVoice::kChoirAahs, 47}, {RecordedVoice::kChoirAahs, 58},
        {RecordedVoice::kChoirAahs, 60}, {RecordedVoice::kChoirAahs, 71},
        {RecordedVoice::kVoiceOohs, 50}, {RecordedVoice::kVoiceOohs, 54},
        {RecordedVoice::kVoiceOohs, 57},
    };
    PitchScore all;
    for (const auto& k : keys) {
        const RecordedVoice::Key key = gm.Render(k.program, k.key);
        const PitchScore s = ScoreReadings(Track(key.voice), key.voice, key.followed);
        char name[40];
        std::snprintf(name, sizeof name, "program %d key %d", k.program + 1, k.key);
        Print(name, s);
        EXPECT_LE(s.OctaveShare(), 0.01) << name;
        all.Add(s);
    }
    Print("all keys", all);
    EXPECT_LE(all.OctaveShare(), 0.002);
    EXPECT_GE(all.Recall(), 0.97);
}

}  // namespace
