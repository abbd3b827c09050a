// The echo canceller: a singer along with the built-in synthesizer through
// speakers. The microphone hears the voice and the program's note 80 ms late
// with a reflection; after the canceller the pitch tracker reads the voice
// as it reads it alone, and the grades match.
#include <gtest/gtest.h>

#include <QByteArray>
#include <array>
#include <atomic>
#include <random>

#include "common/PitchStatistics.h"
#include "common/SyntheticVoice.h"
#include "pitch/CPitchTracker.h"
#include "practice/CEchoCanceller.h"
#include "practice/CNoteGrader.h"
#include "sound/Synthesizer.h"

// Every malloc, calloc and realloc of this program is counted while a
// thread asks for it (operator new comes through malloc). Not under the
// sanitizers, which have their own allocator.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KANVOXER_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define KANVOXER_OWN_ALLOCATOR 1
#endif
#endif

namespace {
thread_local bool t_bCounting = false;
std::atomic<int> g_nAllocations{0};
}  // namespace

#ifndef KANVOXER_OWN_ALLOCATOR
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* malloc(size_t n) {
    if (t_bCounting) ++g_nAllocations;
    return __libc_malloc(n);
}
void* calloc(size_t count, size_t size) {
    if (t_bCounting) ++g_nAllocations;
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t n) {
    if (t_bCounting) ++g_nAllocations;
    return __libc_realloc(p, n);
}
}
#endif

namespace {

constexpr double kRate = 44100.0;
constexpr double kSeconds = 6.0;
constexpr double kDelayMs = 80.0;
constexpr double kOnset = 1.0;  // s: the note sounds alone before the singer comes in
// Judged from here: the canceller has had 2 s of the voice to learn the room.
constexpr double kFromSeconds = 3.0;

// The program's note as the built-in synthesizer renders it.
std::vector<float> Note(double hz, size_t frames) {
    std::array<double, kPartials> harmonic{};
    std::array<double, kFadeFrames> fade{};
    FillHarmonics(harmonic.data());
    FillFade(fade.data());
    std::vector<double> mix(frames, 0.0);
    MixVoice(0, mix.data(), uint32_t(frames), kRate, hz, harmonic.data(), kPartials, fade.data(), 0,
             +1);
    return std::vector<float>(mix.begin(), mix.end());
}

double Rms(const std::vector<float>& x, size_t from) {
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i) sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(x.size() - from));
}

// What the microphone hears of `far`: `delayMs` late, with a wall's
// reflection 7 ms later at half the level, at `gain`.
std::vector<float> Echo(const std::vector<float>& far, double delayMs, double gain) {
    const size_t d = size_t(delayMs * kRate / 1000.0), wall = size_t(0.007 * kRate);
    std::vector<float> echo(far.size(), 0.0f);
    for (size_t i = d; i < far.size(); ++i) {
        double v = far[i - d];
        if (i >= d + wall) v += 0.5 * far[i - d - wall];
        echo[i] = float(gain * v);
    }
    return echo;
}

// The tracker's frames over `input` from kFromSeconds, their times taken
// back by `lag` samples.
std::vector<PitchFrame> Track(const std::vector<float>& input, size_t lag) {
    CPitchTracker tracker(kRate);
    std::vector<PitchFrame> frames;
    for (size_t i = 0; i < input.size(); i += 256)
        tracker.Process(input.data() + i, std::min<size_t>(256, input.size() - i), frames);
    std::vector<PitchFrame> judged;
    for (PitchFrame f : frames) {
        f.time -= double(lag) / kRate;
        if (f.time >= kFromSeconds) judged.push_back(f);
    }
    return judged;
}

// The grade of the sung stretch against the program's note.
NoteGrade Grade(const std::vector<PitchFrame>& frames, double targetHz) {
    CNoteGrader grader;
    TargetNote target;
    target.frequency = targetHz;
    target.startMs = kFromSeconds * 1000.0;
    target.endMs = (kSeconds - 0.3) * 1000.0;
    grader.AddTarget(target);
    for (const PitchFrame& f : frames) grader.Add(f);
    grader.FinishAll();
    return grader.TakeGrades().front();
}

