// The synthesizer's mixing and conversion: the life of a note block by block,
// silence while the source is off, clipping and the sample layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "sound/SoundTestSupport.h"
#include "sound/Synthesizer.h"
#include "tuning/CTemperamentTable.h"
#include "tuning/PitchRule.h"

namespace synthesizer_test {

namespace {

// Sample rate shared by MixBlock and the reference.
constexpr double kRate = 44100.0;

// The block as the renderer is meant to compute it, frame by frame with the
// scalar sine and the phase advanced by repeated addition. The renderer may
// differ from it only in the last bits.
enum class Expect { Full, Attack, Release };

// The inputs MixBlock reads besides the note maps, filled as FakeNoteSource fills them. All-zero
// cents mean equal temperament.
struct Tables {
    Tables() {
        FillHarmonics(harmonic);
        FillFade(fade);
    }
    double harmonic[kPartials];
    double fade[kFadeFrames];
    double cents[12] = {};
    double base = 440.0;
    int shift = 0;
};

// Adds one note to `mix` frame by frame in the stage given by `how`. This is the value MixBlock's
// output is compared with.
void AddReference(std::vector<double>& mix, uint32_t s0, int note, Expect how, const Tables& t) {
    const double f = NoteFrequency(note, t.base, t.cents, t.shift);
    // The level in dB is 15·(ln 220 − ln f), capped at 5. Partial i then sits at p − 10·(i + 2.5)
    // dB: at 220 Hz p is 0, so the fundamental sits at −25 dB, and at 440 Hz p is −10.397.
    double p = 15.0 * (std::log(220.0) - std::log(f));
    if (p > 5.0) p = 5.0;
    const uint32_t n = static_cast<uint32_t>(mix.size());
    for (int i = 0; i < kPartials; ++i) {
        const double h = t.harmonic[i];
        // The start phase comes from the absolute frame s0, kept within one cycle by fmod. This
        // makes consecutive blocks join, and a large s0 does not cost phase precision.
        double phi = 2.0 * std::numbers::pi * std::fmod(s0 * h * (1.0 / kRate) * f, 1.0);
        const double delta = (1.0 / kRate) * h * 2.0 * std::numbers::pi * f;
        const double g = std::exp((p - 10.0 * (i + 2.5)) * std::log(10.0) * 0.05);
        // A release sounds only over the fade's 500 frames, and nothing after them.
        const uint32_t len = how == Expect::Release ? std::min<uint32_t>(n, 500) : n;
        for (uint32_t j = 0; j < len; ++j) {
            double v = std::sin(phi);
            if (how == Expect::Attack && j < 500) v = v * t.fade[j];
            // The release reads the fade backwards, so it falls from 0.998 at j = 0 to 0 at j =
            // 499.
            if (how == Expect::Release) v = v * t.fade[499 - j];
            mix[j] += v * g;
            phi += delta;
        }
    }
}

// MixBlock writes into a zeroed buffer and empties `noteOn`, as NoteLifeTest shows, so callers
// pass copies when they need the original maps.
std::vector<double> Mix(uint32_t s0, uint32_t n, CNoteMap& velocity,
                        CNoteMap& noteOn, const Tables& t) {
    std::vector<double> mix(n, 0.0);
    MixBlock(s0, mix.data(), n, kRate, velocity, noteOn, t.harmonic, kPartials, t.fade, t.base,
             t.cents, t.shift);
    return mix;
}

// Largest absolute difference between the two blocks; `b` must be at least as long as `a`.
double MaxDifference(const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0.0;
    for (size_t j = 0; j < a.size(); ++j) d = std::max(d, std::abs(a[j] - b[j]));
    return d;
}

// Last-bit differences of phase and sine over a block of a few thousand
// frames stay around 1e-13 of full scale; a wrong gain, fade or phase shows
// at 1e-4 and above.
constexpr double kSameWithinRounding = 1e-11;

// `velocity` holds the sounding notes and `noteOn` the changes since the last pass, 1 for pressed
// and 0 for released. `expected` gives the stage each note must render in.
struct LifeCase {
    const char* name;
    CNoteMap velocity;  // before the pass
    CNoteMap noteOn;
    uint32_t s0;
    uint32_t n;
    std::vector<std::pair<int, Expect>> expected;
};
void PrintTo(const LifeCase& row, std::ostream* os) { *os << row.name; }

class NoteLifeTest : public ::testing::TestWithParam<LifeCase> {};

TEST_P(NoteLifeTest, BlockMatchesTheNotesStagesAndEmptiesNoteOn) {
    const LifeCase& c = GetParam();
    Tables t;
    // Copies, because Mix empties `noteOn` and GetParam is const.
    auto velocity = c.velocity;
    auto noteOn = c.noteOn;
    const auto mix = Mix(c.s0, c.n, velocity, noteOn, t);

    std::vector<double> reference(c.n, 0.0);
    for (const auto& [note, how] : c.expected) AddReference(reference, c.s0, note, how, t);
    EXPECT_LT(MaxDifference(mix, reference), kSameWithinRounding);
    EXPECT_TRUE(noteOn.empty());
    EXPECT_EQ(velocity, c.velocity) << "the sounding notes are only read";
}

// A note in both maps with 1 plays its attack, a note in `velocity` alone plays at full level, and
// a 0 or a 1 without velocity plays the release. Velocity values do not scale the level: 55 at 90
// and 64 at 1 match references that have no velocity.
INSTANTIATE_TEST_SUITE_P(
    Table, NoteLifeTest,
    ::testing::Values(
        LifeCase{"attack", {{60, 100}}, {{60, 1}}, 0, 882, {{60, Expect::Attack}}},
        LifeCase{"held", {{60, 100}}, {}, 88200, 882, {{60, Expect::Full}}},
        LifeCase{"release", {}, {{60, 0}}, 4410, 882, {{60, Expect::Release}}},
        // pressed and released between two passes: the release fade alone
        LifeCase{"blip", {}, {{60, 1}}, 4410, 882, {{60, Expect::Release}}},
        LifeCase{"shortBlockAttack", {{72, 100}}, {{72, 1}}, 123, 300, {{72, Expect::Attack}}},
        LifeCase{"shortBlockRelease", {}, {{72, 0}}, 123, 300, {{72, Expect::Release}}},
        LifeCase{"longBlockFirstLead", {{48, 100}}, {{48, 1}}, 0, 8820, {{48, Expect::Attack}}},
        LifeCase{"chordWithChanges",
                 {{48, 100}, {55, 90}, {64, 1}},
                 {{55, 1}, {67, 0}, {71, 1}},
                 1000000,
                 882,
                 {{48, Expect::Full},
                  {55, Expect::Attack},
                  {64, Expect::Full},
                  {67, Expect::Release},
                  {71, Expect::Release}}},
        LifeCase{"nothing", {}, {}, 0, 882, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The release sounds in its first 500 frames, and from there the samples are exactly 0.0.
TEST(SynthesizerTest, ReleaseEndsAfterTheFadeAndSilenceIsExact) {
    Tables t;
    CNoteMap velocity, noteOn{{60, 0}};
    const auto mix = Mix(4410, 882, velocity, noteOn, t);
    EXPECT_TRUE(std::any_of(mix.begin(), mix.begin() + 500, [](double v) { return v != 0.0; }));
    EXPECT_TRUE(std::all_of(mix.begin() + 500, mix.end(), [](double v) { return v == 0.0; }));
}

TEST(SynthesizerTest, AttackStartsFromZeroAndReachesFullLevelInTheNextBlock) {
    Tables t;
    CNoteMap velocity{{60, 100}}, noteOn{{60, 1}};
    const auto first = Mix(0, 300, velocity, noteOn, t);
    EXPECT_EQ(first[0], 0.0) << "fade entry 0 is 0.0";
    // The next block finds the note only in the velocity map: full level at
    // once, the rest of the fade skipped.
    const auto second = Mix(300, 300, velocity, noteOn, t);
    std::vector<double> full(300, 0.0);
    AddReference(full, 300, 60, Expect::Full, t);
    EXPECT_LT(MaxDifference(second, full), kSameWithinRounding);
}

TEST(SynthesizerTest, ConsecutiveBlocksJoinLikeOneBlock) {
    Tables t;
    CNoteMap velocity{{57, 100}, {76, 100}}, noteOn;
    // Starting 60 s in, one block of 1764 frames must equal two consecutive blocks of 882.
    const auto whole = Mix(44100 * 60, 1764, velocity, noteOn, t);
    auto a = Mix(44100 * 60, 882, velocity, noteOn, t);
    const auto b = Mix(44100 * 60 + 882, 882, velocity, noteOn, t);
    a.insert(a.end(), b.begin(), b.end());
    EXPECT_LT(MaxDifference(whole, a), kSameWithinRounding);
}

// Struck again, the note restarts its fade but keeps its phase, because the phase comes from the
// absolute frame. The new block is therefore the held block times the fade.
TEST(SynthesizerTest, ReStruckNoteRestartsItsFadeWithUnbrokenPhase) {
    Tables t;
    CNoteMap velocity{{64, 100}}, noteOn;
    const auto held = Mix(882, 882, velocity, noteOn, t);
    noteOn[64] = 1;  // struck again while it sounds
    const auto again = Mix(882, 882, velocity, noteOn, t);
    EXPECT_EQ(again[0], 0.0);
    for (uint32_t j = 0; j < 882; ++j) {
        const double gain = j < 500 ? t.fade[j] : 1.0;
        ASSERT_NEAR(again[j], held[j] * gain, 1e-15) << "frame " << j;
    }
}

// A note reads cents[(note − shift) mod 12], so a shift of 3 with class 6 detuned plays note 69
// exactly as class 9 detuned with no shift.
TEST(SynthesizerTest, TuningChangesPitchAndShiftTurnsTheTemperament) {
    Tables t;
    t.cents[9] = -15.6;
    CNoteMap velocity{{69, 100}}, noteOn;
    const auto tempered = Mix(0, 882, velocity, noteOn, t);
    Tables turned;
    turned.cents[6] = -15.6;  // pitch class of 69 - 3
    turned.shift = 3;
    const auto shifted = Mix(0, 882, velocity, noteOn, turned);
    EXPECT_LT(MaxDifference(tempered, shifted), 1e-15);
    Tables equal;
    const auto plain = Mix(0, 882, velocity, noteOn, equal);
    // The temperament changes the sound by well over rounding.
    EXPECT_GT(MaxDifference(tempered, plain), 1e-3);
}

// A definition file with values no temperament has: they read as 0 cents,
// and the mix stays that of equal temperament for those pitch classes.
TEST(SynthesizerTest, ValuesPastAnOctaveInTheDefinitionFileReachTheMixAsZero) {
    CTemperamentTable table;
    // Non-finite values and values past ±1200 cents read as 0, so only class 9's −15.6 survives.
    // Notes 60 to 63 sound the bad classes 0 to 3.
    table.ParseTemperaments("broken 1e999 2e6 -1e999 1201 0 0 0 0 0 -15.6\n");
    ASSERT_EQ(table.m_nTemperamentCount, 1);
    Tables file, expected;
    std::copy(table.Cents(1).begin(), table.Cents(1).end(), file.cents);
    expected.cents[9] = -15.6;
    CNoteMap velocity{{60, 100}, {61, 100}, {62, 100}, {63, 100}, {69, 100}}, noteOn;
    const auto mix = Mix(0, 882, velocity, noteOn, file);
    EXPECT_TRUE(std::all_of(mix.begin(), mix.end(), [](double v) { return std::isfinite(v); }));
    EXPECT_EQ(MaxDifference(mix, Mix(0, 882, velocity, noteOn, expected)), 0.0);
}

// Pitch inputs that reach the renderer by another way than the file: a note
// whose frequency is not a finite positive number is not heard, the others
// sound as if it were not there, and a NaN never reaches the conversion.
TEST(SynthesizerTest, ANoteWithoutAFinitePitchIsSkipped) {
    // Each value makes the frequency unusable: 2e6 cents is about 1667 octaves, and 2 to that
    // power overflows a double to infinity. Negative infinity gives 0 Hz.
    for (double bad : {HUGE_VAL, -HUGE_VAL, std::nan(""), 2e6}) {
        Tables t;
        t.cents[1] = bad;  // C sharp
        CNoteMap both{{60, 100}, {61, 100}}, alone{{60, 100}}, noteOn;
        const auto mix = Mix(0, 882, both, noteOn, t);
        EXPECT_EQ(MaxDifference(mix, Mix(0, 882, alone, noteOn, t)), 0.0) << bad;
    }
}

// Expected level in dB of one partial, where 0 is the fundamental.
struct GainCase {
    const char* name;
    double frequency;
    int partial;
    double db;
};
void PrintTo(const GainCase& row, std::ostream* os) { *os << row.name; }

class PartialGainTest : public ::testing::TestWithParam<GainCase> {};

TEST_P(PartialGainTest, LevelFallsWithPitchAndPartial) {
    const GainCase& c = GetParam();
    EXPECT_NEAR(20.0 * std::log10(PartialGain(c.frequency, c.partial)), c.db, 0.01);
}

// 100 Hz would give p ≈ 11.8, capped to 5, so −20 dB. At 65.4 Hz the fourth partial is 30 dB
// lower, −50 dB. At 440 Hz, p = −10.397, giving −35.397 dB, and the third partial is 20 dB lower.
INSTANTIATE_TEST_SUITE_P(Table, PartialGainTest,
                         ::testing::Values(GainCase{"at220", 220.0, 0, -25.0},
                                           GainCase{"ceilingBelow157Hz", 100.0, 0, -20.0},
                                           GainCase{"ceilingFourthPartial", 65.4, 3, -50.0},
                                           GainCase{"at440", 440.0, 0, -35.397},
                                           GainCase{"at440third", 440.0, 2, -55.397}),
                         [](const auto& info) { return std::string(info.param.name); });

// The fade rises by 0.002 a frame over 500 frames, and the first four partials are the first four
// harmonics.
TEST(SynthesizerTest, FadeAndHarmonicTables) {
    Tables t;
    EXPECT_EQ(t.fade[0], 0.0);
    EXPECT_EQ(t.fade[1], 0.002);
    EXPECT_EQ(t.fade[499], 499 * 0.002);
    EXPECT_EQ(std::vector<double>(t.harmonic, t.harmonic + 4),
              (std::vector<double>{1.0, 2.0, 3.0, 4.0}));
}

// --- conversion ---

struct ConvertCase {
    // One mixed value, the output format, and the expected bytes of one frame, with the same
    // sample in every channel.
    const char* name;
    WaveFormat format;
    double value;
    std::vector<uint8_t> frame;
};
void PrintTo(const ConvertCase& row, std::ostream* os) { *os << row.name; }

class ClipAndConvertTest : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ClipAndConvertTest, OneFrame) {
    const ConvertCase& c = GetParam();
    // The 0xAA fill shows any byte left unwritten.
    std::vector<uint8_t> out(c.format.m_nBlockAlign, 0xAA);
    ClipAndConvert(&c.value, 1, c.format, out.data());
    EXPECT_EQ(out, c.frame);
}

const WaveFormat kMono16;
const WaveFormat kStereo16(44100, 2, 16);
const WaveFormat kMono8(44100, 1, 8);
const WaveFormat kStereo8(44100, 2, 8);
const WaveFormat kMono24(44100, 1, 24);

// 16-bit output is value × 32767 truncated toward zero, little-endian. 8-bit output is 128 + value
// × 127, truncated. Values are clipped to ±1, so the lowest outputs are −32767 and 1. NaN gives
// silence, and a 24-bit frame is zeroed.
INSTANTIATE_TEST_SUITE_P(Table, ClipAndConvertTest,
                         ::testing::Values(
                             // -0.5 x 32767 = -16383.5, truncated toward zero: -16383 = 0xC001
                             ConvertCase{"mono16Minus05", kMono16, -0.5, {0x01, 0xC0}},
                             ConvertCase{"mono16Plus05", kMono16, 0.5, {0xFF, 0x3F}},
                             ConvertCase{"mono16Zero", kMono16, 0.0, {0x00, 0x00}},
                             ConvertCase{"mono16ClipHigh", kMono16, 2.5, {0xFF, 0x7F}},
                             ConvertCase{"mono16ClipLow", kMono16, -7.0, {0x01, 0x80}},
                             ConvertCase{"mono16Tiny", kMono16, 0.00003, {0x00, 0x00}},
                             ConvertCase{"mono16NaNIsSilence", kMono16, std::nan(""), {0, 0}},
                             ConvertCase{"mono8NaNIsSilence", kMono8, std::nan(""), {128}},
                             ConvertCase{
                                 "stereo16Minus05", kStereo16, -0.5, {0x01, 0xC0, 0x01, 0xC0}},
                             // 128 - trunc(-0.5 x -127) = 128 - 63
                             ConvertCase{"mono8Minus05", kMono8, -0.5, {65}},
                             ConvertCase{"mono8Plus05", kMono8, 0.5, {191}},
                             ConvertCase{"mono8Zero", kMono8, 0.0, {128}},
                             ConvertCase{"mono8ClipHigh", kMono8, 3.0, {255}},
                             ConvertCase{"mono8ClipLow", kMono8, -3.0, {1}},
                             ConvertCase{"stereo8Minus05", kStereo8, -0.5, {65, 65}},
                             ConvertCase{"unsupportedLayoutIsZeroed", kMono24, 0.5, {0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SynthesizerTest, ManyLowNotesClipAtFullScale) {
    Tables t;
    CNoteMap velocity, noteOn;
    // Notes 28 to 51 all lie below 157 Hz, so each one sits at the capped level. Twenty-four of
    // them together overshoot full scale.
    for (int note = 28; note < 52; ++note) velocity[note] = 100;
    const uint32_t n = 44100;
    const auto mix = Mix(0, n, velocity, noteOn, t);
    // All partials start at phase 0 on frame 0, so the notes pile up on the
    // positive side first.
    EXPECT_GT(*std::max_element(mix.begin(), mix.end()), 1.0);
    std::vector<uint8_t> out(2 * n);
    ClipAndConvert(mix.data(), n, kMono16, out.data());
    int highest = 0, lowest = 0;
    for (uint32_t j = 0; j < n; ++j) {
        const int s = static_cast<int16_t>(out[2 * j] | out[2 * j + 1] << 8);
        highest = std::max(highest, s);
        lowest = std::min(lowest, s);
    }
    // Clipping is symmetric, so nothing reaches −32768.
    EXPECT_EQ(highest, 32767);
    EXPECT_GE(lowest, -32767);
}

// --- a whole block through a render source, as the keyboard view makes it ---

std::vector<int16_t> RenderSamples(FakeNoteSource& source, uint32_t s0, uint32_t frames) {
    // Renders through the source in the default 2-byte frame, with the buffer pre-filled with
    // 0xAA.
    WaveFormat format;
    RingPosition at(format);
    at.Set(s0);
    std::vector<uint8_t> bytes(2 * frames, 0xAA);
    source.RenderBlock(at, bytes.data(), static_cast<uint32_t>(bytes.size()));
    std::vector<int16_t> samples(frames);
    std::memcpy(samples.data(), bytes.data(), bytes.size());
    return samples;
}

TEST(RenderBlockTest, SourceOffIsExactSilenceAndKeepsPendingChanges) {
    FakeNoteSource source;
    source.Press(60);
    source.Press(64);
    source.Release(64);  // pressed and released while the source is off
    source.synth = 0;
    const auto silent = RenderSamples(source, 0, 882);
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](int16_t s) { return s == 0; }));
    // While the source is off, pending changes stay in the maps for later.
    EXPECT_EQ(source.mapNoteOn, (CNoteMap{{60, 1}, {64, 0}}));
    EXPECT_EQ(source.mapVelocity, (CNoteMap{{60, 100}}));

    // Back on: the first pass plays 60 with its attack and 64 as a release.
    source.synth = 1;
    const auto back = RenderSamples(source, 882, 882);
    EXPECT_TRUE(source.mapNoteOn.empty());
    Tables t;
    std::vector<double> reference(882, 0.0);
    AddReference(reference, 882, 60, Expect::Attack, t);
    AddReference(reference, 882, 64, Expect::Release, t);
    for (uint32_t j = 0; j < 882; ++j)
        ASSERT_NEAR(back[j], static_cast<int16_t>(reference[j] * 32767.0), 1) << "frame " << j;
}

// 101 bytes are 50 frames and one stray byte, and the stray byte must also be written, as 0.
TEST(RenderBlockTest, FillsEveryByteEvenAnOddRemainder) {
    FakeNoteSource source;
    source.Press(60);
    WaveFormat format;
    RingPosition at(format);
    std::vector<uint8_t> bytes(101, 0xAA);
    source.RenderBlock(at, bytes.data(), 101);
    EXPECT_EQ(bytes[100], 0);
    EXPECT_TRUE(source.mapNoteOn.empty());
}

}  // namespace

}  // namespace synthesizer_test
