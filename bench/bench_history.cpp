// The practice history and the take writer, timed.
//
//   BM_Open/D          opening a database (its quick check, WAL, the schema)
//   BM_ListTakes/D     the history window's list: one singer, all time
//   BM_Progress/D/P    each key's mean, spread and pass rate: one singer,
//                      the last P days (0: all time)
//   BM_KeySeries/D     one key day by day: one singer, all time
// on generated databases D:
//   0 year     one singer practising daily for a year: 365 takes of 25
//              steps × 3 notes, 27,375 graded notes (should load in ≤ 100 ms)
//   1 teacher  thirty singers, 445 takes each: 1,001,250 graded notes,
//              asked for one singer (≤ 1 s)
//   2 single   one singer with all of 1,001,250 graded notes: the worst case
// The databases are made once per run, in a temporary folder (the teacher's
// takes a while).
//
//   BM_RecordCost      the writer's CPU time per second of sound recorded,
//                      fed at full speed (44.1 kHz, the tone and noise of
//                      the tests): cpu_percent is the share of one core a
//                      real-time take costs (should be ≤ 1 %)
//   BM_RecordRealTime  20 s fed in 256-frame blocks at the real pace, as a
//                      capture callback would: the process's CPU time over
//                      the wall time, the feeding thread's waking included
//                      (cpu_percent), and the writer thread's own share
//                      (writer_cpu_percent: what recording adds)
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include "history/CPracticeHistory.h"
#include "history/CTakeWriter.h"
#include "history/HistoryQueries.h"
#include "history/HistorySql.h"
#include "history/TakeSignal.h"

