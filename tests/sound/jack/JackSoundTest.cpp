// The wave stream through a real JACK server (the private one that the test
// run starts, dummy driver at 44100 Hz): the engine plays on RtAudio's JACK
// API, a JACK client of the test records it, and the recording is checked for
// pitch and for gaps. Without a reachable server the test fails.
#include <gtest/gtest.h>
#include <jack/jack.h>

#include <QCoreApplication>
#include <QObject>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/MessageRecorder.h"
#include "sound/CQueuedWaveNotify.h"
#include "sound/SoundTestSupport.h"
#include "sound/device/CRtAudioWaveOutDevice.h"
#include "tuning/PitchRule.h"

namespace jack_sound_test {

namespace {

// A JACK client with one input port that keeps what arrives while recording.
class JackRecorder {
public:
    ~JackRecorder() {
        if (m_client) jack_client_close(m_client);
    }

    bool Open() {
        jack_status_t status;
        m_client = jack_client_open("kvx-sound-recorder", JackNoStartServer, &status);
        if (!m_client) return false;
        m_port = jack_port_register(m_client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        m_samples.assign(44100 * 20, 0.0f);
        return m_port && jack_set_process_callback(m_client, &JackRecorder::Process, this) == 0 &&
               jack_activate(m_client) == 0;
    }

    uint32_t SampleRate() const { return jack_get_sample_rate(m_client); }

    // Connects the first output port of the client whose name starts with
    // `client` to our input.
    bool ConnectFrom(const std::string& client) {
        const std::string pattern = "^" + client + "[^:]*:";
        const char** ports =
            jack_get_ports(m_client, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        if (!ports) return false;
        const bool connected = jack_connect(m_client, ports[0], jack_port_name(m_port)) == 0;
        jack_free(ports);
        return connected;
    }

    // Connects the output port named `port` ("client:port") to our input.
    bool ConnectPort(const std::string& port) {
        return jack_connect(m_client, port.c_str(), jack_port_name(m_port)) == 0;
    }
    jack_client_t* Client() const { return m_client; }

    void Start() { m_recording = true; }
    void Stop() { m_recording = false; }
    size_t Count() const { return m_count.load(std::memory_order_acquire); }
    std::vector<double> Take() const {
        return std::vector<double>(m_samples.begin(), m_samples.begin() + m_count.load());
    }

private:
    static int Process(jack_nframes_t frames, void* self) {
        auto* r = static_cast<JackRecorder*>(self);
        if (!r->m_recording) return 0;
        const auto* in = static_cast<const float*>(jack_port_get_buffer(r->m_port, frames));
        size_t at = r->m_count.load(std::memory_order_relaxed);
        for (jack_nframes_t k = 0; k < frames && at < r->m_samples.size(); ++k)
            r->m_samples[at++] = in[k];
        r->m_count.store(at, std::memory_order_release);
        return 0;
    }

    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
    std::vector<float> m_samples;
    std::atomic<size_t> m_count{0};
    std::atomic<bool> m_recording{false};
};

// Runs the UI thread's queued work (the buffer-done notices) until the
// recorder holds `seconds` more of sound: the test's time is the audio's own,
// however busy the machine. False after a generous minute.
bool PumpFor(const JackRecorder& recorder, double seconds) {
    const size_t until = recorder.Count() + size_t(seconds * recorder.SampleRate());
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (recorder.Count() < until) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(JackSoundTest, HeldNoteSoundsAtItsPitchWithoutAGap) {
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    ASSERT_NE(server, nullptr) << "JACK_DEFAULT_SERVER is not set: no private JACK server";
    JackRecorder recorder;
    ASSERT_TRUE(recorder.Open()) << "JACK server '" << server << "' is not reachable";
    ASSERT_EQ(recorder.SampleRate(), 44100u);

    MessageRecorder messages;
    FakeNoteSource source;
    source.cents[9] = -15.6;  // A lowered by 15.6 cents: 436.053 Hz
    const double expected = NoteFrequency(69, 440.0, source.cents.data(), 0);
    QObject ui;
    CAudioEngine* target = nullptr;
    CQueuedWaveNotify notify(&ui, [&target](WaveHeader* h) { target->OnWaveDone(h); });
    auto owned = std::make_unique<CRtAudioWaveOutDevice>(AudioApi::Jack);
    CRtAudioWaveOutDevice* device = owned.get();
    CAudioEngine engine(std::move(owned), &source, &notify);
    target = &engine;

    engine.StartAudio(200, CAudioEngine::RenderDriver::Thread);
    ASSERT_FALSE(engine.OnNullDevice())
        << "RtAudio's JACK output did not open: " << messages.texts.join(" / ").toStdString();
    EXPECT_EQ(device->OpenedApi(), AudioApi::Jack);
    EXPECT_TRUE(messages.texts.isEmpty());
    ASSERT_TRUE(recorder.ConnectFrom(CRtAudioWaveOutDevice::kStreamName));

    recorder.Start();
    ASSERT_TRUE(PumpFor(recorder, 0.3)) << "the recorder hears nothing";
    source.Press(69);
    // Longer than the ring (2.97 s): the buffers must come back to the device.
    ASSERT_TRUE(PumpFor(recorder, 4.5));
    source.Release(69);
    ASSERT_TRUE(PumpFor(recorder, 0.5));
    recorder.Stop();
    engine.StopAudio();
    QCoreApplication::processEvents();

    const std::vector<double> x = recorder.Take();
    ASSERT_GT(x.size(), 44100u * 4);
    size_t onset = 0;
    while (onset < x.size() && std::abs(x[onset]) < 0.002) ++onset;
    ASSERT_LT(onset, x.size()) << "nothing was heard";
    // The held stretch: from 0.1 s after the sound began to 4 s, well before
    // the release can arrive.
    const size_t from = onset + 4410, to = onset + 4 * 44100;
    ASSERT_LE(to, x.size());
    const std::vector<double> held(x.begin() + from, x.begin() + to);

    // No gap: a 436 Hz tone of this level passes zero within a sample or two;
    // eight quiet samples in a row are a dropout.
    size_t run = 0, longestQuiet = 0;
    for (double v : held) {
        run = std::abs(v) < 1e-4 ? run + 1 : 0;
        longestQuiet = std::max(longestQuiet, run);
    }
    EXPECT_LT(longestQuiet, 8u);

    // No break in the wave either: no step between samples larger than the
    // tone itself makes (from an offline render of the same note).
    FakeNoteSource offline;
    offline.cents = source.cents;
    offline.Press(69);
    const WaveFormat format;
    RingPosition at(format);
    std::vector<uint8_t> block(88200);
    at.Set(0);
    offline.RenderBlock(at, block.data(), 88200);
    at.Set(44100);
    offline.RenderBlock(at, block.data(), 88200);
    double toneStep = 0.0;
    for (size_t k = 1; k < 44100; ++k) {
        const int a = static_cast<int16_t>(block[2 * k - 2] | block[2 * k - 1] << 8);
        const int b = static_cast<int16_t>(block[2 * k] | block[2 * k + 1] << 8);
        toneStep = std::max(toneStep, std::abs(b - a) / 32768.0);
    }
    double largestStep = 0.0;
    for (size_t k = 1; k < held.size(); ++k)
        largestStep = std::max(largestStep, std::abs(held[k] - held[k - 1]));
    EXPECT_LT(largestStep, toneStep * 1.2 + 1e-4);

    const double measured = MeasureFrequency(held, 44100.0, expected);
    std::printf(
        "[   info   ] onset %.3f s after recording began, pitch %+.4f cents, longest "
        "quiet run %zu samples, largest step %.5f (tone %.5f)\n",
        onset / 44100.0, Cents(measured, expected), longestQuiet, largestStep, toneStep);
    EXPECT_NEAR(Cents(measured, expected), 0.0, 0.05)
        << "measured " << measured << " Hz, expected " << expected << " Hz";
}

// The built-in synthesizer's stream has two channels on a device with two
// (JACK's system:playback_1 and _2 here), both with the same sound: the
// ring is mono, the user hears it in both ears.
TEST(JackSoundTest, BothPlaybackPortsGetTheSound) {
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    ASSERT_NE(server, nullptr) << "JACK_DEFAULT_SERVER is not set: no private JACK server";
    JackRecorder left, right;
    ASSERT_TRUE(left.Open() && right.Open()) << "JACK server '" << server << "' is not reachable";

    MessageRecorder messages;
    FakeNoteSource source;
    QObject ui;
    CAudioEngine* target = nullptr;
    CQueuedWaveNotify notify(&ui, [&target](WaveHeader* h) { target->OnWaveDone(h); });
    CAudioEngine engine(std::make_unique<CRtAudioWaveOutDevice>(AudioApi::Jack), &source, &notify);
    target = &engine;
    engine.StartAudio(CAudioEngine::kAdaptiveLead, CAudioEngine::RenderDriver::Thread);
    ASSERT_FALSE(engine.OnNullDevice()) << messages.details.join(" / ").toStdString();

    // Each port of the stream plays into its own speaker.
    const std::string prefix = std::string(CRtAudioWaveOutDevice::kStreamName) + ":outport ";
    for (int channel = 0; channel < 2; ++channel) {
        const std::string port = prefix + std::to_string(channel);
        jack_port_t* p = jack_port_by_name(left.Client(), port.c_str());
        ASSERT_NE(p, nullptr) << port << " is missing";
        const std::string speaker = "system:playback_" + std::to_string(channel + 1);
        EXPECT_TRUE(jack_port_connected_to(p, speaker.c_str())) << port << " to " << speaker;
    }
    ASSERT_TRUE(left.ConnectPort(prefix + "0"));
    ASSERT_TRUE(right.ConnectPort(prefix + "1"));
    left.Start();
    right.Start();
    ASSERT_TRUE(PumpFor(left, 0.2));
    source.Press(69);
    ASSERT_TRUE(PumpFor(left, 0.5) && PumpFor(right, 0.1));
    left.Stop();
    right.Stop();
    engine.StopAudio();
    QCoreApplication::processEvents();

    // The two recordings began a period or so apart: each from its onset.
    auto fromOnset = [](const std::vector<double>& x) {
        size_t onset = 0;
        while (onset < x.size() && x[onset] == 0.0) ++onset;
        return std::vector<double>(x.begin() + long(onset), x.end());
    };
    const std::vector<double> l = fromOnset(left.Take()), r = fromOnset(right.Take());
    ASSERT_GT(l.size(), 4410u) << "nothing on the left";
    ASSERT_GT(r.size(), 4410u) << "nothing on the right";
    for (size_t k = 0; k < 4410; ++k) ASSERT_EQ(l[k], r[k]) << "frame " << k;
    EXPECT_TRUE(messages.texts.isEmpty());
}

}  // namespace

}  // namespace jack_sound_test