struct Scene {
    const char* name;
    double voiceHz;   // the voice's centre (it sings with vibrato)
    double noteHz;    // the program's note
    double targetHz;  // what the singer aims at
    double echoDb;    // of the note at the microphone, against the voice
    bool echoHurts;   // uncancelled, the note spoils the reading
};

void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

const Scene kScenes[] = {
    // Singing along 25 cents sharp: the reading shifts a little toward the
    // note, under a cent.
    {"SameNoteSungSharp", 220.0 * std::exp2(25.0 / 1200), 220.0, 220.0, -10.0, false},
    {"NoteAThirdAbove", 220.0, 277.18, 220.0, -10.0, true},
    // A fifth above a bass at -10 dB no longer moves the tracker much; the
    // canceller must still leave the reading as good as with headphones.
    {"BassUnderAFifth", 110.0, 164.81, 110.0, -10.0, false},
    // Louder than asked: uncancelled, a quarter of the frames read a twelfth
    // off.
    {"LoudNoteAThirdAbove", 220.0, 277.18, 220.0, -6.0, true},
};

class EchoScene : public testing::TestWithParam<Scene> {};

TEST_P(EchoScene, TheTrackerReadsTheVoice) {
    const Scene& s = GetParam();
    SyntheticVoice::Recipe recipe;
    recipe.sampleRate = kRate;
    recipe.seconds = kSeconds;
    recipe.pitch = [&](double) { return s.voiceHz; };
    recipe.vibratoHz = 5.5;
    recipe.vibratoCents = 40.0;
    recipe.jitterCents = 3.0;
    recipe.snrDb = 30.0;
    recipe.onset = kOnset;
    const SyntheticVoice::Voice voice = SyntheticVoice::Make(recipe);
    const size_t n = voice.samples.size();

    const std::vector<float> far = Note(s.noteHz, n);
    const size_t sung = size_t(kOnset * kRate);
    const std::vector<float> unit = Echo(far, kDelayMs, 1.0);
    const double gain =
        Rms(voice.samples, sung) / Rms(unit, sung) * std::pow(10.0, s.echoDb / 20.0);
    const std::vector<float> echo = Echo(far, kDelayMs, gain);
    std::vector<float> microphone(n);
    for (size_t i = 0; i < n; ++i) microphone[i] = voice.samples[i] + echo[i];

    CEchoCanceller canceller(kRate);
    canceller.SetDelayMs(kDelayMs + 2.0);  // as measured: a little long
    std::vector<float> cleaned(n);
    for (size_t i = 0; i < n; i += 256) {
        const size_t k = std::min<size_t>(256, n - i);
        canceller.Process(microphone.data() + i, far.data() + i, cleaned.data() + i, k);
    }

    const std::vector<PitchFrame> aloneFrames = Track(voice.samples, 0);
    const std::vector<PitchFrame> mixedFrames = Track(microphone, 0);
    const std::vector<PitchFrame> cleanFrames = Track(cleaned, canceller.LatencyFrames());
    const PitchStatistics alone = Evaluate(aloneFrames, voice);
    const PitchStatistics mixed = Evaluate(mixedFrames, voice);
    const PitchStatistics clean = Evaluate(cleanFrames, voice);
    const NoteGrade aloneGrade = Grade(aloneFrames, s.targetHz);
    const NoteGrade mixedGrade = Grade(mixedFrames, s.targetHz);
    const NoteGrade cleanGrade = Grade(cleanFrames, s.targetHz);
    const std::string told =
        "\n alone: " + alone.Describe() + ", graded " + std::to_string(aloneGrade.meanCents) +
        " c\n mixed: " + mixed.Describe() + ", graded " + std::to_string(mixedGrade.meanCents) +
        " c\n clean: " + clean.Describe() + ", graded " + std::to_string(cleanGrade.meanCents) +
        " c";
    RecordProperty("told", told);

    EXPECT_EQ(clean.octaveErrors, 0u) << told;
    EXPECT_GE(clean.VoicedShare(), 0.98) << told;
    EXPECT_LE(clean.medianCents, alone.medianCents + 0.5) << told;
    EXPECT_LE(clean.p95Cents, alone.p95Cents + 2.5) << told;
    // The grade within a cent of the singer's with headphones.
    EXPECT_NEAR(cleanGrade.meanCents, aloneGrade.meanCents, 1.0) << told;
    // And the canceller is what made it so.
    if (s.echoHurts) {
        EXPECT_GT(mixed.p95Cents, 2.0 * clean.p95Cents) << told;
    }
}