namespace {

const QDateTime kLastDay(QDate(2025, 12, 31), QTime(19, 0), Qt::OffsetFromUTC, 9 * 3600);

struct Generated {
    QString folder;
    int64_t singer = 0;  // the one asked about
};

// Seconds on a CPU of this process's thread named `name` (from the
// scheduler's statistics, in nanoseconds); 0 when there is none.
double ThreadCpuSeconds(const char* name) {
    QDirIterator it(QStringLiteral("/proc/self/task"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString task = it.next();
        QFile comm(task + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name) continue;
        QFile stat(task + QStringLiteral("/schedstat"));
        if (!stat.open(QIODevice::ReadOnly)) return 0.0;
        return stat.readAll().split(' ').value(0).toDouble() * 1e-9;
    }
    return 0.0;
}

double CpuSeconds(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
    timespec t;
    clock_gettime(clock, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

// `singers` singers with `takes` daily takes each, 25 steps × 3 notes a
// take, written in one transaction straight into the tables.
Generated Generate(QTemporaryDir& dir, const QString& name, int singers, int takes) {
    Generated g;
    g.folder = dir.filePath(name);
    CPracticeHistory::Options options;
    options.dataFolder = g.folder;
    CPracticeHistory history(options);
    if (history.Open()) return g;
    const QSqlDatabase& db = history.Database();
    QSqlQuery q(db);
    q.exec(QStringLiteral("BEGIN"));
    std::mt19937 random(7);
    std::normal_distribution<double> cents(0.0, 6.0);
    QSqlQuery singer(db), take(db), note(db);
    singer.prepare(QStringLiteral("INSERT INTO singers (name, created_ms) VALUES (?, 0)"));
    take.prepare(QStringLiteral(
        "INSERT INTO takes (uuid, singer_id, start_ms, utc_offset_s, audio_path, sample_rate, "
        "frames, temperament, base_hz, exercise, mode, complete) "
        "VALUES (?, ?, ?, 32400, ?, 44100, 26460000, '平均律', 440.0, 'メモリー 1', 'together', "
        "1)"));
    note.prepare(QStringLiteral(
        "INSERT INTO graded_notes (take_id, run_start, mode, step, start_note, repetition, "
        "note_index, target_note, target_hz, mean_cents, spread_cents, within_green, settle_ms, "
        "coverage, passed) VALUES (?, ?, 'together', ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, 0.9, ?)"));
    for (int s = 0; s < singers; ++s) {
        singer.addBindValue(QStringLiteral("Singer %1").arg(s + 1));
        singer.exec();
        const qint64 singerId = singer.lastInsertId().toLongLong();
        if (s == 0) g.singer = singerId;
        for (int t = 0; t < takes; ++t) {
            const QDateTime start = kLastDay.addDays(t - takes + 1);
            const QUuid uuid = QUuid::createUuid();
            take.addBindValue(uuid.toString(QUuid::WithoutBraces));
            take.addBindValue(singerId);
            take.addBindValue(start.toMSecsSinceEpoch());
            take.addBindValue(CPracticeHistory::NewAudioPath(uuid, start));
            take.exec();
            const qint64 takeId = take.lastInsertId().toLongLong();
            const QString runStart = HistorySql::IsoWithOffset(start);
            for (int step = 0; step < 25; ++step) {
                for (int i = 0; i < 3; ++i) {
                    const int key = 48 + step + 2 * i;
                    const double mean = cents(random);
                    note.addBindValue(takeId);
                    note.addBindValue(runStart);
                    note.addBindValue(step + 1);
                    note.addBindValue(48 + step);
                    note.addBindValue(i);
                    note.addBindValue(key);
                    note.addBindValue(440.0 * std::pow(2.0, (key - 69) / 12.0));
                    note.addBindValue(mean);
                    note.addBindValue(std::abs(cents(random)));
                    note.addBindValue(std::abs(mean) < 5 ? 0.8 : 0.3);
                    note.addBindValue(200.0);
                    note.addBindValue(int(std::abs(mean) < 5));
                    note.exec();
                }
            }
        }
    }
    q.exec(QStringLiteral("COMMIT"));
    return g;
}

const Generated& Database(int which) {
    static QTemporaryDir dir;
    static std::map<int, Generated> made;
    auto it = made.find(which);
    if (it == made.end()) {
        const auto t0 = std::chrono::steady_clock::now();
        Generated g = which == 0   ? Generate(dir, QStringLiteral("year"), 1, 365)
                      : which == 1 ? Generate(dir, QStringLiteral("teacher"), 30, 445)
                                   : Generate(dir, QStringLiteral("single"), 1, 13350);
        std::fprintf(stderr, "database %d made in %.1f s\n", which,
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        it = made.emplace(which, g).first;
    }
    return it->second;
}

std::unique_ptr<CPracticeHistory> Open(const Generated& g) {
    CPracticeHistory::Options options;
    options.dataFolder = g.folder;
    auto history = std::make_unique<CPracticeHistory>(options);
    history->Open();
    return history;
}

void BM_Open(benchmark::State& state) {
    const Generated& g = Database(int(state.range(0)));
    for (auto _ : state) {
        auto history = Open(g);
        benchmark::DoNotOptimize(history->IsOpen());
    }
}
BENCHMARK(BM_Open)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ListTakes(benchmark::State& state) {
    const Generated& g = Database(int(state.range(0)));
    auto history = Open(g);
    std::vector<TakeRow> rows;
    for (auto _ : state) HistoryQueries::ListTakes(*history, g.singer, Period::All(), rows);
    state.counters["takes"] = double(rows.size());
}
BENCHMARK(BM_ListTakes)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_Progress(benchmark::State& state) {
    const Generated& g = Database(int(state.range(0)));
    auto history = Open(g);
    const Period period = state.range(1) == 0
                              ? Period::All()
                              : Period::LastDays(int(state.range(1)), kLastDay.addSecs(3600));
    std::vector<KeyProgress> keys;
    for (auto _ : state) HistoryQueries::ProgressByKey(*history, g.singer, period, keys);
    int notes = 0;
    for (const KeyProgress& k : keys) notes += k.notes;
    state.counters["notes"] = notes;
}
BENCHMARK(BM_Progress)
    ->Args({0, 7})
    ->Args({0, 30})
    ->Args({0, 0})
    ->Args({1, 7})
    ->Args({1, 30})
    ->Args({1, 0})
    ->Args({2, 30})
    ->Args({2, 0})
    ->Unit(benchmark::kMillisecond);

void BM_KeySeries(benchmark::State& state) {
    const Generated& g = Database(int(state.range(0)));
    auto history = Open(g);
    std::vector<KeyDay> days;
    for (auto _ : state) HistoryQueries::KeySeries(*history, g.singer, 60, Period::All(), days);
    state.counters["days"] = double(days.size());
}
BENCHMARK(BM_KeySeries)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_RecordCost(benchmark::State& state) {
    constexpr int kRate = 44100;
    std::vector<float> sound(60 * kRate);  // made before the clock starts
    TakeSignal::Fill(0, sound);
    QTemporaryDir dir;
    double cpu = 0.0, audio = 0.0;
    for (auto _ : state) {
        CTakeWriter writer;
        CTakeWriter::Take take;
        take.audioPath = dir.filePath(QStringLiteral("take.flac"));
        take.sampleRate = kRate;
        writer.Start(take, nullptr);
        const double before = CpuSeconds();
        for (int s = 0; s < 60; ++s) {
            while (writer.QueuedSamples() + kRate > CTakeWriter::kRingSamples)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            writer.OnCapture(sound.data() + size_t(s) * kRate, kRate);
        }
        writer.Stop();
        cpu += CpuSeconds() - before;
        audio += 60.0;
    }
    state.counters["cpu_percent"] = 100.0 * cpu / audio;
}
BENCHMARK(BM_RecordCost)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_RecordRealTime(benchmark::State& state) {
    constexpr int kRate = 44100, kBlock = 256;
    QTemporaryDir dir;
    std::vector<float> sound(20 * kRate);
    TakeSignal::Fill(0, sound);
    double cpu = 0.0, wall = 0.0, writerCpu = 0.0;
    for (auto _ : state) {
        CTakeWriter writer;
        CTakeWriter::Take take;
        take.audioPath = dir.filePath(QStringLiteral("take.flac"));
        take.sampleRate = kRate;
        writer.Start(take, nullptr);
        const double cpu0 = CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        for (uint64_t fed = 0; fed + kBlock <= sound.size(); fed += kBlock) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(fed * 1000000 / kRate));
            writer.OnCapture(sound.data() + fed, kBlock);
        }
        writerCpu += ThreadCpuSeconds("take writer");
        writer.Stop();
        cpu += CpuSeconds() - cpu0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.counters["writer_cpu_percent"] = 100.0 * writerCpu / wall;
}
BENCHMARK(BM_RecordRealTime)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
