// The built-in synthesizer through a real JACK server: notes sent into the
// program's MIDI In sound within a few periods with the adaptive lead, and
// the stream survives its server going away.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "common/JackMidiPeer.h"
#include "common/JackNoteProbe.h"
#include "common/JackServer.h"
#include "common/MessageRecorder.h"
#include "common/PrivateJackServer.h"
#include "midi/device/CRtMidiDevices.h"
#include "sound/AudioOutputNotices.h"
#include "sound/CQueuedWaveNotify.h"
#include "sound/SoundTestSupport.h"
#include "sound/WaveOutMessages.h"
#include "sound/device/CRtAudioWaveOutDevice.h"
#include "performance/Performance.h"

namespace note_to_sound_jack_test {

namespace {

// Runs the UI thread's queue until `done` holds; false after `seconds`.
template <class Pred>
bool PumpFor(Pred done, int seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::yield();
    }
    return true;
}

// Twelve notes, a quarter second apart, each at another phase of the
// period, sent by a JACK client of the test into the program's MIDI In; the
// same client records the program's audio. The time from each note-on to
// its first sample is counted on JACK's frame clock.
TEST(NoteToSoundJack, NotesFromMidiInSoundWithinThreePeriods) {
    std::string why;
    ASSERT_TRUE(JackServerRunning(&why)) << why;
    JackNoteProbe probe;
    ASSERT_TRUE(probe.Open()) << "the probe's JACK client did not open";
    const uint32_t period = probe.Period();
    const uint32_t rate = probe.Rate();

    CRtMidiDevices devices({RtMidi::UNIX_JACK});
    Performance perf(&devices, std::make_unique<CRtAudioWaveOutDevice>(AudioApi::Jack));
    perf.Create();
    ASSERT_FALSE(perf.Audio().OnNullDevice()) << "the JACK stream did not open";
    ASSERT_TRUE(perf.Audio().IsAdaptive());
    const int in = FindMidiDevice(devices, true, QStringLiteral(":to-kanvoxer"));
    const int out = FindMidiDevice(devices, false, QStringLiteral(":from-kanvoxer"));
    ASSERT_GE(in, 0) << MidiDeviceNames(devices, true);
    ASSERT_GE(out, 0) << MidiDeviceNames(devices, false);
    perf.Disconnect();
    perf.m_nMidiInDevice = uint32_t(in);
    perf.m_nMidiOutDevice = uint32_t(out);
    perf.Connect();
    ASSERT_TRUE(perf.m_midiPort.IsOutOpen());
    ASSERT_TRUE(probe.ListenTo(CRtAudioWaveOutDevice::kStreamName, false));

    std::vector<JackNoteProbe::Shot> shots;
    const uint32_t first = rate * 3 / 10, spacing = rate / 4;
    for (uint32_t i = 0; i < 12; ++i) {
        const uint32_t on = first + i * spacing + (i * 37) % period;
        shots.push_back({on, on + rate / 8, uint8_t(60 + i)});
    }
    probe.Start(shots, first + 12 * spacing + rate / 4);
    ASSERT_TRUE(PumpFor([&] { return probe.Done(); })) << "the server stopped running the clients";
    const uint32_t underruns = perf.Audio().Underruns();
    const uint32_t lead = perf.Audio().LeadFrames();
    perf.Destroy();

    // The built-in source is exact silence between the notes.
    std::vector<int64_t> frames = probe.Latencies(0.0f);
    std::string list;
    for (int64_t f : frames) list += std::to_string(f) + " ";
    std::printf("[   info   ] note to sound, frames (period %u, lead %u, underruns %u): %s\n",
                period, lead, underruns, list.c_str());
    ASSERT_TRUE(std::none_of(frames.begin(), frames.end(), [](int64_t f) { return f < 0; }))
        << "a note was not heard: " << list;
    std::nth_element(frames.begin(), frames.begin() + long(frames.size() / 2), frames.end());
    // Counted on JACK's frame clock: the period that delivers the press, the
    // one that renders it, and whatever the lead grew to on a busy machine
    // beyond one period. The fixed lead of 200 ms would be 35 periods;
    // bench_note_to_sound gives the real figures.
    EXPECT_LE(frames[frames.size() / 2], int64_t(2 * period + lead)) << list;
}

// The stream's JACK server stops under it: the user is told and the stream
// runs on the null device; once the server is back, the real device opens
// again (as the program does when the MIDI device dialog is closed) and the
// periods render on JACK's clock once more. (CTest runs each case in a
// process of its own: libjack serves one server per process at a time, and
// the MIDI devices of the case above keep a client on the shared one.)
TEST(NoteToSoundJack, TheStreamFallsBackWhenItsServerGoesAndReopens) {
    PrivateJackServer jack("kanvoxer-vanish-audio");
    ASSERT_TRUE(jack.Start()) << "jackd did not start";
    MessageRecorder messages;
    FakeNoteSource source;
    QObject ui;
    CAudioEngine* target = nullptr;
    CQueuedWaveNotify notify(
        &ui, [&target](WaveHeader* h) { target->OnWaveDone(h); },
        [&target] { target->OnDeviceLost(); });
    auto owned = std::make_unique<CRtAudioWaveOutDevice>(AudioApi::Jack);
    CRtAudioWaveOutDevice* device = owned.get();
    CAudioEngine engine(std::move(owned), &source, &notify);
    target = &engine;
    engine.StartAudio(CAudioEngine::kAdaptiveLead, CAudioEngine::RenderDriver::Thread);
    ASSERT_FALSE(engine.OnNullDevice()) << messages.details.join(" / ").toStdString();
    EXPECT_EQ(device->OpenedApi(), AudioApi::Jack);
    source.Press(69);
    auto advancesBy = [&](uint32_t frames) {
        const uint32_t from = engine.WrittenFrames();
        return PumpFor([&] { return engine.WrittenFrames() - from >= frames; });
    };
    ASSERT_TRUE(advancesBy(4410)) << "JACK's periods do not render";

    jack.Stop();
    ASSERT_TRUE(PumpFor([&] { return engine.OnNullDevice(); })) << "the loss was not noticed";
    // One box, a second after the loss (the time the other synthesizer has
    // to report its own).
    ASSERT_TRUE(PumpFor([&] { return !messages.texts.isEmpty(); }, 10));
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], WaveOutMessageText(kMsgWaveDeviceLost));
    EXPECT_TRUE(messages.details[0].contains(QStringLiteral("JACK")));
    EXPECT_TRUE(messages.details[0].contains(ReopenHint()));
    EXPECT_TRUE(engine.IsRunning());
    EXPECT_TRUE(advancesBy(4410)) << "the null device does not play";

    ASSERT_TRUE(jack.Start()) << "jackd did not start again";
    EXPECT_TRUE(engine.ReopenDevice());
    EXPECT_FALSE(engine.OnNullDevice());
    EXPECT_EQ(device->OpenedApi(), AudioApi::Jack);
    EXPECT_TRUE(advancesBy(4410)) << "the reopened stream does not render";
    EXPECT_EQ(messages.texts.size(), 1);
    engine.StopAudio();
}

}  // namespace

}  // namespace note_to_sound_jack_test
