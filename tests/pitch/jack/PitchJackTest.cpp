// The pitch meter through a real JACK server (the private one of the test
// run, dummy driver at 44.1 kHz):
//  - the program itself, started with --pitch-meter and --pitch-log, hears a
//    generated voice that a JACK client of the test sings into its capture
//    port over a known pitch curve, and its CSV log follows the curve;
//  - the built-in synthesizer, played back into the meter through JACK,
//    reads 0.0 +- 0.1 cent in every shipped temperament;
//  - a JACK server that goes away under the meter stops the meter, and only
//    the meter.
// Without a reachable server the tests fail.
#include <gtest/gtest.h>
#include <jack/jack.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "common/JackServer.h"
#include "common/PerformanceFixture.h"
#include "common/SyntheticVoice.h"
#include "common/Watchdog.h"
#include "midi/NoteEvent.h"
#include "pitch/CPitchMeter.h"
#include "pitch/device/CRtAudioCapture.h"
#include "sound/device/CRtAudioWaveOutDevice.h"
#include "tuning/CTemperamentTable.h"

namespace pitch_jack_test {

namespace {

using namespace std::chrono;

// Waits for `done`, running the UI thread's queue meanwhile (the wave
// stream's buffers come back through it).
template <class F>
bool WaitUntil(F done, int ms = 20000) {
    const auto end = steady_clock::now() + milliseconds(ms);
    while (!done()) {
        if (steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(milliseconds(2));
    }
    return true;
}

// A JACK client that sings a prepared voice from its output port.
class JackSinger {
public:
    ~JackSinger() {
        if (m_client) jack_client_close(m_client);
    }
    bool Open() {
        jack_status_t status;
        m_client = jack_client_open("kvx-pitch-singer", JackNoStartServer, &status);
        if (!m_client) return false;
        m_port = jack_port_register(m_client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        return m_port && jack_set_process_callback(m_client, &JackSinger::Process, this) == 0 &&
               jack_activate(m_client) == 0;
    }
    uint32_t SampleRate() const { return jack_get_sample_rate(m_client); }
    // True once a port whose name matches `pattern` exists.
    bool HasPort(const char* pattern, unsigned long flags) const {
        const char** ports = jack_get_ports(m_client, pattern, JACK_DEFAULT_AUDIO_TYPE, flags);
        const bool found = ports != nullptr;
        if (ports) jack_free(ports);
        return found;
    }
    bool ConnectTo(const char* pattern) {
        const char** ports =
            jack_get_ports(m_client, pattern, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput);
        if (!ports) return false;
        const bool ok = jack_connect(m_client, jack_port_name(m_port), ports[0]) == 0;
        jack_free(ports);
        return ok;
    }
    void Sing(std::vector<float> voice) {
        m_voice = std::move(voice);
        m_nAt = 0;
        m_bSinging.store(true, std::memory_order_release);
    }
    bool Done() const { return !m_bSinging.load() && m_nAt.load() > 0; }

private:
    static int Process(jack_nframes_t frames, void* self) {
        auto* s = static_cast<JackSinger*>(self);
        auto* out = static_cast<float*>(jack_port_get_buffer(s->m_port, frames));
        std::fill(out, out + frames, 0.0f);
        if (!s->m_bSinging.load(std::memory_order_acquire)) return 0;
        size_t at = s->m_nAt.load(std::memory_order_relaxed);
        for (jack_nframes_t k = 0; k < frames && at < s->m_voice.size(); ++k)
            out[k] = s->m_voice[at++];
        s->m_nAt.store(at, std::memory_order_relaxed);
        if (at >= s->m_voice.size()) s->m_bSinging.store(false, std::memory_order_release);
        return 0;
    }

    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
    std::vector<float> m_voice;
    std::atomic<size_t> m_nAt{0};
    std::atomic<bool> m_bSinging{false};
};

struct CsvRow {
    double ms, hz, cents;
    int target;
};

std::vector<CsvRow> ReadLog(const QString& path) {
    std::vector<CsvRow> rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return rows;
    file.readLine();  // the header
    while (!file.atEnd()) {
        const QList<QByteArray> f = file.readLine().trimmed().split(',');
        if (f.size() != 5) continue;
        rows.push_back({f[0].toDouble(), f[1].toDouble(), f[2].isEmpty() ? NAN : f[2].toDouble(),
                        f[3].isEmpty() ? -1 : f[3].toInt()});
    }
    return rows;
}

TEST(PitchJack, TheProgramsLogFollowsTheSungCurve) {
    std::string why;
    ASSERT_TRUE(JackServerRunning(&why)) << why;
    const QString program = QStringLiteral(KANVOXER_BINARY_DIR "/kanvoxer");
    ASSERT_TRUE(QFileInfo::exists(program)) << "build the kanvoxer target first";
    JackSinger singer;
    ASSERT_TRUE(singer.Open());
    const double rate = singer.SampleRate();

    // A phrase: silence, a held G3 with vibrato, a glide up to D4, a held
    // D4, a jump down to B2; breath noise at 20 dB throughout.
    SyntheticVoice::Recipe s;
    s.sampleRate = rate;
    s.seconds = 5.0;
    s.pitch = [](double t) {
        if (t < 2.0) return 196.0;
        if (t < 2.5) return 196.0 * std::pow(293.66 / 196.0, (t - 2.0) / 0.5);
        if (t < 3.8) return 293.66;
        return 123.47;
    };
    s.vibratoHz = 5.5;
    s.vibratoCents = 50.0;
    s.jitterCents = 3.0;
    s.snrDb = 20.0;
    s.onset = 0.5;
    s.offset = 4.8;
    const SyntheticVoice::Voice voice = SyntheticVoice::Make(s);

    QTemporaryDir config, runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString log = QDir(config.path()).filePath(QStringLiteral("take.csv"));
    QProcess kanvoxer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", config.path());
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    kanvoxer.setProcessEnvironment(env);
    kanvoxer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    kanvoxer.start(program, {QStringLiteral("--audio-api=jack"), QStringLiteral("--midi-api=jack"),
                             QStringLiteral("--input-api=jack"), QStringLiteral("--pitch-meter"),
                             QStringLiteral("--pitch-log=") + log});
    ASSERT_TRUE(kanvoxer.waitForStarted(10000));
    ASSERT_TRUE(WaitUntil([&] { return singer.HasPort("^kanvoxer-input[^:]*:", JackPortIsInput); }))
        << "the program's capture port did not appear";
    // The port is listed from its registration on, but JACK connects it only
    // once the program's client is active, which follows a moment later.
    ASSERT_TRUE(WaitUntil([&] { return singer.ConnectTo("^kanvoxer-input[^:]*:"); }));
    singer.Sing(voice.samples);
    ASSERT_TRUE(WaitUntil([&] { return singer.Done(); }));
    // The log has caught up once it reaches past the end of the voice.
    const double sungMs = voice.samples.size() / rate * 1000.0;
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<CsvRow> rows = ReadLog(log);
        return !rows.empty() && rows.back().ms > rows.front().ms + sungMs;
    }));
    kanvoxer.terminate();
    EXPECT_TRUE(kanvoxer.waitForFinished(15000));

