// The meter's engine on the test capture device: readings against the
// played note, the CSV log, a device that refuses or goes away, and the
// built-in synthesizer read back in every shipped temperament.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "common/FileSizeLimit.h"
#include "common/SyntheticVoice.h"
#include "pitch/CPitchMeter.h"
#include "pitch/CPushAudioCapture.h"
#include "pitch/CSampleRing.h"
#include "pitch/CTargetSource.h"
#include "sound/CNoteMap.h"
#include "sound/Synthesizer.h"
#include "tuning/CTemperamentTable.h"
#include "tuning/PitchRule.h"

namespace pitch_meter_test {

namespace {

// Waits for `done` (checked every millisecond) up to a generous 20 s.
template <class F>
bool WaitUntil(F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::vector<float> Voice(double hz, double seconds, double sampleRate = 44100.0) {
    SyntheticVoice::Recipe s;
    s.sampleRate = sampleRate;
    s.seconds = seconds;
    s.pitch = [hz](double) { return hz; };
    s.snrDb = 30.0;
    return SyntheticVoice::Make(s).samples;
}

// Pushes `samples` and waits until the tracker has been through them.
void Feed(CPitchMeter& meter, CPushAudioCapture* device, const std::vector<float>& samples) {
    const uint64_t before = meter.ProcessedSamples();
    device->Push(samples);
    ASSERT_TRUE(WaitUntil([&] { return meter.ProcessedSamples() >= before + samples.size(); }));
}

double MedianCents(const std::vector<PitchReading>& readings, int target, double fromMs) {
    std::vector<double> c;
    for (const PitchReading& r : readings)
        if (r.Voiced() && r.targetNote == target && r.timeMs >= fromMs) c.push_back(r.cents);
    if (c.empty()) return NAN;
    std::nth_element(c.begin(), c.begin() + std::ptrdiff_t(c.size() / 2), c.end());
    return c[c.size() / 2];
}

TEST(PitchMeter, HoldsTheVoiceAgainstThePlayedNote) {
    auto targets = std::make_shared<CTargetSource>();
    targets->Mark(57, 1);  // A3 sounds
    CPitchMeter meter(targets);
    auto owned = std::make_unique<CPushAudioCapture>(48000.0);
    CPushAudioCapture* device = owned.get();
    QString error;
    ASSERT_TRUE(meter.Start(std::move(owned), &error)) << error.toStdString();
    EXPECT_EQ(meter.GetState(), CPitchMeter::State::Listening);
    EXPECT_EQ(meter.SampleRate(), 48000.0);

    // Sung an octave low and 10 cents flat: A2 at 110 Hz - 10 cents.
    Feed(meter, device, Voice(110.0 * std::exp2(-10.0 / 1200.0), 1.0, 48000.0));
    std::vector<PitchReading> readings;
    meter.TakeReadings(readings);
    ASSERT_GT(readings.size(), 350u);  // 400 a second
    EXPECT_NEAR(MedianCents(readings, 57, 200.0), -10.0, 0.5);
    size_t octaveBelow = 0;
    for (const PitchReading& r : readings) {
        EXPECT_EQ(r.targetNote, 57);
        EXPECT_TRUE(r.played);
        if (r.Voiced() && r.octave == -1) ++octaveBelow;
    }
    EXPECT_GT(octaveBelow, 300u);
    // Times are the sound's own: the last reading is about 1 s in.
    EXPECT_NEAR(readings.back().timeMs, 1000.0, 25.0);
    readings.clear();
    meter.TakeReadings(readings);
    EXPECT_TRUE(readings.empty());
    meter.Stop();
    EXPECT_EQ(meter.GetState(), CPitchMeter::State::Off);
    EXPECT_FALSE(device == nullptr);
}

TEST(PitchMeter, WithoutANotePlayedTheNearestNoteIsTheTarget) {
    auto targets = std::make_shared<CTargetSource>();
    std::array<double, 12> cents{};
    cents[9] = -15.6;  // A lowered: A4 = 436.05 Hz
    targets->SetPitchInputs(440.0, cents, 0);
    CPitchMeter meter(targets);
    auto owned = std::make_unique<CPushAudioCapture>();
    CPushAudioCapture* device = owned.get();
    ASSERT_TRUE(meter.Start(std::move(owned), nullptr));
    Feed(meter, device, Voice(440.0, 0.8));
    std::vector<PitchReading> readings;
    meter.TakeReadings(readings);
    EXPECT_NEAR(MedianCents(readings, 69, 200.0), 15.6, 0.5);
    for (const PitchReading& r : readings) {
        EXPECT_FALSE(r.played);
        if (!r.Voiced()) {
            EXPECT_FALSE(r.HasTarget());  // nothing to aim at
        }
    }
}

TEST(PitchMeter, ARefusedDeviceMeansNoInput) {
    CPitchMeter meter(std::make_shared<CTargetSource>());
    QString error;
    EXPECT_FALSE(
        meter.Start(std::make_unique<CPushAudioCapture>(44100.0, QStringLiteral("busy")), &error));
    EXPECT_EQ(error, QStringLiteral("busy"));
    EXPECT_EQ(meter.GetState(), CPitchMeter::State::NoInput);
    meter.Stop();
    EXPECT_EQ(meter.GetState(), CPitchMeter::State::NoInput);
    // And it listens again once a device opens.
    EXPECT_TRUE(meter.Start(std::make_unique<CPushAudioCapture>(), &error));
    EXPECT_EQ(meter.GetState(), CPitchMeter::State::Listening);
}

// A device that says it is gone, and one that just falls silent.
TEST(PitchMeter, ALostDeviceStopsTheMeter) {
    for (bool tells : {true, false}) {
        CPitchMeter meter(std::make_shared<CTargetSource>());
        auto owned = std::make_unique<CPushAudioCapture>();
        CPushAudioCapture* device = owned.get();
        device->SetDeliversEveryPeriod(!tells);
        ASSERT_TRUE(meter.Start(std::move(owned), nullptr));
        Feed(meter, device, Voice(220.0, 0.2));
        if (tells) device->Lose();
        ASSERT_TRUE(WaitUntil([&] { return meter.GetState() == CPitchMeter::State::Lost; }))
            << (tells ? "told" : "silent");
        meter.Stop();
        EXPECT_FALSE(device == nullptr);
        EXPECT_EQ(meter.GetState(), CPitchMeter::State::Lost);
    }
}

// A device fed by hand pauses as long as its feeder likes (a busy machine
// between two blocks) without being taken for lost.
TEST(PitchMeter, ADeviceWithoutPeriodsMayPause) {
    CPitchMeter meter(std::make_shared<CTargetSource>());
    auto owned = std::make_unique<CPushAudioCapture>();
    CPushAudioCapture* device = owned.get();
    ASSERT_TRUE(meter.Start(std::move(owned), nullptr));
    Feed(meter, device, Voice(220.0, 0.1));
    std::this_thread::sleep_for(std::chrono::milliseconds(CPitchMeter::kLostAfterMs + 300));
    EXPECT_EQ(meter.GetState(), CPitchMeter::State::Listening);
    Feed(meter, device, Voice(220.0, 0.1));
}

TEST(PitchMeter, TheLogIsAppendedToWithOneHeader) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("take.csv"));
    auto targets = std::make_shared<CTargetSource>();
    targets->Mark(60, 1);
    CPitchMeter meter(targets);
    meter.SetLogPath(path);
    size_t shown = 0;
    for (int run = 0; run < 2; ++run) {
        auto owned = std::make_unique<CPushAudioCapture>();
        CPushAudioCapture* device = owned.get();
        ASSERT_TRUE(meter.Start(std::move(owned), nullptr));
        Feed(meter, device, Voice(261.63, 0.5));
        meter.Stop();
        std::vector<PitchReading> readings;
        meter.TakeReadings(readings);
        shown += readings.size();
    }
    EXPECT_TRUE(meter.TakeLogError().isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_EQ(lines.count(PitchCsvHeader().trimmed()), 1);
    EXPECT_EQ(lines[0], PitchCsvHeader().trimmed());
    EXPECT_EQ(size_t(lines.size() - 2), shown);  // header, rows, the empty tail
    EXPECT_TRUE(lines[lines.size() / 2].contains(",60,")) << lines[lines.size() / 2].toStdString();
}

TEST(PitchMeter, ALogThatCannotBeWrittenIsToldAndTheMeterListensOn) {
    QTemporaryDir dir;
    CPitchMeter meter(std::make_shared<CTargetSource>());
    meter.SetLogPath(dir.path());  // a folder, not a file
    auto owned = std::make_unique<CPushAudioCapture>();
    CPushAudioCapture* device = owned.get();
    ASSERT_TRUE(meter.Start(std::move(owned), nullptr));
    EXPECT_FALSE(meter.TakeLogError().isEmpty());
    EXPECT_TRUE(meter.TakeLogError().isEmpty());  // told once
    Feed(meter, device, Voice(330.0, 0.3));
    std::vector<PitchReading> readings;
    meter.TakeReadings(readings);
    EXPECT_GT(readings.size(), 50u);
}

// The ring's gap stays where the samples were dropped: after the ones
// written before it, before the ones written after the reader took it.
TEST(SampleRing, AGapKeepsItsPlace) {
    CSampleRing ring(8);
    const std::vector<float> a{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, b{11, 12, 13}, c{14, 15};
    std::vector<float> out(16);
    EXPECT_EQ(ring.Write(a.data(), a.size()), 8u);  // 9 and 10 dropped
    EXPECT_EQ(ring.Read(out.data(), 4), 4u);
    EXPECT_EQ(ring.TakeGap(), 0u);                  // 5..8 come first
    EXPECT_EQ(ring.Write(b.data(), b.size()), 0u);  // joins the gap, though there is room
    EXPECT_EQ(ring.Read(out.data(), 16), 4u);
    EXPECT_EQ(out[3], 8.0f);
    EXPECT_EQ(ring.TakeGap(), 5u);
    EXPECT_EQ(ring.TakeGap(), 0u);
    EXPECT_EQ(ring.Write(c.data(), c.size()), 2u);
    EXPECT_EQ(ring.Read(out.data(), 16), 2u);
    EXPECT_EQ(out[0], 14.0f);
}

// The tracker thread stalls (here in the target source's clock) while the
// device goes on: the ring fills and the rest is dropped. The readings keep
// the sound's time: the samples still in the ring first, then silence for
// the dropped ones, then what came after.
std::atomic<bool> g_stall{false};
std::atomic<bool> g_stalled{false};
uint32_t StallingClock() {
    while (g_stall) {
        g_stalled = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

TEST(PitchMeter, AfterAnOverflowTheReadingsKeepTheSoundsTime) {
    CPitchMeter meter(std::make_shared<CTargetSource>(&StallingClock));
    auto owned = std::make_unique<CPushAudioCapture>();
    CPushAudioCapture* device = owned.get();
    ASSERT_TRUE(meter.Start(std::move(owned), nullptr));
    g_stall = true;
    g_stalled = false;
    // 0.5 s of A3, 2 s of E4, 2 s of C#5: the ring (3 s) takes A3 and E4 and
    // half a second of C#5; the rest of it is dropped.
    device->Push(Voice(220.0, 0.5));
    ASSERT_TRUE(WaitUntil([] { return g_stalled.load(); }));
    device->Push(Voice(330.0, 2.0));
    device->Push(Voice(550.0, 2.0));
    g_stall = false;
    ASSERT_TRUE(WaitUntil([&] { return meter.ProcessedSamples() >= 4.5 * 44100; }));
    // Then A4 from 4.5 s on.
    Feed(meter, device, Voice(440.0, 1.0));
    std::vector<PitchReading> readings;
    meter.TakeReadings(readings);
    meter.Stop();
    ASSERT_FALSE(readings.empty());

    const struct {
        double ms;
        double hz;  // 0: silence
    } expected[] = {{300, 220.0}, {1500, 330.0}, {2700, 550.0}, {3800, 0.0}, {5000, 440.0}};
    for (const auto& e : expected) {
        const PitchReading& r = *std::min_element(
            readings.begin(), readings.end(), [&](const PitchReading& x, const PitchReading& y) {
                return std::abs(x.timeMs - e.ms) < std::abs(y.timeMs - e.ms);
            });
        SCOPED_TRACE(e.ms);
        EXPECT_NEAR(r.timeMs, e.ms, 5.0);
        if (e.hz == 0.0) {
            EXPECT_FALSE(r.Voiced()) << r.frequency;
        } else {
            EXPECT_NEAR(r.frequency, e.hz, e.hz * 0.01);
        }
    }
}

// A disk that fills up while the meter logs: the log stops with the
// system's words, its last row is whole, and the meter listens on.
TEST(PitchMeter, ALogOnAFullDiskStopsAfterAWholeRow) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("take.csv"));
    // About 30 bytes a row, 400 rows a second: full after a fraction of it.
    constexpr long long kLimit = 2000;
    auto targets = std::make_shared<CTargetSource>();
    targets->Mark(57, 1);
    CPitchMeter meter(targets);
    meter.SetLogPath(path);
    auto owned = std::make_unique<CPushAudioCapture>();
    CPushAudioCapture* device = owned.get();
    const std::vector<float> voice = Voice(220.0, 1.0);
    std::vector<PitchReading> readings;
    QString told;
    {
        const ScopedFileSizeLimit limit(kLimit);
        ASSERT_TRUE(limit.IsSet());
        ASSERT_TRUE(meter.Start(std::move(owned), nullptr));
        device->Push(voice);
        const bool processed = WaitUntil([&] { return meter.ProcessedSamples() >= voice.size(); });
        meter.TakeReadings(readings);
        told = meter.TakeLogError();
        meter.Stop();
        ASSERT_TRUE(processed);
    }
    EXPECT_GT(readings.size(), 350u);  // all of the second, logged or not
    EXPECT_TRUE(told.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << told.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    EXPECT_LE(log.size(), kLimit);
    ASSERT_TRUE(log.endsWith('\n')) << log.right(40).toStdString();
    const QList<QByteArray> rows = log.trimmed().split('\n');
    EXPECT_EQ(rows[0], PitchCsvHeader().trimmed());
    EXPECT_GT(rows.size(), 10);
    for (const QByteArray& row : rows) EXPECT_EQ(row.count(','), 4) << row.toStdString();
}

// The built-in synthesizer, rendered as the view renders it, read by the
// meter against the same temperament: every pitch class of every shipped
// temperament reads 0.0 +- 0.1 cent.
std::vector<float> RenderSynth(int note, const std::array<double, 12>& cents, double seconds) {
    std::array<double, kPartials> harmonic{};
    std::array<double, kFadeFrames> fade{};
    FillHarmonics(harmonic.data());
    FillFade(fade.data());
    CNoteMap velocity{{note, 100}}, noteOn{{note, 1}};
    std::mutex lock;
    const WaveFormat format;
    const uint32_t frames = 882;  // the render thread's 20 ms
    std::vector<uint8_t> block(frames * 2);
    std::vector<float> out;
    const double base = 440.0;
    const int shift = 0;
    for (uint32_t s0 = 0; out.size() < seconds * 44100.0; s0 += frames) {
        RenderBlockInto(s0, block.data(), uint32_t(block.size()), format, true, lock, velocity,
                        noteOn, harmonic.data(), kPartials, fade.data(), base, cents.data(), shift);
        for (uint32_t k = 0; k < frames; ++k)
            out.push_back(float(int16_t(block[2 * k] | block[2 * k + 1] << 8)) / 32768.0f);
    }
    return out;
}

TEST(PitchMeter, TheBuiltInSynthesizerReadsExactlyInEveryShippedTemperament) {
    CTemperamentTable table;
    ASSERT_EQ(table.LoadTemperaments(QStringLiteral(KANVOXER_SOURCE_DIR "/data/tuning.txt")), 1);
    ASSERT_GE(table.EntryCount(), 12);
    double worst = 0.0;
    for (int t = 0; t < table.EntryCount(); ++t) {
        auto targets = std::make_shared<CTargetSource>();
        targets->SetPitchInputs(440.0, table.Cents(t), 0);
        for (int note = 55; note < 67; ++note) {  // G3..F#4: every pitch class
            targets->Mark(note, 1);
            CPitchMeter meter(targets);
            auto owned = std::make_unique<CPushAudioCapture>();
            CPushAudioCapture* device = owned.get();
            ASSERT_TRUE(meter.Start(std::move(owned), nullptr));
            Feed(meter, device, RenderSynth(note, table.Cents(t), 0.3));
            std::vector<PitchReading> readings;
            meter.TakeReadings(readings);
            double sum = 0.0;
            int n = 0;
            for (const PitchReading& r : readings)
                if (r.Voiced() && r.timeMs > 50.0 && r.timeMs < 280.0) {
                    EXPECT_EQ(r.targetNote, note);
                    sum += r.cents;
                    ++n;
                }
            ASSERT_GT(n, 60) << "temperament " << t << ", note " << note;
            const double mean = sum / n;
            worst = std::max(worst, std::abs(mean));
            EXPECT_NEAR(mean, 0.0, 0.1) << table.DisplayName(t).toStdString() << ", note " << note;
        }
    }
    std::printf("[   info   ] %d temperaments x 12 notes, worst mean %.4f cent\n",
                table.EntryCount(), worst);
}

}  // namespace

}  // namespace pitch_meter_test
