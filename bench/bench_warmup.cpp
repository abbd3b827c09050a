// Timing of warm-ups on the steady clock, on MIDI Out (a device that takes
// every message at once, so only the program is measured).
//
//   BM_WarmUpGrid        one long warm-up: an exercise of a note every 50 ms
//                        over 2 s, from C2 up to C7 and back, twice on each
//                        note, at 100 %, with its GS tuning per step. For each
//                        message handed to MIDI Out: lateness = the clock at
//                        the send call minus its grid time (never negative).
//                        drift_us = median lateness of the last tenth of
//                        the messages minus that of the first tenth: about 0
//                        when nothing accumulates. It runs 20 s, or as many
//                        minutes as --warmup_minutes=N gives (10 for the
//                        figure the program is held to).
//   BM_SpaceToFirstEvent from the Space key event in the warm-up window to
//                        the first message sent (the tuning of step 1).
//   BM_SpaceToLastNoteOff from the Space key event in the view, 300 ms into
//                        a run (its cue note sounding), to the last
//                        note-off sent, which is when the stop returns.
// Figures in microseconds: median, p99, max.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "memory/ui/CWarmUpDialog.h"
#include "midi/CLoopbackMidiDevices.h"
#include "base/CSteadyClock.h"
#include "midi/NoteEvent.h"
#include "tuning/ScaleTuning.h"
#include "keyboard/ui/KeyboardView.h"

namespace {

using namespace std::chrono;
using Kind = CPhraseScheduler::Event::Kind;

double g_minutes = 20.0 / 60.0;

void Report(benchmark::State& state, std::vector<int64_t> us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = double(us[us.size() / 2]);
    state.counters["p99_us"] = double(us[us.size() * 99 / 100]);
    state.counters["max_us"] = double(us.back());
    state.counters["count"] = double(us.size());
}

// Runs the UI thread's queue for `d` (the SysEx completions, the step
// notices).
void Pump(steady_clock::duration d) {
    QEventLoop loop;
    QTimer::singleShot(duration_cast<milliseconds>(d), &loop, &QEventLoop::quit);
    loop.exec();
}

// A created view on loopback MIDI, MIDI Out as its source, in a temperament
// from the file, with a probe of every message sent.
struct Bench {
    CLoopbackMidiDevices devices;
    Performance perf{&devices};  // outlives the view
    KeyboardView view{perf};
    std::mutex lock;
    std::vector<CPhraseScheduler::SendRecord> sends;