    const std::vector<CsvRow> rows = ReadLog(log);
    ASSERT_GT(rows.size(), 1500u);
    // The log's clock starts when the meter began to listen; the voice when
    // the singer began. The offset between them: where the curve fits best.
    auto errorsAt = [&](double offsetMs) {
        std::vector<double> e;
        for (const CsvRow& r : rows) {
            const double t = (r.ms - offsetMs) / 1000.0;
            if (r.hz <= 0.0 || !voice.SungAround(t, 0.06)) continue;
            e.push_back(std::abs(1200.0 * std::log2(r.hz / voice.FrequencyAt(t))));
        }
        std::sort(e.begin(), e.end());
        return e;
    };
    double firstVoiced = 0.0;
    for (const CsvRow& r : rows)
        if (r.hz > 0.0) {
            firstVoiced = r.ms;
            break;
        }
    double best = 0.0, bestMedian = 1e9;
    const double guess = firstVoiced - 500.0;  // the voice begins 0.5 s in
    for (double o = guess - 100.0; o <= guess + 100.0; o += 0.25) {
        const std::vector<double> e = errorsAt(o);
        if (e.size() < 1000) continue;
        const double median = e[e.size() / 2];
        if (median < bestMedian) {
            bestMedian = median;
            best = o;
        }
    }
    const std::vector<double> e = errorsAt(best);
    ASSERT_GT(e.size(), 1200u);
    const double median = e[e.size() / 2];
    const double p95 = e[size_t(0.95 * double(e.size()))];
    const size_t octave =
        size_t(std::count_if(e.begin(), e.end(), [](double x) { return x > 600.0; }));
    std::printf("[   info   ] %zu voiced frames, median %.3f c, p95 %.3f c, %zu octave errors\n",
                e.size(), median, p95, octave);
    EXPECT_LE(median, 1.0);
    EXPECT_LE(p95, 5.0);
    EXPECT_LE(double(octave), 0.005 * double(e.size()));
    // In the silence before and after: nothing.
    for (const CsvRow& r : rows) {
        const double t = (r.ms - best) / 1000.0;
        if (t < 0.4 || (t > 4.9 && t < 5.0)) {
            EXPECT_EQ(r.hz, 0.0) << "at " << t << " s";
        }
    }
}

TEST(PitchJack, TheBuiltInSynthesizerReadsExactlyThroughJack) {
    std::string why;
    ASSERT_TRUE(JackServerRunning(&why)) << why;
    CTemperamentTable table;
    ASSERT_EQ(table.LoadTemperaments(QStringLiteral(KANVOXER_SOURCE_DIR "/data/tuning.txt")), 1);

    CLoopbackMidiDevices devices;
    Performance perf(&devices);
    auto owned = std::make_unique<CRtAudioWaveOutDevice>(AudioApi::Jack);
    perf.SetWaveOutDevice(std::move(owned));
    perf.SetLeadMilliseconds(40);
    perf.Create();
    ASSERT_FALSE(perf.Audio().OnNullDevice()) << "RtAudio's JACK output did not open";
    CPitchMeter meter(perf.TargetSource());
    QString error;
    ASSERT_TRUE(meter.Start(std::make_unique<CRtAudioCapture>(AudioApi::Jack), &error))
        << error.toStdString();
    // The synthesizer's output into the meter's input, and nothing else.
    jack_status_t status;
    jack_client_t* patch = jack_client_open("kvx-pitch-patch", JackNoStartServer, &status);
    ASSERT_NE(patch, nullptr);
    const char** in = jack_get_ports(patch, "^kanvoxer-input[^:]*:", nullptr, JackPortIsInput);
    const char** out = jack_get_ports(patch, "^kanvoxer(-[0-9]+)?:", nullptr, JackPortIsOutput);
    ASSERT_TRUE(in && out);
    const char** sources = jack_port_get_all_connections(patch, jack_port_by_name(patch, in[0]));
    for (int i = 0; sources && sources[i]; ++i) jack_disconnect(patch, sources[i], in[0]);
    ASSERT_EQ(jack_connect(patch, out[0], in[0]), 0);
    if (sources) jack_free(sources);
    jack_free(in);
    jack_free(out);

    double worst = 0.0;
    int measured = 0;
    std::vector<PitchReading> readings;
    for (int t = 0; t < table.EntryCount(); ++t) {
        perf.SetCents(table.Cents(t));
        // Three pitch classes a temperament, a different three each time:
        // over the twelve temperaments every class is heard three times.
        for (int k = 0; k < 3; ++k) {
            const int note = 60 + (t + 4 * k) % 12;
            readings.clear();
            meter.TakeReadings(readings);
            perf.DispatchNoteEvent(NoteEvent::Make(0x90, uint8_t(note), 100));
            std::vector<double> cents;
            // Held until 60 frames (150 ms) of it are read in tune-ish.
            ASSERT_TRUE(WaitUntil([&] {
                meter.TakeReadings(readings);
                cents.clear();
                for (const PitchReading& r : readings)
                    if (r.Voiced() && r.targetNote == note && std::abs(r.cents) < 20.0)
                        cents.push_back(r.cents);
                return cents.size() >= 100;
            })) << "note "
                << note;
            perf.DispatchNoteEvent(NoteEvent::Make(0x80, uint8_t(note), 0));
            // The first 40 frames (100 ms) may still hear the note come in.
            // The median of the rest: a period the server misses on a busy
            // machine (an xrun, a gap in the sound for everyone) puts a few
            // readings off, never most of them.
            std::vector<double> held(cents.begin() + 40, cents.end());
            std::nth_element(held.begin(), held.begin() + long(held.size() / 2), held.end());
            const double median = held[held.size() / 2];
            worst = std::max(worst, std::abs(median));
            ++measured;
            EXPECT_NEAR(median, 0.0, 0.1) << table.DisplayName(t).toStdString() << ", note " << note;
        }
    }
    std::printf("[   info   ] %d notes in %d temperaments, worst median %.4f cent\n", measured,
                table.EntryCount(), worst);
    meter.Stop();
    perf.Destroy();
    jack_client_close(patch);
}

// A JACK server of the test's own, stopped under the meter.
TEST(PitchJack, AServerThatGoesAwayStopsOnlyTheMeter) {
    const QByteArray shared = qgetenv("JACK_DEFAULT_SERVER");
    // The name the other vanishing-server test uses: JACK has eight registry
    // slots and gives a dead server's slot back only to the same name.
    const QString name = QStringLiteral("kanvoxer-vanish");
    QProcess jackd;
    jackd.start(QStringLiteral("jackd"),
                {QStringLiteral("-n"), name, QStringLiteral("-S"), QStringLiteral("-d"),
                 QStringLiteral("dummy"), QStringLiteral("-r"), QStringLiteral("44100"),
                 QStringLiteral("-p"), QStringLiteral("256")});
    ASSERT_TRUE(jackd.waitForStarted(5000)) << "jackd did not start";
    qputenv("JACK_DEFAULT_SERVER", name.toUtf8());
    std::string why;
    ASSERT_TRUE(WaitUntil([&] { return JackServerRunning(&why); }, 10000)) << why;
    {
        auto targets = std::make_shared<CTargetSource>();
        CPitchMeter meter(targets);
        QString error;
        ASSERT_TRUE(meter.Start(std::make_unique<CRtAudioCapture>(AudioApi::Jack), &error))
            << error.toStdString();
        ASSERT_TRUE(WaitUntil([&] { return meter.ProcessedSamples() > 44100 / 4; }));
        // Closing the input raced RtAudio's own closing thread here once,
        // and hung: the watchdog prints every thread's stack and fails.
        Watchdog watchdog;
        watchdog.Arm(seconds(30), "the meter with its JACK server gone");
        jackd.terminate();
        ASSERT_TRUE(jackd.waitForFinished(10000));
        EXPECT_TRUE(WaitUntil([&] { return meter.GetState() == CPitchMeter::State::Lost; }));
        // Closing the input of a server that is gone neither hangs nor crashes.
        meter.Stop();
        EXPECT_EQ(meter.GetState(), CPitchMeter::State::Lost);
    }
    qputenv("JACK_DEFAULT_SERVER", shared);
}

// No JACK server of that name runs: the meter says so, not that JACK has
// no input device.
TEST(PitchJack, WithoutAServerTheMeterSaysTheServerIsNotRunning) {
    const QByteArray shared = qgetenv("JACK_DEFAULT_SERVER");
    qputenv("JACK_DEFAULT_SERVER", "kanvoxer-nobody-runs-this");
    CRtAudioCapture capture(AudioApi::Jack);
    QString error;
    EXPECT_FALSE(capture.Open(nullptr, &error));
    EXPECT_EQ(error, QString::fromUtf8("JACK サーバーが動いていません。"));
    qputenv("JACK_DEFAULT_SERVER", shared);
}

}  // namespace

}  // namespace pitch_jack_test
