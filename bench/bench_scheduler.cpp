// Timing of phrase playback and of MIDI In, on the steady clock.
//
//   BM_GridLateness/R    R overlapping runs, each an event every 10 ms for
//                        3 s, on the phrase scheduler; lateness = the clock
//                        at the send minus the event's grid time (never
//                        negative). drift_us = mean lateness of the last
//                        tenth of the events minus that of the first tenth:
//                        about 0 when nothing accumulates.
//   BM_MidiInToDispatch  a word every 0.5 ms for 2 s posted as the MIDI
//                        input callback posts it; latency = the clock when
//                        the dispatch thread hands it on minus its arrival.
// Figures in microseconds: median, p99, max.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "memory/CPhraseScheduler.h"
#include "base/CSteadyClock.h"
#include "performance/CMidiInDispatcher.h"

namespace {

class NullTarget : public CPhraseScheduler::ITarget {
public:
    void Perform(uint64_t, uint64_t, const CPhraseScheduler::Event&, const uint8_t*) override {}
};

void Report(benchmark::State& state, std::vector<int64_t> us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = double(us[us.size() / 2]);
    state.counters["p99_us"] = double(us[us.size() * 99 / 100]);
    state.counters["max_us"] = double(us.back());
    state.counters["count"] = double(us.size());
}

void BM_GridLateness(benchmark::State& state) {
    const int runs = int(state.range(0));
    constexpr int kEvents = 300;  // every 10 ms: 3 s
    for (auto _ : state) {
        CSteadyClock clock;
        NullTarget target;
        std::mutex lock;
        std::vector<std::vector<int64_t>> lateness(size_t(runs) + 1);
        CPhraseScheduler scheduler;
        scheduler.Start(&clock, [&](const CPhraseScheduler::SendRecord& r) {
            std::lock_guard<std::mutex> guard(lock);
            lateness[size_t(r.nRunId) % lateness.size()].push_back(r.nSentMicros - r.nDueMicros);
        });
        for (int r = 0; r < runs; ++r) {
            CPhraseScheduler::RunRequest request;
            request.pTarget = &target;
            for (int i = 0; i < kEvents; ++i) {
                CPhraseScheduler::Event e;
                e.nOffsetMicros = int64_t(i) * 10'000;
                e.word = 0x00640090;
                request.events.push_back(e);
            }
            scheduler.StartRun(std::move(request));
        }
        scheduler.WaitForNoRuns(std::chrono::seconds(60));
        scheduler.Shutdown();
        std::vector<int64_t> all;
        double first = 0, last = 0;
        int n = 0;
        for (const auto& run : lateness) {
            if (run.size() < 10) continue;
            const size_t tenth = run.size() / 10;
            for (size_t i = 0; i < tenth; ++i) {
                first += double(run[i]);
                last += double(run[run.size() - 1 - i]);
            }
            n += int(tenth);
            all.insert(all.end(), run.begin(), run.end());
        }
        Report(state, all);
        state.counters["drift_us"] = n ? (last - first) / n : 0.0;
    }
}
BENCHMARK(BM_GridLateness)->Arg(1)->Arg(16)->Arg(64)->Iterations(1)->Unit(benchmark::kSecond);

void BM_MidiInToDispatch(benchmark::State& state) {
    constexpr int kWords = 4000;
    for (auto _ : state) {
        CSteadyClock clock;
        std::vector<int64_t> latency;
        latency.reserve(kWords);
        CMidiInDispatcher dispatcher;
        dispatcher.Start(
            [&](uint32_t, int64_t arrival) { latency.push_back(clock.NowMicros() - arrival); });
        // The input callback's thread: a word every 0.5 ms.
        std::thread input([&] {
            const auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < kWords; ++i) {
                std::this_thread::sleep_until(t0 + std::chrono::microseconds(500 * i));
                dispatcher.Post(0x00643C90, clock.NowMicros());
            }
        });
        input.join();
        dispatcher.WaitUntilDispatched(std::chrono::seconds(10));
        dispatcher.Stop();
        Report(state, latency);
    }
}
BENCHMARK(BM_MidiInToDispatch)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
