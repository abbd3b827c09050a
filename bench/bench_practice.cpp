// What graded practice adds to the pitch meter's own cost, as a share of one
// core (the goal: grading and echo cancellation together within 2 %):
//
//   BM_EchoCanceller/<rate>  the canceller over 60 s of a voice singing along
//                            with the program's note through speakers, in
//                            the capture's blocks of 256 frames
//   BM_Grader                the grader over the 24000 readings of 60 s and
//                            a warm-up's notes (four a second, 250 ms each),
//                            fed reading by reading as the window fetches them
//   BM_DelayFind             one delay measurement's correlation (48 kHz,
//                            1.4 s recorded); ms, not a share: it runs once
//                            per try, off the audio threads
#include <benchmark/benchmark.h>
#include <time.h>

#include <cmath>
#include <map>
#include <random>

#include "common/SyntheticVoice.h"
#include "practice/CEchoCanceller.h"
#include "practice/CNoteGrader.h"
#include "practice/DelayProbe.h"

namespace {

double CpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

constexpr double kSeconds = 60.0;

// A minute of a voice (A3 with vibrato) and of the program's note (A3's
// four partials) reaching it 80 ms late, 10 dB down.
struct Scene {
    std::vector<float> microphone, far;
};

const Scene& Minute(double rate) {
    static std::map<double, Scene> scenes;
    Scene& s = scenes[rate];
    if (!s.microphone.empty()) return s;
    SyntheticVoice::Recipe r;
    r.sampleRate = rate;
    r.seconds = 5.0;  // repeated: the canceller's cost does not depend on the music
    r.vibratoHz = 5.5;
    r.vibratoCents = 40.0;
    const SyntheticVoice::Voice v = SyntheticVoice::Make(r);
    const size_t n = size_t(kSeconds * rate), delay = size_t(0.08 * rate);
    s.microphone.resize(n);
    s.far.resize(n);
    for (size_t i = 0; i < n; ++i) {
        double note = 0.0;
        for (int h = 1; h <= 4; ++h)
            note += std::pow(10.0, -(h + 1.5) / 2.0) *
                    std::sin(2 * M_PI * 220.0 * h * double(i) / rate);
        s.far[i] = float(note);
    }
    for (size_t i = 0; i < n; ++i)
        s.microphone[i] =
            v.samples[i % v.samples.size()] + (i >= delay ? 0.3f * s.far[i - delay] : 0.0f);
    return s;
}

void BM_EchoCanceller(benchmark::State& state) {
    const double rate = double(state.range(0));
    const Scene& s = Minute(rate);
    std::vector<float> out(256);
    double cpu = 0.0;
    for (auto _ : state) {
        CEchoCanceller canceller(rate);
        canceller.SetDelayMs(80.0);
        const double c0 = CpuSeconds();
        for (size_t i = 0; i + 256 <= s.microphone.size(); i += 256)
            canceller.Process(s.microphone.data() + i, s.far.data() + i, out.data(), 256);
        cpu += CpuSeconds() - c0;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["core_%"] = 100.0 * cpu / double(state.iterations()) / kSeconds;
}
BENCHMARK(BM_EchoCanceller)->Arg(44100)->Arg(48000)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Grader(benchmark::State& state) {
    // The readings of a minute: the voice on each note, 4 cents sharp with a
    // vibrato, a breath (unvoiced) between notes.
    std::vector<PitchReading> readings;
    std::vector<TargetNote> targets;
    for (int k = 0; k < int(kSeconds * 4); ++k) {
        TargetNote t;
        t.note = 57 + k % 8;
        t.frequency = 440.0 * std::exp2((t.note - 69) / 12.0);
        t.startMs = 250.0 * k;
        t.endMs = t.startMs + 250.0;
        t.noteIndex = k % 8 + 1;
        targets.push_back(t);
    }
    for (int i = 0; i < int(kSeconds * 400); ++i) {
        PitchReading r;
        r.timeMs = 2.5 * i;
        const TargetNote& t = targets[size_t(std::min<int>(i / 100, int(targets.size()) - 1))];
        const bool breath = std::fmod(r.timeMs, 250.0) >= 230.0;
        r.frequency =
            breath ? 0.0
                   : t.frequency *
                         std::exp2((4.0 + 40.0 * std::sin(2 * M_PI * 5.5 * r.timeMs / 1000.0)) /
                                   1200.0);
        readings.push_back(r);
    }
    double cpu = 0.0;
    size_t graded = 0;
    for (auto _ : state) {
        const double c0 = CpuSeconds();
        CNoteGrader grader;
        for (const TargetNote& t : targets) grader.AddTarget(t);
        // The window fetches the readings 60 times a second.
        for (size_t i = 0; i < readings.size(); ++i) {
            grader.Add(readings[i]);
            if (i % 7 == 6) graded += grader.TakeGrades().size();
        }
        grader.FinishAll();
        graded += grader.TakeGrades().size();
        cpu += CpuSeconds() - c0;
    }
    state.counters["core_%"] = 100.0 * cpu / double(state.iterations()) / kSeconds;
    state.counters["notes"] = double(graded) / double(state.iterations());
}
BENCHMARK(BM_Grader)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_DelayFind(benchmark::State& state) {
    const double rate = 48000.0;
    const std::vector<float> probe = DelayProbe::Signal(rate);
    std::vector<float> input(DelayProbe::CaptureFrames(rate), 0.0f);
    std::mt19937 rng(1);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    for (float& x : input) x = noise(rng);
    for (size_t i = 0; i < probe.size(); ++i) input[7200 + i] += 0.1f * probe[i];
    double found = 0.0;
    for (auto _ : state) found = DelayProbe::Find(input.data(), input.size(), rate).delayMs;
    state.counters["delay_ms"] = found;
}
BENCHMARK(BM_DelayFind)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
