// Speed and latency of the embedded General MIDI synthesizer, rendered
// offline as its audio callback renders (periods of 256 frames, 5.8 ms).
//
//   BM_GmSendToSound/P  program P: a note-on is sent between two periods;
//                       frames = frames from the start of the next period to
//                       the first sample above -80 dB (the preset's own
//                       attack; FluidSynth starts the voice at that period's
//                       first frame). On a live stream add the wait for the
//                       next callback (0 to 256 frames) and the device's
//                       output latency.
//   BM_GmSendShort      cost of a note-on and its note-off on the sending
//                       thread (items = messages).
//   BM_GmRender/N       one period with N held organ notes (two voices each
//                       with TimGM6mb: 64 notes = 128 voices);
//                       x_realtime = 5.8 ms / time per period.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "midi/NoteEvent.h"
#include "midi/device/CFluidSynthOut.h"

namespace {

constexpr int kPeriod = int(CFluidSynthOut::kPeriodFrames);
const char* const kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

struct Gm {
    Gm()
        : device(CFluidSynthOut::AudioApi::Null, {kSoundFont}),
          left(kPeriod),
          right(kPeriod) {}
    // Index of the first frame above `threshold` in the next period, or -1.
    int RenderPeriod(float threshold = 0.0f) {
        device.RenderOffline(left.data(), right.data(), kPeriod);
        for (int i = 0; i < kPeriod; ++i)
            if (std::fabs(left[size_t(i)]) > threshold || std::fabs(right[size_t(i)]) > threshold)
                return i;
        return -1;
    }
    CFluidSynthOut device;
    std::vector<float> left, right;
};

void BM_GmSendToSound(benchmark::State& state) {
    Gm gm;
    if (!gm.device.HasInstruments()) {
        state.SkipWithError("TimGM6mb is not installed");
        return;
    }
    gm.device.SendShort(NoteEvent::ProgramChange(uint8_t(state.range(0))));
    double frames = 0;
    int runs = 0;
    for (auto _ : state) {
        gm.device.Reset();
        gm.RenderPeriod();
        gm.device.SendShort(NoteEvent::Make(0x90, 69, 100));
        // 1e-4 = -80 dB: the first sample a listener could hear.
        int at = -1;
        for (int period = 0; period < 40 && at < 0; ++period) {
            const int i = gm.RenderPeriod(1e-4f);
            if (i >= 0) at = period * kPeriod + i;
        }
        frames += at;
        ++runs;
    }
    state.counters["frames"] = frames / runs;
    state.counters["ms"] = frames / runs / 44.1;
}
BENCHMARK(BM_GmSendToSound)->Arg(0)->Arg(19)->Arg(73)->Arg(79)->Arg(80);

void BM_GmSendShort(benchmark::State& state) {
    Gm gm;
    int sent = 0;
    for (auto _ : state) {
        gm.device.SendShort(NoteEvent::Make(0x90, 69, 100));
        gm.device.SendShort(NoteEvent::Make(0x80, 69, 100));
        // The renderer takes the finished voices back, as the audio thread
        // does every period; not part of the send's cost.
        if (++sent % 16 == 0) {
            state.PauseTiming();
            gm.RenderPeriod();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_GmSendShort);

void BM_GmRender(benchmark::State& state) {
    Gm gm;
    gm.device.SendShort(NoteEvent::ProgramChange(19));  // church organ: sustains while held
    for (int k = 0; k < state.range(0); ++k)
        gm.device.SendShort(NoteEvent::Make(0x90, uint8_t(36 + k), 100));
    for (auto _ : state) benchmark::DoNotOptimize(gm.RenderPeriod());
    state.counters["x_realtime"] =
        benchmark::Counter(kPeriod / 44100.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GmRender)->Arg(1)->Arg(16)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
