// The General MIDI synthesizer through a real JACK server: the device plays on
// its own JACK stream, a JACK client of the test records it, and the recorded
// pitch is compared with an offline render of the same messages. And the
// stream's server stopped under it. CTest runs this program whole, so the
// offline references are rendered once.
#include <gtest/gtest.h>
#include <jack/jack.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>

#include "common/JackServer.h"
#include "common/MessageRecorder.h"
#include "common/PrivateJackServer.h"
#include "midi/NoteEvent.h"
#include "midi/device/CFluidSynthOut.h"
#include "midi/test_fluidsynth_pitch.h"

namespace test_fluidsynth_jack {

namespace {

using gmtest::kClearProgram;
using gmtest::kRate;

// A JACK client with two inputs that records into a fixed buffer. Its
// process callback runs on JACK's thread and only copies samples.
class Recorder {
public:
    explicit Recorder(size_t capacity) : m_samples(capacity) {
        const char* server = std::getenv("JACK_DEFAULT_SERVER");
        jack_status_t status;
        m_client = jack_client_open(
            "kvx-gm-rec", jack_options_t(JackNoStartServer | JackServerName), &status, server);
        if (!m_client) return;
        m_left = jack_port_register(m_client, "in_l", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        m_right = jack_port_register(m_client, "in_r", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(m_client, &Recorder::Process, this);
        jack_activate(m_client);
    }
    ~Recorder() {
        if (m_client) {
            jack_deactivate(m_client);
            jack_client_close(m_client);
        }
    }
    jack_client_t* Client() const { return m_client; }
    std::string PortName(bool left) const { return jack_port_name(left ? m_left : m_right); }

    void Start() { m_bRecording = true; }
    size_t Recorded() const { return m_nWritten.load(); }
    // Left and right mixed, as far as recorded; call after Stop.
    std::vector<float> Samples() const {
        return std::vector<float>(m_samples.begin(), m_samples.begin() + long(Recorded()));
    }
    void Stop() { m_bRecording = false; }

private:
    static int Process(jack_nframes_t frames, void* self) {
        auto* r = static_cast<Recorder*>(self);
        if (!r->m_bRecording) return 0;
        const auto* l = static_cast<const float*>(jack_port_get_buffer(r->m_left, frames));
        const auto* rr = static_cast<const float*>(jack_port_get_buffer(r->m_right, frames));
        size_t at = r->m_nWritten.load();
        for (jack_nframes_t i = 0; i < frames && at < r->m_samples.size(); ++i, ++at)
            r->m_samples[at] = 0.5f * (l[i] + rr[i]);
        r->m_nWritten.store(at);
        return 0;
    }

    jack_client_t* m_client = nullptr;
    jack_port_t* m_left = nullptr;
    jack_port_t* m_right = nullptr;
    std::vector<float> m_samples;
    std::atomic<size_t> m_nWritten{0};
    std::atomic<bool> m_bRecording{false};
};

uint32_t Cc(int number, int value) {
    return NoteEvent::Make(0xB0, uint8_t(number), uint8_t(value));
}

// What the program sends for a base frequency of 442 Hz and a temperament
// that lowers A by 15 cents, then the note A4.
void Tune(CFluidSynthOut& gm) {
    for (uint32_t w : {NoteEvent::ProgramChange(kClearProgram), Cc(101, 0), Cc(100, 1), Cc(6, 0x45),
                       Cc(38, 0x03), Cc(100, 127), Cc(101, 127)})
        ASSERT_EQ(gm.SendShort(w), MidiOutError::None);
    std::vector<uint8_t> tuning = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x40};
    for (int pc = 0; pc < 12; ++pc) tuning.push_back(pc == 9 ? 0x40 - 15 : 0x40);
    tuning.push_back(0x6F + 15);
    tuning.push_back(0xF7);
    ASSERT_EQ(gm.Send(tuning), MidiOutError::None);
}

// The pitch of note 69 after `tune`, rendered offline.
double RenderOfflinePitch(bool tuned) {
    CFluidSynthOut gm(CFluidSynthOut::AudioApi::Null, {gmtest::kTimGm6mb});
    if (tuned)
        Tune(gm);
    else
        gm.SendShort(NoteEvent::ProgramChange(kClearProgram));
    gm.SendShort(NoteEvent::Make(0x90, 69, 100));
    std::vector<float> l(size_t(1.3 * kRate)), r(l.size()), mono(l.size());
    gm.RenderOffline(l.data(), r.data(), int(l.size()));
    for (size_t i = 0; i < l.size(); ++i) mono[i] = 0.5f * (l[i] + r[i]);
    mono.erase(mono.begin(), mono.begin() + long(0.1 * kRate));
    return gmtest::MeasureFrequency(mono, 440.0);
}

double OfflinePitch(bool tuned) {
    static const double pitch[2] = {RenderOfflinePitch(false), RenderOfflinePitch(true)};
    return pitch[tuned ? 1 : 0];
}

// Waits for `done` while the UI thread's queue runs (messages arrive there);
// false when it does not come within `seconds`.
template <class Pred>
bool WaitFor(Pred done, int seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::yield();
    }
    return true;
}

TEST(FluidSynthJack, PlaysANoteAtItsTunedPitch) {
    std::string why;
    ASSERT_TRUE(JackServerRunning(&why)) << why;

    Recorder recorder(size_t(4 * kRate));
    ASSERT_TRUE(recorder.Client()) << "the recording client did not open";
    ASSERT_EQ(jack_get_sample_rate(recorder.Client()), CFluidSynthOut::kSampleRate);

    CFluidSynthOut gm(CFluidSynthOut::AudioApi::Jack, {gmtest::kTimGm6mb});
    ASSERT_TRUE(gm.HasInstruments());
    ASSERT_TRUE(gm.HasAudioStream()) << "the device's JACK stream did not open";

    const std::string pattern = std::string("^") + CFluidSynthOut::kStreamName + ":";
    const char** ports = jack_get_ports(recorder.Client(), pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                        JackPortIsOutput);
    ASSERT_TRUE(ports && ports[0] && ports[1]) << "no output ports named " << pattern;
    EXPECT_EQ(jack_connect(recorder.Client(), ports[0], recorder.PortName(true).c_str()), 0);
    EXPECT_EQ(jack_connect(recorder.Client(), ports[1], recorder.PortName(false).c_str()), 0);
    jack_free(ports);

    Tune(gm);
    recorder.Start();
    // Some silence first, so that the onset can be seen.
    ASSERT_TRUE(WaitFor([&] { return recorder.Recorded() >= size_t(0.1 * kRate); }))
        << "the server stopped running the clients";
    const size_t sentAt = recorder.Recorded();
    ASSERT_EQ(gm.SendShort(NoteEvent::Make(0x90, 69, 100)), MidiOutError::None);
    WaitFor([&] { return recorder.Recorded() >= size_t(3 * kRate); });
    recorder.Stop();
    gm.Reset();
    std::vector<float> take = recorder.Samples();
    ASSERT_GE(take.size(), size_t(3 * kRate)) << "the server stopped running the clients";

    size_t onset = 0;
    while (onset < take.size() && std::fabs(take[onset]) < 1e-4f) ++onset;
    ASSERT_LT(onset, take.size()) << "nothing was recorded from the synthesizer";
    std::cout << "onset " << (onset >= sentAt ? onset - sentAt : 0)
              << " frames after the period in which the note-on was sent\n";

    take.erase(take.begin(), take.begin() + long(onset + size_t(0.1 * kRate)));
    take.resize(std::min(take.size(), size_t(1.5 * kRate)));
    const double recorded = gmtest::MeasureFrequency(take, 440.0);
    const double offline = OfflinePitch(true);
    // The same synthesis, only through JACK: the same pitch.
    EXPECT_NEAR(gmtest::Cents(recorded, offline), 0.0, 0.05) << recorded << " Hz";
    // +7.85 cents for 442 Hz, -15 for A in the temperament.
    EXPECT_NEAR(gmtest::Cents(recorded, OfflinePitch(false)), 7.85 - 15.0, 0.5)
        << recorded << " Hz";
}

// The stream's JACK server stops under it: the user is told, the owner
// hears of it (to mark the device), and the synthesizer works on, rendering
// on the null device. A device opened once the server is back (as the
// program opens one when it reconnects) plays on the stream again.
TEST(FluidSynthJack, FallsBackToTheNullDeviceWhenTheServerGoes) {
    PrivateJackServer jack("kanvoxer-vanish-gm");
    ASSERT_TRUE(jack.Start()) << "jackd did not start";
    MessageRecorder messages;
    {
        CFluidSynthOut gm(CFluidSynthOut::AudioApi::Jack, {gmtest::kTimGm6mb});
        ASSERT_TRUE(gm.HasAudioStream()) << gm.AudioError().toStdString();
        std::atomic<int> lost{0};
        gm.SetAudioLostHandler([&] { ++lost; });
        ASSERT_EQ(gm.SendShort(NoteEvent::ProgramChange(kClearProgram)), MidiOutError::None);
        ASSERT_EQ(gm.SendShort(NoteEvent::Make(0x90, 69, 100)), MidiOutError::None);

        jack.Stop();
        ASSERT_TRUE(WaitFor([&] { return lost.load() == 1 && messages.texts.size() == 1; }))
            << "the loss was not reported";
        EXPECT_TRUE(gm.OnNullDevice());
        EXPECT_FALSE(gm.HasAudioStream());
        EXPECT_EQ(messages.icons[0], MessageIcon::Error);
        EXPECT_TRUE(messages.details[0].contains(QStringLiteral("JACK")))
            << messages.details[0].toStdString();
        // Everything is still accepted.
        EXPECT_EQ(gm.SendShort(NoteEvent::Make(0x80, 69, 100)), MidiOutError::None);
        gm.Reset();

        ASSERT_TRUE(jack.Start()) << "jackd did not start again";
        CFluidSynthOut again(CFluidSynthOut::AudioApi::Jack, {gmtest::kTimGm6mb});
        EXPECT_TRUE(again.HasAudioStream()) << again.AudioError().toStdString();
        EXPECT_FALSE(again.OnNullDevice());
        jack.Stop();  // both devices go with their server gone
    }
}

}  // namespace

}  // namespace test_fluidsynth_jack
