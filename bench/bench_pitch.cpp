// The pitch meter's figures: accuracy, sound-to-display latency and CPU.
//
//   BM_Accuracy/<voice>   the tracker on a generated voice (as in the unit
//                         tests): median and 95th percentile of |error| in
//                         cents against the true pitch at the centre of the
//                         analysed stretch, octave errors and voiced share
//   BM_StepLatency/<step> a sung note steps to another; the sound arrives in
//                         capture blocks of 256 frames (5.8 ms) at 24
//                         positions against the step; latency = from the
//                         step to the end of the block whose processing
//                         gives the first frame within 5 cents of the new
//                         note, plus the time that processing took
//   BM_Tracker/<rate>     CPU of the tracker alone over 60 s of singing,
//                         as a share of one core
//   BM_TrackerSung        the same over the nine sung voices of
//                         tests/common/SungVoices.h (jitter, breath through
//                         the formants 25 dB down: about 66 s), where the
//                         tracker takes its longer windows
//   BM_MeterAndPainting   CPU of the whole meter over 60 s of singing: the
//                         tracker thread behind the capture ring, and the
//                         window fetching readings 60 times a second and
//                         painting what changed (the needle at 60, the trace
//                         at 30 frames a second) on the offscreen platform
#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <chrono>
#include <cmath>
#include <map>
#include <thread>

#include "common/PitchStatistics.h"
#include "common/SungVoices.h"
#include "common/SyntheticVoice.h"
#include "pitch/CPitchTracker.h"
#include "pitch/CPushAudioCapture.h"
#include "pitch/CTargetSource.h"
#include "pitch/ui/CPitchMeterWindow.h"
#include "pitch/ui/CPitchNeedle.h"
#include "pitch/ui/CPitchTrace.h"

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    size_t paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

