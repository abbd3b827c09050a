// The MIDI port: opening and closing, and the ordering of a SysEx in flight.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/MessageRecorder.h"
#include "common/PerformanceFixture.h"
#include "common/SimulatedTime.h"
#include "midi/NoteEvent.h"

namespace test_midi_port {

namespace {

const uint8_t kTuning[22] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x40, 0x40, 0x40, 0x40,
                             0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x6F, 0xF7};

struct PortFixture : ::testing::Test {
    CLoopbackMidiDevices devices;
    std::shared_ptr<CSimulatedClock> clock = std::make_shared<CSimulatedClock>(1'000'000);
    RecordingPerformance perf{&devices, clock};
    MessageRecorder messages;
    void SetUp() override { perf.Create(); }
    CMidiPort& port() { return perf.m_midiPort; }
    CMidiOutLock& lock() { return *perf.m_pMidiOutLock; }
};

TEST_F(PortFixture, SysExFromAnotherThreadHoldsOtherSendersUntilFinishedOnUiThread) {
    devices.SetManualSysExCompletion(true);
    std::thread sender([&] {
        EXPECT_EQ(port().SendSysEx(kTuning, 22), 0);
        // The sender itself goes on sending while its SysEx is in flight.
        EXPECT_TRUE(port().SendShortLocked(0x000000C0));
    });
    sender.join();

    std::atomic<bool> otherSent{false};
    std::thread other([&] {
        port().SendShortLocked(0x00643C90);
        otherSent = true;
    });
    // Nothing completes the SysEx yet: the other thread must wait, and it
    // does wait, in the lock (the UI queue is pumped meanwhile, so a
    // completion that came anyway would be handled).
    ASSERT_TRUE(PumpUntil([&] { return lock().Waiters() == 1; }));
    EXPECT_FALSE(otherSent);
    EXPECT_EQ(devices.SentMessages().size(), 2u);

    ASSERT_TRUE(devices.CompleteSysEx());  // the device reports done, queued to the UI thread
    ASSERT_TRUE(PumpUntil([&] { return otherSent.load(); }));
    other.join();
    const auto sent = devices.SentMessages();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_TRUE(sent[0].sysEx);
    EXPECT_EQ(sent[0].bytes, std::vector<uint8_t>(kTuning, kTuning + 22));
    EXPECT_EQ(sent[1].word, 0x000000C0u);
    EXPECT_EQ(sent[2].word, 0x00643C90u);
    EXPECT_EQ(port().SysExInFlight(), 0u);
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(PortFixture, UiThreadSendsWhileItsOwnSysExIsInFlight) {
    devices.SetManualSysExCompletion(true);
    ASSERT_EQ(port().SendSysEx(kTuning, 22), 0);
    EXPECT_TRUE(port().SendShortLocked(0x00643C90));  // must not wait for itself
    perf.DispatchNoteEvent(0x00643C80);               // nor must the dispatch
    devices.CompleteSysEx();
    ASSERT_TRUE(PumpUntil([&] { return port().SysExInFlight() == 0; }));
    EXPECT_EQ(perf.m_pMidiOutLock->Depth(), 0);
}

TEST_F(PortFixture, UiThreadNeverWaitsForACompletionOnlyItCanHandle) {
    // A playback thread's SysEx is done at the device, but its notice sits in
    // the UI thread's queue while the UI thread wants to send.
    std::thread sender([&] { EXPECT_EQ(port().SendSysEx(kTuning, 22), 0); });
    sender.join();
    EXPECT_TRUE(perf.m_pMidiOutLock->IsHeldByOtherThread());
    EXPECT_TRUE(port().SendShortLocked(0x00643C90));  // finishes the SysEx itself
    EXPECT_EQ(port().SysExInFlight(), 0u);
    // The queued notice arrives later and is ignored.
    QCoreApplication::processEvents();
    EXPECT_EQ(perf.m_pMidiOutLock->Depth(), 0);
}

struct FailureCase {
    const char* name;
    void (CLoopbackMidiDevices::*inject)(bool);
    const char* message;
    bool resultZero;
};
void PrintTo(const FailureCase& row, std::ostream* os) { *os << row.name; }

class SysExFailure : public PortFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SysExFailure, ReleasesAtOnceAndSaysWhy) {
    const FailureCase& c = GetParam();
    (devices.*c.inject)(true);
    std::thread sender([&] {
        const int result = port().SendSysEx(kTuning, 22);
        EXPECT_EQ(result == 0, c.resultZero);
    });
    sender.join();
    QCoreApplication::processEvents();
    // Another thread gets through at once.
    std::thread other([&] { EXPECT_TRUE(port().SendShortLocked(0x00643C90)); });
    ASSERT_TRUE(PumpUntil([&] { return devices.SentShortWords().size() == 1; }));
    other.join();
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], QString::fromUtf8(c.message));
    EXPECT_EQ(perf.m_pMidiOutLock->Depth(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SysExFailure,
    ::testing::Values(
        FailureCase{"Prepare", &CLoopbackMidiDevices::SetPrepareFails,
                    "SysExバッファの準備に失敗しました", false},
        FailureCase{"Send", &CLoopbackMidiDevices::SetSendLongFails,
                    "SysExバッファの書き込みに失敗しました", false},
        FailureCase{"Unprepare", &CLoopbackMidiDevices::SetUnprepareFails,
                    "SysExバッファの後処理に失敗しました", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PortFixture, SendWithOutputClosedFailsWithPrepareMessage) {
    perf.Disconnect();
    EXPECT_NE(port().SendSysEx(kTuning, 22), 0);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], QStringLiteral("SysExバッファの準備に失敗しました"));
}

TEST_F(PortFixture, NoticeWithoutDoneFlagChangesNothing) {
    devices.SetManualSysExCompletion(true);
    ASSERT_EQ(port().SendSysEx(kTuning, 22), 0);
    MidiHeader stranger;
    EXPECT_FALSE(port().FinishSysEx(&stranger));
    EXPECT_FALSE(port().FinishSysEx(nullptr));
    EXPECT_EQ(port().SysExInFlight(), 1u);  // the real one is not done yet
    devices.CompleteSysEx();
    ASSERT_TRUE(PumpUntil([&] { return port().SysExInFlight() == 0; }));
}

// A device that goes away never reports done: closing gives up what is
// pending, the UI thread's own send at once, another thread's once its 2 s
// have passed (before that, nobody but its sender reaches the port).
TEST_F(PortFixture, ClosingAbandonsPendingSysExAndReleasesTheLock) {
    for (bool otherThread : {false, true}) {
        SCOPED_TRACE(otherThread ? "sent by a playback thread" : "sent by the UI thread");
        perf.Connect();
        devices.SetManualSysExCompletion(true);
        if (otherThread) {
            std::thread sender([&] { port().SendSysEx(kTuning, 22); });
            sender.join();
            clock->AdvanceMillis(2001);
        } else {
            port().SendSysEx(kTuning, 22);
        }
        EXPECT_EQ(perf.m_pMidiOutLock->Depth(), 1);
        const int resets = devices.ResetCount();
        perf.Disconnect();
        EXPECT_EQ(port().SysExInFlight(), 0u);
        EXPECT_EQ(perf.m_pMidiOutLock->Depth(), 0);
        EXPECT_EQ(devices.ResetCount(), resets + 1);
        EXPECT_FALSE(port().IsOutOpen());
    }
}

// A device that never reports a SysEx done must not keep MIDI Out from
// everyone else for ever: after 2 s the UI thread gives the send up and
// releases its hold. A completion that still comes later changes nothing.
TEST_F(PortFixture, SysExThatNeverCompletesIsGivenUpAfterTwoSeconds) {
    devices.SetManualSysExCompletion(true);
    std::thread sender([&] { EXPECT_EQ(port().SendSysEx(kTuning, 22), 0); });
    sender.join();
    clock->AdvanceMillis(2000);
    port().FinishCompletedSysEx();
    EXPECT_EQ(port().SysExInFlight(), 1u);
    EXPECT_TRUE(perf.m_pMidiOutLock->IsHeldByOtherThread());
    clock->SetMicros(clock->NowMicros() + 1);
    port().FinishCompletedSysEx();
    EXPECT_EQ(port().SysExInFlight(), 0u);
    EXPECT_EQ(perf.m_pMidiOutLock->Depth(), 0);
    std::thread other([&] { EXPECT_TRUE(port().SendShortLocked(0x00643C90)); });
    other.join();
    ASSERT_TRUE(devices.CompleteSysEx());
    QCoreApplication::processEvents();
    EXPECT_EQ(perf.m_pMidiOutLock->Depth(), 0);
    EXPECT_EQ(devices.SentShortWords(), std::vector<uint32_t>{0x00643C90});
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(PortFixture, NoInputDeviceLeavesOutputUsable) {
    perf.Disconnect();
    perf.m_nMidiInDevice = kNoMidiDevice;
    perf.Connect();
    EXPECT_FALSE(devices.InOpen());
    EXPECT_TRUE(port().IsOutOpen());
    perf.m_bSynth = 0;
    perf.DispatchNoteEvent(0x00643C90);
    EXPECT_EQ(devices.SentShortWords(), std::vector<uint32_t>{0x00643C90});
}

TEST_F(PortFixture, PlaybackOutlivingADisconnectSendsNothingToTheNextPort) {
    perf.m_bSynth = 0;
    perf.m_ppMemories[1]->m_pTimes[1] = 300;  // memory 2: on at 0, off at 300 ms
    perf.SelectMemory(1);
    devices.ClearSent();
    perf.DispatchNoteEvent(0x00643C90);
    ASSERT_TRUE(PumpUntil([&] { return devices.SentShortWords().size() >= 2; }));
    perf.Disconnect();
    perf.Connect();
    devices.ClearSent();
    ASSERT_TRUE(RunPlaybacksToEnd(*clock, perf));
    EXPECT_TRUE(devices.SentShortWords().empty());
}

}  // namespace

}  // namespace test_midi_port
