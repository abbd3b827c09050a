// The pitch tracker on generated voices: each row a voice with a known pitch
// curve, held to the accuracy the meter promises (median error within 1 cent,
// 95 % of frames within 5 cents, octave errors in at most 0.5 % of the voiced
// frames); sounds with no pitch at all, where it must report nothing; and a
// change of note, which it must follow at once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "common/PitchStatistics.h"
#include "common/SyntheticVoice.h"
#include "pitch/CPitchTracker.h"

namespace pitch_tracker_test {

namespace {

using SyntheticVoice::Recipe;

std::vector<PitchFrame> Track(const SyntheticVoice::Voice& v, size_t block = 256) {
    CPitchTracker tracker(v.sampleRate);
    std::vector<PitchFrame> frames;
    for (size_t i = 0; i < v.samples.size(); i += block)
        tracker.Process(v.samples.data() + i, std::min(block, v.samples.size() - i), frames);
    return frames;
}

enum class Vowel { A, I, U };

struct VoiceCase {
    const char* name;
    double f0;  // Hz; for a glide, where it starts
    double f1;  // Hz where a glide ends; 0: a held note
    bool sung;  // vibrato, jitter, shimmer and breath noise at 20 dB
    bool missingFundamental;
    Vowel vowel;
    double sampleRate;
};
void PrintTo(const VoiceCase& row, std::ostream* os) { *os << row.name; }

Recipe RecipeFor(const VoiceCase& c) {
    Recipe s;
    s.sampleRate = c.sampleRate;
    s.seconds = c.f1 > 0.0 ? 4.0 : 2.0;
    const double f0 = c.f0, f1 = c.f1, len = s.seconds;
    if (f1 > 0.0)
        s.pitch = [f0, f1, len](double t) { return f0 * std::pow(f1 / f0, t / len); };
    else
        s.pitch = [f0](double) { return f0; };
    if (c.sung) {
        s.vibratoHz = 5.6;
        s.vibratoCents = 50.0;
        s.jitterCents = 3.0;
        s.shimmer = 0.1;
        s.snrDb = 20.0;
    }
    s.missingFundamental = c.missingFundamental;
    if (c.vowel == Vowel::I) s.formants = SyntheticVoice::kVowelI;
    if (c.vowel == Vowel::U) s.formants = SyntheticVoice::kVowelU;
    s.onset = 0.1;
    s.offset = s.seconds - 0.1;
    s.seed = uint32_t(c.f0 * 7 + c.f1);
    return s;
}

class VoiceTable : public testing::TestWithParam<VoiceCase> {};

TEST_P(VoiceTable, FollowsThePitchWithinTheGoal) {
    const VoiceCase& c = GetParam();
    const SyntheticVoice::Voice voice = SyntheticVoice::Make(RecipeFor(c));
    const PitchStatistics s = Evaluate(Track(voice), voice);
    std::printf("[   info   ] %-22s %s\n", c.name, s.Describe().c_str());
    EXPECT_GE(s.sungFrames, size_t(300));
    EXPECT_GE(s.VoicedShare(), 0.98);
    EXPECT_LE(s.medianCents, 1.0);
    EXPECT_LE(s.p95Cents, 5.0);
    EXPECT_LE(s.OctaveShare(), 0.005);
    EXPECT_EQ(s.falseVoiced, 0u);
}

// clang-format off
const VoiceCase kVoices[] = {
    // name                       f0     f1    sung   no-f0  vowel     rate
    {"bass_80",                   80,    0,    true,  false, Vowel::A, 44100},
    {"baritone_110_i",            110,   0,    true,  false, Vowel::I, 44100},
    {"tenor_220",                 220,   0,    true,  false, Vowel::A, 44100},
    {"alto_392_i",                392,   0,    true,  false, Vowel::I, 44100},
    {"soprano_660_u",             660,   0,    true,  false, Vowel::U, 44100},
    {"soprano_1000_i",            1000,  0,    true,  false, Vowel::I, 44100},
    {"no_fundamental_100",        100,   0,    true,  true,  Vowel::A, 44100},
    {"no_fundamental_247_i",      247,   0,    true,  true,  Vowel::I, 44100},
    // /u/ at 150 Hz: the first formant on the second harmonic, no fundamental.
    {"no_fundamental_150_u",      150,   0,    true,  true,  Vowel::U, 44100},
    {"no_fundamental_440_u",      440,   0,    true,  true,  Vowel::U, 44100},
    {"glide_80_to_1000",          80,    1000, true,  false, Vowel::A, 44100},
    {"glide_1000_to_80_48k",      1000,  80,   true,  false, Vowel::I, 48000},
    {"steady_440_48k",            440,   0,    false, false, Vowel::A, 48000},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Voices, VoiceTable, testing::ValuesIn(kVoices),
                         [](const testing::TestParamInfo<VoiceCase>& i) {
                             return std::string(i.param.name);
                         });

// Sounds without a pitch: silence, and white noise from a whisper to a roar.
struct NoiseCase {
    const char* name;
    double rms;
};
void PrintTo(const NoiseCase& row, std::ostream* os) { *os << row.name; }

class NoPitchTable : public testing::TestWithParam<NoiseCase> {};

TEST_P(NoPitchTable, ReportsNothing) {
    const SyntheticVoice::Voice noise = SyntheticVoice::Noise(44100.0, 3.0, GetParam().rms);
    const std::vector<PitchFrame> frames = Track(noise);
    ASSERT_GE(frames.size(), size_t(1000));
    size_t voiced = 0;
    for (const PitchFrame& f : frames) voiced += f.voiced ? 1 : 0;
    EXPECT_EQ(voiced, 0u);
}

INSTANTIATE_TEST_SUITE_P(Noise, NoPitchTable,
                         testing::Values(NoiseCase{"silence", 0.0}, NoiseCase{"minus_60dB", 0.001},
                                         NoiseCase{"minus_30dB", 0.0316},
                                         NoiseCase{"minus_10dB", 0.316}),
                         [](const testing::TestParamInfo<NoiseCase>& i) {
                             return std::string(i.param.name);
                         });

// A change of note, sung without vibrato over breath noise at 30 dB, heard
// in capture blocks of 256 samples at four places against the blocks: on
// average within 30 ms of sound after the step (the capture block that
// completes it included) a frame is within 5 cents of the new note, and
// never later than 35 ms; no frame strays by an octave (or more than 100
// cents off both notes) on the way, and from 30 ms after the step every frame
// is on the new note.
struct StepCase {
    const char* name;
    double from, to;  // Hz
};
void PrintTo(const StepCase& row, std::ostream* os) { *os << row.name; }

class StepTable : public testing::TestWithParam<StepCase> {};

TEST_P(StepTable, FollowsTheNewNoteAtOnce) {
    const StepCase& c = GetParam();
    double total = 0.0;
    const double offsets[] = {0.0, 0.0011, 0.0023, 0.0037};  // against blocks and updates
    for (double offset : offsets) {
        Recipe s;
        const double at = 0.5 + offset, from = c.from, to = c.to;
        s.seconds = 0.9;
        s.pitch = [at, from, to](double t) { return t < at ? from : to; };
        s.snrDb = 30.0;
        const SyntheticVoice::Voice v = SyntheticVoice::Make(s);
        CPitchTracker tracker(v.sampleRate);
        std::vector<PitchFrame> frames;
        const size_t step = size_t(at * v.sampleRate);
        double heard = -1.0;  // seconds after the step
        for (size_t i = 0; i < v.samples.size(); i += 256) {
            const size_t n = std::min<size_t>(256, v.samples.size() - i);
            frames.clear();
            tracker.Process(v.samples.data() + i, n, frames);
            for (const PitchFrame& f : frames) {
                const double off = f.voiced ? 1200.0 * std::log2(f.frequency / to) : 0.0;
                const bool near = f.voiced && std::abs(off) <= 5.0;
                if (heard < 0.0 && near && i + n > step)
                    heard = double(i + n - step) / v.sampleRate;
                if (f.voiced) {
                    const double fromOld = 1200.0 * std::log2(f.frequency / from);
                    EXPECT_TRUE(std::abs(off) < 100.0 || std::abs(fromOld) < 100.0 ||
                                (off > 0.0) != (fromOld > 0.0))
                        << "at " << f.time << " s: " << f.frequency << " Hz";
                }
                if (f.time > at + 0.030 && f.time < 0.85) {
                    EXPECT_TRUE(near) << "at " << f.time << " s: " << f.frequency << " Hz";
                }
            }
        }
        ASSERT_GE(heard, 0.0) << "never reached " << to << " Hz";
        EXPECT_LE(heard, 0.035) << "step at " << at << " s";
        total += heard;
    }
    EXPECT_LE(total / std::size(offsets), 0.030);
}

INSTANTIATE_TEST_SUITE_P(Steps, StepTable,
                         testing::Values(StepCase{"semitone_up_110", 110.0, 116.54},
                                         StepCase{"semitone_down_to_110", 116.54, 110.0},
                                         StepCase{"fifth_up_110", 110.0, 164.81},
                                         StepCase{"octave_down_220", 220.0, 110.0},
                                         StepCase{"tone_up_220", 220.0, 246.94},
                                         StepCase{"tone_down_440", 440.0, 392.0},
                                         StepCase{"sixth_down_880", 880.0, 523.25}),
                         [](const testing::TestParamInfo<StepCase>& i) {
                             return std::string(i.param.name);
                         });

// The frames do not depend on how the sound is cut into blocks, and come at
// 400 a second.
TEST(PitchTracker, SameFramesWhateverTheBlocks) {
    Recipe s;
    s.vibratoHz = 5.5;
    s.vibratoCents = 50.0;
    s.snrDb = 20.0;
    const SyntheticVoice::Voice v = SyntheticVoice::Make(s);
    const std::vector<PitchFrame> reference = Track(v, v.samples.size());
    // 2 s of sound; the last frame waits for its neighbour.
    EXPECT_NEAR(double(reference.size()), 2.0 * CPitchTracker::kUpdatesPerSecond, 4.0);
    for (size_t block : {1, 100, 256, 4096}) {
        const std::vector<PitchFrame> frames = Track(v, block);
        ASSERT_EQ(frames.size(), reference.size()) << block;
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].time, reference[i].time);
            EXPECT_EQ(frames[i].frequency, reference[i].frequency);
            EXPECT_EQ(frames[i].voiced, reference[i].voiced);
        }
    }
}

// Reset forgets the voice: the next sound is analysed as if from the start.
TEST(PitchTracker, ResetStartsAfresh) {
    Recipe s;
    s.pitch = [](double) { return 300.0; };
    const SyntheticVoice::Voice first = SyntheticVoice::Make(s);
    s.pitch = [](double) { return 150.0; };
    const SyntheticVoice::Voice second = SyntheticVoice::Make(s);
    CPitchTracker tracker(44100.0);
    std::vector<PitchFrame> frames;
    tracker.Process(first.samples.data(), first.samples.size(), frames);
    tracker.Reset();
    frames.clear();
    tracker.Process(second.samples.data(), second.samples.size(), frames);
    CPitchTracker fresh(44100.0);
    std::vector<PitchFrame> expected;
    fresh.Process(second.samples.data(), second.samples.size(), expected);
    ASSERT_EQ(frames.size(), expected.size());
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].frequency, expected[i].frequency);
}

}  // namespace

}  // namespace pitch_tracker_test