double CpuSeconds(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

// --- accuracy -------------------------------------------------------------------

struct VoiceRow {
    const char* name;
    double f0, f1;
    bool missingFundamental;
    const std::vector<SyntheticVoice::Formant>* vowel;
    double rate;
};

const VoiceRow kVoices[] = {
    {"bass_80_a", 80, 0, false, &SyntheticVoice::kVowelA, 44100},
    {"bass_80_i", 80, 0, false, &SyntheticVoice::kVowelI, 44100},
    {"baritone_110_i", 110, 0, false, &SyntheticVoice::kVowelI, 44100},
    {"tenor_220_a", 220, 0, false, &SyntheticVoice::kVowelA, 44100},
    {"alto_392_i", 392, 0, false, &SyntheticVoice::kVowelI, 44100},
    {"soprano_660_u", 660, 0, false, &SyntheticVoice::kVowelU, 44100},
    {"soprano_1000_i", 1000, 0, false, &SyntheticVoice::kVowelI, 44100},
    {"no_f0_100_a", 100, 0, true, &SyntheticVoice::kVowelA, 44100},
    {"no_f0_150_u", 150, 0, true, &SyntheticVoice::kVowelU, 44100},
    {"no_f0_440_u", 440, 0, true, &SyntheticVoice::kVowelU, 44100},
    {"glide_80_1000_a", 80, 1000, false, &SyntheticVoice::kVowelA, 44100},
    {"glide_1000_80_i_48k", 1000, 80, false, &SyntheticVoice::kVowelI, 48000},
};

void BM_Accuracy(benchmark::State& state) {
    const VoiceRow& row = kVoices[state.range(0)];
    SyntheticVoice::Recipe s;
    s.sampleRate = row.rate;
    s.seconds = row.f1 > 0 ? 4.0 : 2.0;
    const double f0 = row.f0, f1 = row.f1, len = s.seconds;
    s.pitch = [=](double t) { return f1 > 0 ? f0 * std::pow(f1 / f0, t / len) : f0; };
    s.vibratoHz = 5.6;
    s.vibratoCents = 50.0;
    s.jitterCents = 3.0;
    s.shimmer = 0.1;
    s.snrDb = 20.0;
    s.missingFundamental = row.missingFundamental;
    s.formants = *row.vowel;
    s.onset = 0.1;
    s.offset = s.seconds - 0.1;
    s.seed = uint32_t(row.f0 * 7 + row.f1);
    const SyntheticVoice::Voice voice = SyntheticVoice::Make(s);
    PitchStatistics stats;
    for (auto _ : state) {
        CPitchTracker tracker(voice.sampleRate);
        std::vector<PitchFrame> frames;
        frames.reserve(2000);
        for (size_t i = 0; i < voice.samples.size(); i += 256)
            tracker.Process(voice.samples.data() + i,
                            std::min<size_t>(256, voice.samples.size() - i), frames);
        stats = Evaluate(frames, voice);
    }
    state.SetLabel(row.name);
    state.counters["median_c"] = stats.medianCents;
    state.counters["p95_c"] = stats.p95Cents;
    state.counters["octave_%"] = 100.0 * stats.OctaveShare();
    state.counters["voiced_%"] = 100.0 * stats.VoicedShare();
    state.counters["false_voiced"] = double(stats.falseVoiced);
}
BENCHMARK(BM_Accuracy)
    ->DenseRange(0, std::size(kVoices) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// --- latency --------------------------------------------------------------------

struct StepRow {
    const char* name;
    double from, to;
};

const StepRow kSteps[] = {
    {"semitone_up_110", 110.0, 116.54},  {"semitone_down_116", 116.54, 110.0},
    {"fifth_up_110", 110.0, 164.81},     {"octave_down_220", 220.0, 110.0},
    {"tone_up_220", 220.0, 246.94},      {"fourth_up_262", 261.63, 349.23},
    {"tone_down_440", 440.0, 392.0},     {"sixth_down_880", 880.0, 523.25},
    {"semitone_up_660", 659.26, 698.46},
};

void BM_StepLatency(benchmark::State& state) {
    const StepRow& row = kSteps[state.range(0)];
    double sum = 0.0, worst = 0.0;
    int n = 0, missed = 0;
    double processing = 0.0;
    size_t blocks = 0;
    for (auto _ : state) {
        for (int k = 0; k < 24; ++k) {
            SyntheticVoice::Recipe s;
            const double at = 0.5 + k * 0.00025;  // 24 positions over a 6 ms block
            const double from = row.from, to = row.to;
            s.seconds = 0.9;
            s.pitch = [=](double t) { return t < at ? from : to; };
            s.snrDb = 30.0;
            s.seed = uint32_t(k + 1);
            const SyntheticVoice::Voice v = SyntheticVoice::Make(s);
            CPitchTracker tracker(v.sampleRate);
            std::vector<PitchFrame> frames;
            frames.reserve(64);
            const size_t step = size_t(at * v.sampleRate);
            double latency = -1.0;
            for (size_t i = 0; i < v.samples.size() && latency < 0.0; i += 256) {
                const size_t count = std::min<size_t>(256, v.samples.size() - i);
                frames.clear();
                const double c0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
                tracker.Process(v.samples.data() + i, count, frames);
                const double took = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - c0;
                processing += took;
                ++blocks;
                if (i + count <= step) continue;
                for (const PitchFrame& f : frames)
                    if (f.voiced && std::abs(1200.0 * std::log2(f.frequency / to)) <= 5.0) {
                        latency = double(i + count - step) / v.sampleRate + took;
                        break;
                    }
            }
            if (latency < 0.0) {
                ++missed;
                continue;
            }
            sum += latency;
            worst = std::max(worst, latency);
            ++n;
        }
    }
    state.SetLabel(row.name);
    state.counters["mean_ms"] = n ? 1000.0 * sum / n : -1.0;
    state.counters["max_ms"] = 1000.0 * worst;
    state.counters["missed"] = missed;
    state.counters["block_cpu_us"] = blocks ? 1e6 * processing / double(blocks) : 0.0;
}
BENCHMARK(BM_StepLatency)
    ->DenseRange(0, std::size(kSteps) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// --- CPU ------------------------------------------------------------------------

// A minute of singing: a scale up and down an octave, a second a note, with
// vibrato and breath noise; a breath between notes.
const SyntheticVoice::Voice& Minute(double rate) {
    static std::map<double, SyntheticVoice::Voice> made;
    auto it = made.find(rate);
    if (it != made.end()) return it->second;
    SyntheticVoice::Recipe s;
    s.sampleRate = rate;
    s.seconds = 60.0;
    s.pitch = [](double t) {
        static const int steps[] = {0, 2, 4, 5, 7, 9, 11, 12, 11, 9, 7, 5, 4, 2};
        return 196.0 * std::exp2(steps[int(t) % 14] / 12.0);
    };
    s.vibratoHz = 5.5;
    s.vibratoCents = 40.0;
    s.jitterCents = 3.0;
    s.snrDb = 20.0;
    return made.emplace(rate, SyntheticVoice::Make(s)).first->second;
}

void BM_Tracker(benchmark::State& state) {
    const double rate = double(state.range(0));
    const SyntheticVoice::Voice& voice = Minute(rate);
    double cpu = 0.0;
    for (auto _ : state) {
        CPitchTracker tracker(rate);
        std::vector<PitchFrame> frames;
        frames.reserve(64);
        const double c0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (size_t i = 0; i + 256 <= voice.samples.size(); i += 256) {
            frames.clear();
            tracker.Process(voice.samples.data() + i, 256, frames);
        }
        cpu += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - c0;
    }
    state.counters["core_%"] = 100.0 * cpu / double(state.iterations()) / 60.0;
}
BENCHMARK(BM_Tracker)->Arg(44100)->Arg(48000)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_TrackerSung(benchmark::State& state) {
    static std::vector<float> sound;
    if (sound.empty()) {
        uint32_t seed = 1;
        for (const SungVoices::Singer& g : SungVoices::kNine) {
            const SyntheticVoice::Voice v =
                SyntheticVoice::Make(SungVoices::RecipeFor(g, 25.0, seed++));
            sound.insert(sound.end(), v.samples.begin(), v.samples.end());
        }
    }
    double cpu = 0.0;
    for (auto _ : state) {
        CPitchTracker tracker(44100.0);
        std::vector<PitchFrame> frames;
        frames.reserve(64);
        const double c0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (size_t i = 0; i + 256 <= sound.size(); i += 256) {
            frames.clear();
            tracker.Process(sound.data() + i, 256, frames);
        }
        cpu += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - c0;
    }
    const double seconds = double(sound.size()) / 44100.0;
    state.counters["core_%"] = 100.0 * cpu / double(state.iterations()) / seconds;
}
BENCHMARK(BM_TrackerSung)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_MeterAndPainting(benchmark::State& state) {
    const SyntheticVoice::Voice& voice = Minute(44100.0);
    double cpu = 0.0;
    size_t paints = 0;
    for (auto _ : state) {
        auto targets = std::make_shared<CTargetSource>();
        targets->Mark(55, 1);  // G3 held: the target lines show
        CPushAudioCapture* device = nullptr;
        CPitchMeterWindow window(targets, [&](const PitchMeterSettings&) {
            auto d = std::make_unique<CPushAudioCapture>();
            device = d.get();
            return d;
        });
        window.resize(620, 480);
        window.show();
        QCoreApplication::processEvents();
        PaintCounter needlePaints, tracePaints;
        window.Needle()->installEventFilter(&needlePaints);
        window.Trace()->installEventFilter(&tracePaints);
        const double c0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        // 60 s of sound in 256-frame blocks; every 16 ms of it the window
        // fetches and paints, as its timer would.
        const size_t perPaint = size_t(0.016 * 44100.0);
        size_t nextPaint = perPaint;
        for (size_t i = 0; i + 256 <= voice.samples.size(); i += 256) {
            device->Push(std::vector<float>(voice.samples.begin() + std::ptrdiff_t(i),
                                            voice.samples.begin() + std::ptrdiff_t(i + 256)));
            if (i >= nextPaint) {
                nextPaint += perPaint;
                // The tracker thread keeps pace, as it does with real time.
                while (window.Meter().ProcessedSamples() + 4096 < i) std::this_thread::yield();
                window.Poll();
                // Painted at once into the backing store, as often as the
                // window asks in real time (the platform would spread the
                // requests over the 16 ms this loop does not wait): the needle
                // at every poll, the trace at every second.
                window.Needle()->repaint();
                if (paints % 2 == 1) window.Trace()->repaint();
                ++paints;
            }
        }
        cpu += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - c0;
        window.close();
        state.counters["needle_paints"] = double(needlePaints.paints);
        state.counters["trace_paints"] = double(tracePaints.paints);
    }
    state.counters["core_%"] = 100.0 * cpu / double(state.iterations()) / 60.0;
    state.counters["polls"] = double(paints) / double(state.iterations());
}
BENCHMARK(BM_MeterAndPainting)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
