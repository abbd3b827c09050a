// Speed of the built-in synthesizer and key-to-sound latency of the stream.
//
//   BM_RenderBlock/N      one 20 ms block (882 frames) with N held notes, mixed
//                         and converted as the render thread does it;
//                         x_realtime = 20 ms / time per block
//   BM_ScalarReference/N  the same mix with one scalar sine per frame and the
//                         phase advanced by addition, for comparison
//   BM_KeyToSound/L       the stepped device and the engine's render step run
//                         on a simulated clock with a lead of L ms; a key is
//                         pressed at every millisecond of a step in turn;
//                         latency = frames from the press to the first
//                         sounding frame the device plays.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <vector>

#include "sound/CAudioEngine.h"
#include "sound/CSteppedWaveOutDevice.h"
#include "sound/CPeriodRenderer.h"
#include "sound/RenderSource.h"
#include "sound/Synthesizer.h"
#include "tuning/PitchRule.h"

namespace {

struct Voice {
    Voice() {
        FillHarmonics(harmonic.data());
        FillFade(fade.data());
    }
    void HoldNotes(int count) {
        for (int k = 0; k < count; ++k)
            mapVelocity[(36 + k) % 128] = 100;  // 128 notes: every MIDI key
    }
    std::mutex noteLock;
    CNoteMap mapVelocity, mapNoteOn;
    std::array<double, kPartials> harmonic{};
    std::array<double, kFadeFrames> fade{};
    std::array<double, 12> cents{};
    double baseFrequency = 440.0;
    int shift = 0;
};

void BM_RenderBlock(benchmark::State& state) {
    Voice v;
    v.HoldNotes(static_cast<int>(state.range(0)));
    const WaveFormat format;
    std::vector<uint8_t> out(1764);
    uint32_t s0 = 0;
    for (auto _ : state) {
        RenderBlockInto(s0, out.data(), 1764, format, true, v.noteLock, v.mapVelocity, v.mapNoteOn,
                        v.harmonic.data(), kPartials, v.fade.data(), v.baseFrequency,
                        v.cents.data(), v.shift);
        benchmark::DoNotOptimize(out.data());
        s0 += 882;
    }
    state.counters["x_realtime"] =
        benchmark::Counter(0.020, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RenderBlock)->Arg(1)->Arg(8)->Arg(32)->Arg(128);

// The adaptive lead's renderer: one JACK period of 256 frames (5.8 ms) with
// N held notes, as the audio callback renders it.
void BM_PeriodRender(benchmark::State& state) {
    CPeriodRenderer renderer;
    NoteSnapshot notes;
    for (int k = 0; k < state.range(0); ++k) notes.mapVelocity[(36 + k) % 128] = 100;
    renderer.Apply(notes);
    const WaveFormat format;
    std::vector<uint8_t> out(512);
    uint32_t s0 = 0;
    for (auto _ : state) {
        renderer.Render(s0, out.data(), 512, format);
        benchmark::DoNotOptimize(out.data());
        s0 += 256;
    }
    state.counters["x_realtime"] =
        benchmark::Counter(256.0 / 44100.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PeriodRender)->Arg(1)->Arg(8)->Arg(32)->Arg(128);

void BM_ScalarReference(benchmark::State& state) {
    Voice v;
    v.HoldNotes(static_cast<int>(state.range(0)));
    std::vector<double> mix(882);
    uint32_t s0 = 0;
    const double r = 44100.0;
    for (auto _ : state) {
        std::fill(mix.begin(), mix.end(), 0.0);
        for (const auto& [note, velocity] : v.mapVelocity) {
            const double f = NoteFrequency(note, v.baseFrequency, v.cents.data(), v.shift);
            for (int i = 0; i < kPartials; ++i) {
                const double h = v.harmonic[i];
                double phi = 2.0 * std::numbers::pi * std::fmod(s0 * h * (1.0 / r) * f, 1.0);
                const double delta = (1.0 / r) * h * 2.0 * std::numbers::pi * f;
                const double g = PartialGain(f, i);
                for (uint32_t j = 0; j < 882; ++j) {
                    mix[j] += std::sin(phi) * g;
                    phi += delta;
                }
            }
        }
        benchmark::DoNotOptimize(mix.data());
        s0 += 882;
    }
    state.counters["x_realtime"] =
        benchmark::Counter(0.020, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ScalarReference)->Arg(1)->Arg(32)->Arg(128);

class VoiceSource : public IRenderSource {
public:
    void RenderBlock(const RingPosition& start, uint8_t* out, uint32_t bytes) override {
        RenderBlockInto(start.Frames(), out, bytes, start.Format(), true, voice.noteLock,
                        voice.mapVelocity, voice.mapNoteOn, voice.harmonic.data(), kPartials,
                        voice.fade.data(), voice.baseFrequency, voice.cents.data(), voice.shift);
    }
    bool TakeNotes(NoteSnapshot* snapshot, bool wait) override {
        std::unique_lock<std::mutex> guard(voice.noteLock, std::defer_lock);
        if (wait)
            guard.lock();
        else if (!guard.try_lock())
            return false;
        snapshot->mapVelocity = voice.mapVelocity;
        snapshot->mapNoteOn = voice.mapNoteOn;
        voice.mapNoteOn.clear();
        snapshot->cents = voice.cents;
        snapshot->baseFrequency = voice.baseFrequency;
        snapshot->shift = voice.shift;
        snapshot->synthOn = true;
        return true;
    }
    Voice voice;
};

class EngineNotify : public IWaveNotify {
public:
    void PostWaveOutDone(WaveHeader* header) override { engine->OnWaveDone(header); }
    CAudioEngine* engine = nullptr;
};

void BM_KeyToSound(benchmark::State& state) {
    const auto leadMs = static_cast<uint32_t>(state.range(0));
    double sumMs = 0.0, minMs = 1e9, maxMs = 0.0;
    int runs = 0;
    for (auto _ : state) {
        VoiceSource source;
        EngineNotify notify;
        auto owned = std::make_unique<CSteppedWaveOutDevice>();
        CSteppedWaveOutDevice* device = owned.get();
        CAudioEngine engine(std::move(owned), &source, &notify);
        notify.engine = &engine;
        engine.StartAudio(leadMs, CAudioEngine::RenderDriver::Manual);
        const uint32_t stepFrames =
            engine.Format().FramesForMilliseconds(engine.StepMilliseconds());
        const uint32_t offsetMs = runs % engine.StepMilliseconds();
        const uint32_t offsetFrames = engine.Format().FramesForMilliseconds(offsetMs);

        // Half a second of steady running, then the press `offsetMs` into a step.
        engine.RenderStep();
        for (uint32_t t = 0; t < 22050; t += stepFrames) {
            device->Advance(stepFrames);
            engine.RenderStep();
        }
        device->Advance(offsetFrames);
        const uint32_t pressedAt = device->PlayedFrames();
        {
            std::lock_guard<std::mutex> guard(source.voice.noteLock);
            source.voice.mapVelocity[69] = 100;
            source.voice.mapNoteOn[69] = 1;
        }
        device->SetCapture(true);
        device->Advance(stepFrames - offsetFrames);
        uint32_t heardAt = 0;
        for (int step = 0; step < 200 && !heardAt; ++step) {
            engine.RenderStep();
            device->Advance(stepFrames);
            const auto played = device->TakeCaptured();
            const uint32_t base = device->PlayedFrames() - static_cast<uint32_t>(played.size());
            for (size_t k = 0; k < played.size(); ++k)
                if (played[k] != 0) {
                    heardAt = base + static_cast<uint32_t>(k);
                    break;
                }
        }
        engine.StopAudio();
        const double ms = (heardAt - pressedAt) / 44.1;
        sumMs += ms;
        minMs = std::min(minMs, ms);
        maxMs = std::max(maxMs, ms);
        ++runs;
    }
    state.counters["latency_ms_mean"] = sumMs / runs;
    state.counters["latency_ms_min"] = minMs;
    state.counters["latency_ms_max"] = maxMs;
}
// One iteration per millisecond of a step: 20 for the default lead, 10 for 20 ms.
BENCHMARK(BM_KeyToSound)->Arg(200)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyToSound)->Arg(20)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
