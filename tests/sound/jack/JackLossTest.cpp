// A JACK server that goes away under every JACK client of the program at
// once: the built-in synthesizer's stream, the General MIDI synthesizer's
// stream, the pitch meter's input and a MIDI In and Out port. Round after
// round a server of the test's own starts, everything opens on it, the
// server is killed (SIGTERM as a user's would stop, or SIGKILL as a crash),
// everything notices and is closed. libjack deadlocks when a client is
// opened while another thread closes one, which RtAudio does by itself when
// its server goes: a watchdog fails the test, with every thread's stack, if
// a step does not finish within seconds.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <chrono>
#include <csignal>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "common/JackMidiPeer.h"
#include "common/MessageRecorder.h"
#include "common/PrivateJackServer.h"
#include "common/Watchdog.h"
#include "midi/device/CFluidSynthOut.h"
#include "midi/device/CRtMidiDevices.h"
#include "pitch/CPitchMeter.h"
#include "pitch/CTargetSource.h"
#include "pitch/device/CRtAudioCapture.h"
#include "sound/AudioOutputNotices.h"
#include "sound/CQueuedWaveNotify.h"
#include "sound/SoundTestSupport.h"
#include "sound/device/CRtAudioWaveOutDevice.h"

namespace jack_loss_test {

namespace {

using namespace std::chrono;

// Runs the UI thread's queue (buffer notices, the lost notice, message
// boxes) until `done`; false after `ms`.
template <class F>
bool PumpUntil(F done, int ms) {
    const auto end = steady_clock::now() + milliseconds(ms);
    while (!done()) {
        if (steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(milliseconds(2));
    }
    return true;
}

// Waits for `done` without running the UI thread's queue; false after `ms`.
template <class F>
bool WaitWithoutEvents(F done, int ms) {
    const auto end = steady_clock::now() + milliseconds(ms);
    while (!done()) {
        if (steady_clock::now() > end) return false;
        std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
}

// The index of the first port whose name starts with `prefix`; -1 for none.
template <class Name>
int PortIndex(uint32_t count, Name name, const QString& prefix) {
    for (uint32_t i = 0; i < count; ++i) {
        QString n;
        if (name(i, &n) && n.startsWith(prefix)) return int(i);
    }
    return -1;
}

class NullMidiNotify : public IMidiNotify {
public:
    void PostMidiInData(uint32_t) override {}
};

// When the program closes everything after the server was told to go.
struct Timing {
    const char* name;
    bool waitForEnd;     // once the server's process has ended
    bool waitForNotice;  // once every client has noticed the loss
};
constexpr Timing kTimings[] = {{"at once", false, false},
                               {"after the server's end", true, false},
                               {"after every client noticed", true, true}};

// Both ways of going at each timing, twice.
constexpr int kRounds = 12;

TEST(JackLoss, KillingTheServerUnderEveryClientNeverHangsTheProgram) {
    Watchdog watchdog;
    // A name of its own: JACK keeps 8 server slots and gives a dead
    // server's slot back only to a server of the same name.
    PrivateJackServer server("kanvoxer-loss");
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const bool crash = round / int(std::size(kTimings)) % 2 == 1;
        watchdog.Arm(seconds(40), "the start of the JACK server");
        ASSERT_TRUE(server.Start()) << "jackd did not start";

        MessageRecorder messages;
        watchdog.Arm(seconds(20), "opening the streams, the input and the MIDI ports");
        FakeNoteSource source;
        QObject ui;
        CAudioEngine* target = nullptr;
        CQueuedWaveNotify notify(
            &ui,
            [&target](WaveHeader* h) {
                if (target) target->OnWaveDone(h);
            },
            [&target] {
                if (target) target->OnDeviceLost();
            });
        auto engine = std::make_unique<CAudioEngine>(
            std::make_unique<CRtAudioWaveOutDevice>(AudioApi::Jack), &source, &notify);
        target = engine.get();
        engine->StartAudio(CAudioEngine::kAdaptiveLead, CAudioEngine::RenderDriver::Thread);
        if (engine->OnNullDevice()) AudioOutputNotices::Flush();  // for the reason
        ASSERT_FALSE(engine->OnNullDevice()) << messages.details.join(" / ").toStdString();
        source.Press(69);

        auto gm = std::make_unique<CFluidSynthOut>(CFluidSynthOut::AudioApi::Jack,
                                                   QStringList{});
        ASSERT_TRUE(gm->HasAudioStream()) << gm->AudioError().toStdString();
        gm->SendShort(0x647890);

        CPitchMeter meter(std::make_shared<CTargetSource>());
        QString error;
        ASSERT_TRUE(meter.Start(std::make_unique<CRtAudioCapture>(AudioApi::Jack), &error))
            << error.toStdString();

        auto peer = std::make_unique<JackMidiPeer>();
        CRtMidiDevices devices({RtMidi::UNIX_JACK});
        NullMidiNotify midiNotify;
        const int in = PortIndex(
            devices.InCount(), [&](uint32_t i, QString* n) { return devices.InName(i, n); },
            QStringLiteral("kvx-peer"));
        const int out = PortIndex(
            devices.OutCount(), [&](uint32_t i, QString* n) { return devices.OutName(i, n); },
            QStringLiteral("kvx-peer"));
        ASSERT_GE(in, 0);
        ASSERT_GE(out, 0);
        auto midiIn = devices.OpenIn(uint32_t(in), &midiNotify);
        auto midiOut = devices.OpenOut(uint32_t(out));
        ASSERT_TRUE(midiIn && midiOut);
        midiIn->Start();

        // Everything runs: the streams play and the meter hears.
        ASSERT_TRUE(PumpUntil(
            [&] {
                return engine->Device().PlayedFrames() > 2048 && meter.ProcessedSamples() > 2048;
            },
            10000));
        midiOut->SendShort(0x407890);

        // Closing races whatever the clients' own threads do about the loss:
        // everything is closed at once while the server goes, once its
        // process has ended, or once every client has noticed.
        const Timing timing = kTimings[round % std::size(kTimings)];
        watchdog.Arm(seconds(20), std::string(crash ? "a JACK server killed (SIGKILL)"
                                                    : "a JACK server stopped (SIGTERM)") +
                                      ", closing " + timing.name);
        server.Signal(crash);
        if (timing.waitForEnd) {
            if (crash)
                server.Kill();
            else
                server.Stop();
        }
        if (timing.waitForNotice) {
            // Each client learns it in its own way: the built-in stream's
            // watch marks it lost (the notice waits in the UI thread's
            // queue), the General MIDI stream moves to its null device, the
            // meter hears nothing for a second.
            EXPECT_TRUE(WaitWithoutEvents(
                [&] {
                    return engine->Device().IsLost() && gm->OnNullDevice() &&
                           meter.GetState() == CPitchMeter::State::Lost;
                },
                10000))
                << "built-in lost " << engine->Device().IsLost() << ", General MIDI "
                << gm->OnNullDevice() << ", meter state " << int(meter.GetState());
            // Both reports wait in the queue: the user is told once, of both.
            EXPECT_TRUE(PumpUntil([&] { return engine->OnNullDevice(); }, 10000));
            AudioOutputNotices::Flush();
            EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8(
                                          "オリジナル音源と内蔵 GM 音源のオーディオ出力装置"
                                          "が使えなくなりました。音は鳴りません")});
            // The sends of a vanished server fail quietly.
            midiOut->SendShort(0x007890);
            gm->SendShort(0x007890);
        }

        watchdog.Arm(seconds(20), "closing everything of the vanished server");
        meter.Stop();
        midiIn.reset();
        midiOut.reset();
        gm.reset();
        engine->StopAudio();
        // Notices still queued for it find no engine.
        target = nullptr;
        engine.reset();
        QCoreApplication::processEvents();
        AudioOutputNotices::Flush();  // what this round reported stays in it
        server.Stop();
        // The test's own peer last, once the server has ended: it is no part
        // of the program, and libjack crashes when a port is unregistered
        // while its server dies.
        peer.reset();
        watchdog.Disarm();
    }
}

}  // namespace

}  // namespace jack_loss_test