    Bench() {
        view.Perf().SetSendProbe([this](const CPhraseScheduler::SendRecord& r) {
            if (r.kind == Kind::Cue) return;
            std::lock_guard<std::mutex> guard(lock);
            sends.push_back(r);
        });
        view.OnCreate();
        view.Perf().m_bSynth = 0;
        view.Perf().m_nTemperament = 1;
        uint8_t row[12] = {70, 60, 66, 70, 56, 72, 58, 68, 62, 64, 74, 54};
        const auto set = BuildTuningMessages(row);
        std::copy(set.begin(), set.end(), view.Perf().m_tuningSysEx.begin());
    }
    // Waits (a bounded spin) until something has been sent.
    bool WaitForSend() {
        const auto until = steady_clock::now() + seconds(1);
        while (steady_clock::now() < until) {
            {
                std::lock_guard<std::mutex> guard(lock);
                if (!sends.empty()) return true;
            }
            std::this_thread::yield();
        }
        return false;
    }
    std::vector<CPhraseScheduler::SendRecord> Take() {
        std::lock_guard<std::mutex> guard(lock);
        return std::exchange(sends, {});
    }
};

void BM_WarmUpGrid(benchmark::State& state) {
    for (auto _ : state) {
        Bench b;
        CPhrase& memory = *b.view.Perf().m_ppMemories[0];
        memory.m_nCount = 0;
        // Notes of a five-note scale up and down, one every 50 ms, each
        // released as the next begins: 80 events over 2 s.
        const int offsets[] = {0, 2, 4, 5, 7, 5, 4, 2};
        for (int i = 0; i < 40; ++i) {
            const uint8_t o = uint8_t(offsets[i % 8]);
            memory.Append(NoteEvent::Make(0x90, o, 100), uint32_t(50 * i));
            memory.Append(NoteEvent::Make(0x80, o, 0), uint32_t(50 * i + 50));
        }
        CWarmUpSettings& s = memory.m_warmUp;
        s.m_nLowNote = 36;
        s.m_nHighNote = 96;
        s.m_nRepetitions = 2;
        b.view.Perf().StartWarmUp();
        Pump(duration_cast<steady_clock::duration>(duration<double>(g_minutes * 60.0)));
        // Taken before the stop: its releases are no grid events.
        const std::vector<CPhraseScheduler::SendRecord> records = b.Take();
        b.view.Perf().StopWarmUp(false);
        std::vector<int64_t> lateness;
        for (const auto& r : records) lateness.push_back(r.nSentMicros - r.nDueMicros);
        // Medians, so that one stall does not pass for drift.
        const size_t tenth = lateness.size() / 10;
        auto median = [](std::vector<int64_t> v) {
            std::sort(v.begin(), v.end());
            return v.empty() ? 0.0 : double(v[v.size() / 2]);
        };
        state.counters["drift_us"] =
            median({lateness.end() - ptrdiff_t(tenth), lateness.end()}) -
            median({lateness.begin(), lateness.begin() + ptrdiff_t(tenth)});
        state.counters["minutes"] = g_minutes;
        state.counters["early"] = double(
            std::count_if(lateness.begin(), lateness.end(), [](int64_t l) { return l < 0; }));
        Report(state, lateness);
    }
}
BENCHMARK(BM_WarmUpGrid)->Iterations(1)->Unit(benchmark::kSecond);

void SendKey(QWidget* to, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(to, &release);
}

// Space in the window starts; Space in the view stops. `start` picks which
// of the two is measured.
void SpaceToSend(benchmark::State& state, bool start) {
    constexpr int kRuns = 40;
    for (auto _ : state) {
        Bench b;
        QWidget parent;
        CWarmUpDialog* dialog = CWarmUpDialog::RunCommand(&parent, b.view);
        CSteadyClock clock;
        std::vector<int64_t> us;
        for (int i = 0; i < kRuns; ++i) {
            b.Take();
            const int64_t t0 = clock.NowMicros();
            SendKey(dialog, Qt::Key_Space);
            if (start && b.WaitForSend()) {
                const auto sent = b.Take();
                if (!sent.empty()) us.push_back(sent.front().nSentMicros - t0);
            }
            Pump(milliseconds(300));
            b.Take();
            const int64_t t1 = clock.NowMicros();
            SendKey(&b.view, Qt::Key_Space);  // returns once the notes are off
            if (!start) {
                const auto sent = b.Take();
                int64_t lastOff = -1;
                for (const auto& r : sent)
                    if (NoteEvent::IsNoteOff(r.word)) lastOff = r.nSentMicros;
                if (lastOff >= 0) us.push_back(lastOff - t1);
            }
            Pump(milliseconds(20));
        }
        Report(state, us);
    }
}

void BM_SpaceToFirstEvent(benchmark::State& state) { SpaceToSend(state, true); }
void BM_SpaceToLastNoteOff(benchmark::State& state) { SpaceToSend(state, false); }
BENCHMARK(BM_SpaceToFirstEvent)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpaceToLastNoteOff)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // --warmup_minutes=N: how long BM_WarmUpGrid runs (default 20 s).
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const char* prefix = "--warmup_minutes=";
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0)
            g_minutes = std::max(0.05, std::atof(argv[i] + std::strlen(prefix)));
        else
            rest.push_back(argv[i]);
    }
    int n = int(rest.size());
    QApplication app(n, rest.data());
    benchmark::Initialize(&n, rest.data());
    if (benchmark::ReportUnrecognizedArguments(n, rest.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
