// Devices that vanish under the running program: a JACK server of the test's
// own is stopped while a playback runs, a SysEx is on its way and the
// built-in synthesizer streams. The program must carry on, shut down without
// a hang, and reconnect once the server is back.
#include <gtest/gtest.h>

#include <QProcess>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "common/JackMidiPeer.h"
#include "common/JackServer.h"
#include "common/PerformanceFixture.h"
#include "common/Watchdog.h"
#include "midi/NoteEvent.h"
#include "sound/device/CRtAudioWaveOutDevice.h"

namespace test_vanishing_devices_jack {

namespace {

using namespace std::chrono;

// A JACK server for this test alone, so that stopping it leaves the shared
// one of the test run alone.
class PrivateJack {
public:
    // A fixed name: JACK keeps 8 server slots in its shared registry and
    // reclaims a dead server's slot only for a server of the same name.
    PrivateJack() : m_name("kanvoxer-vanish") {}
    ~PrivateJack() { Stop(); }
    bool Start() {
        // Output to nowhere: an unread pipe stalls a loaded server.
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("jackd"),
                        {QStringLiteral("-n"), QString::fromStdString(m_name), QStringLiteral("-S"),
                         QStringLiteral("-d"), QStringLiteral("dummy"), QStringLiteral("-r"),
                         QStringLiteral("44100"), QStringLiteral("-p"), QStringLiteral("256")});
        if (!m_process.waitForStarted(5000)) return false;
        for (int i = 0; i < 100; ++i) {
            std::string why;
            if (JackServerRunning(&why)) return true;
            std::this_thread::sleep_for(milliseconds(100));
        }
        return false;
    }
    void Stop() {
        if (m_process.state() == QProcess::NotRunning) return;
        // Gone under the program: its clients learn it only through their
        // shutdown callbacks.
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    QProcess m_process;
};

TEST(VanishingDevices, ProgramCarriesOnAndShutsDownCleanly) {
    const QByteArray shared = qgetenv("JACK_DEFAULT_SERVER");
    PrivateJack jack;
    qputenv("JACK_DEFAULT_SERVER", QByteArray::fromStdString(jack.Name()));
    ASSERT_TRUE(jack.Start()) << "jackd did not start";

    {
        // A shutdown that does not finish within a generous bound hangs:
        // the run fails with every thread's stack instead.
        Watchdog watchdog;
        watchdog.Arm(seconds(60), "the program's run and shutdown with its server gone");
        auto peer = std::make_unique<JackMidiPeer>();
        CRtMidiDevices devices({RtMidi::UNIX_JACK});
        RecordingPerformance perf(&devices);
        perf.SetWaveOutDevice(std::make_unique<CRtAudioWaveOutDevice>(AudioApi::Jack));
        perf.Create();
        std::string why;
        ASSERT_TRUE(ConnectToPeer(perf, devices, *peer, &why)) << why;
        ASSERT_FALSE(perf.Audio().OnNullDevice());

        // A playback on MIDI Out, a held note on the built-in source, a SysEx.
        perf.m_bSynth = 0;
        perf.SelectMemory(1);
        perf.DispatchNoteEvent(NoteEvent::Make(0x90, 60, 100));
        perf.m_bSynth = 1;
        perf.SelectMemory(1);
        perf.DispatchNoteEvent(NoteEvent::Make(0x90, 62, 100));
        const std::vector<uint8_t> sysEx = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x40,
                                            0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40,
                                            0x40, 0x40, 0x40, 0x40, 0x6F, 0xF7};
        perf.m_midiPort.Send({sysEx, std::nullopt});
        // The server goes while all of it is under way: the playback (a note
        // held for 3 s) runs and the SysEx has reached the peer.
        ASSERT_TRUE(PumpUntil([&] {
            bool sawSysEx = false;
            for (const auto& m : peer->Received()) sawSysEx = sawSysEx || (!m.empty() && m.front() == 0xF0);
            return sawSysEx && perf.RunningPlaybacks() > 0;
        }));

        jack.Stop();
        // The program goes on: notes, playback starts and sends fail quietly.
        for (int i = 0; i < 20; ++i) {
            perf.m_bSynth = i % 2;
            perf.DispatchNoteEvent(NoteEvent::Make(i % 2 ? 0x90 : 0x80, uint8_t(50 + i), 100));
            QCoreApplication::processEvents();  // the notices the sends queued
        }
        perf.SelectMemory(1);
        perf.SelectMemory(1);

        // The server comes back; the device dialog's reconnect finds it again.
        ASSERT_TRUE(jack.Start());
        peer = std::make_unique<JackMidiPeer>();
        EXPECT_TRUE(ConnectToPeer(perf, devices, *peer, &why, /*oldOutputGone=*/true)) << why;
        perf.m_bSynth = 0;
        perf.DispatchNoteEvent(NoteEvent::Make(0x90, 70, 100));
        EXPECT_TRUE(PumpUntil([&] { return peer->ReceivedCount() > 0; }, 5000));

        jack.Stop();
        perf.Destroy();  // with the server gone again
        peer.reset();
    }
    qputenv("JACK_DEFAULT_SERVER", shared);
}

}  // namespace

}  // namespace test_vanishing_devices_jack