INSTANTIATE_TEST_SUITE_P(EchoCanceller, EchoScene, testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing allocates once the canceller is built: Process in blocks of any
// size, a new delay and a reset.
TEST(EchoCanceller, NeverAllocatesAfterConstruction) {
#ifdef KANVOXER_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator is not counted";
#else
    CEchoCanceller canceller(48000.0);
    std::mt19937 rng(5);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    std::vector<float> near(48000), far(48000), out(48000);
    for (size_t i = 0; i < near.size(); ++i) {
        far[i] = noise(rng);
        near[i] = noise(rng) + (i >= 4800 ? 0.3f * far[i - 4800] : 0.0f);
    }
    const size_t blocks[] = {1, 7, 64, 256, 511, 512, 513, 1024, 4096};

    g_nAllocations = 0;
    t_bCounting = true;
    QByteArray proof(100, 'x');  // the counter counts
    t_bCounting = false;
    ASSERT_GE(g_nAllocations.load(), 1);

    g_nAllocations = 0;
    t_bCounting = true;
    size_t at = 0;
    for (int round = 0; at < near.size(); ++round) {
        const size_t k = std::min(blocks[round % 9], near.size() - at);
        canceller.Process(near.data() + at, far.data() + at, out.data() + at, k);
        at += k;
        if (round == 20) canceller.SetDelayMs(100.0);
    }
    canceller.Reset();
    canceller.Process(near.data(), far.data(), near.data(), 2048);  // in place
    t_bCounting = false;
    EXPECT_EQ(g_nAllocations.load(), 0);
#endif
}

// With nothing to cancel, the input comes out as it went in (but for the
// canceller's filter of the lowest hum) one frame late.
TEST(EchoCanceller, PassesTheVoiceOneFrameLate) {
    EXPECT_EQ(CEchoCanceller(44100.0).LatencyFrames(), 512u);
    EXPECT_EQ(CEchoCanceller(96000.0).LatencyFrames(), 1024u);
    CEchoCanceller canceller(48000.0);
    EXPECT_EQ(canceller.LatencyFrames(), 512u);
    std::mt19937 rng(9);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    std::vector<float> voice(48000), silence(48000, 0.0f), out(48000);
    for (float& v : voice) v = noise(rng);
    canceller.Process(voice.data(), silence.data(), out.data(), voice.size());
    size_t best = 0;
    double bestSum = 0.0;
    for (size_t lag = 400; lag < 600; ++lag) {
        double sum = 0.0;
        for (size_t i = 24000; i < out.size(); ++i) sum += double(out[i]) * voice[i - lag];
        if (sum > bestSum) {
            bestSum = sum;
            best = lag;
        }
    }
    EXPECT_EQ(best, 512u);
    double in = 0.0, left = 0.0;
    for (size_t i = 24000; i < out.size(); ++i) {
        in += double(voice[i - 512]) * voice[i - 512];
        left += (double(out[i]) - voice[i - 512]) * (double(out[i]) - voice[i - 512]);
    }
    EXPECT_LT(left / in, 0.02);  // what changed is 17 dB or more under the voice
}

}  // namespace
