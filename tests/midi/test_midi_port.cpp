// The MIDI port: opening and closing, whole messages and batches from several
// threads, and the errors of a send.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/PerformanceFixture.h"
#include "common/SimulatedTime.h"
#include "midi/NoteEvent.h"
#include "midi/ui/MidiOutErrorText.h"

namespace test_midi_port {

namespace {

const std::vector<uint8_t> kTuning = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x40,
                                      0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40,
                                      0x40, 0x40, 0x40, 0x40, 0x6F, 0xF7};

struct PortFixture : ::testing::Test {
    CLoopbackMidiDevices devices;
    std::shared_ptr<CSimulatedClock> clock = std::make_shared<CSimulatedClock>(1'000'000);
    RecordingPerformance perf{&devices, clock};
    void SetUp() override { perf.Create(); }
    CMidiPort& port() { return perf.m_midiPort; }
};

// A batch from one thread and single notes from another: each message whole,
// and nothing of the other thread between the messages of the batch.
TEST_F(PortFixture, ABatchGoesOutWithNothingInBetween) {
    MidiBatch batch;
    batch.push_back({kTuning, std::nullopt});
    batch.push_back(MidiMessage::Short(NoteEvent::ProgramChange(19)));
    std::atomic<bool> go{false};
    std::thread notes([&] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < 200; ++i) port().SendShort(NoteEvent::Make(0x90, 60, 100));
    });
    go = true;
    for (int i = 0; i < 50; ++i) EXPECT_EQ(port().SendBatch(batch), MidiOutError::None);
    notes.join();
    const auto sent = devices.SentMessages();
    ASSERT_EQ(sent.size(), 300u);
    for (size_t i = 0; i < sent.size(); ++i) {
        if (!sent[i].sysEx) continue;
        EXPECT_EQ(sent[i].bytes, kTuning);
        ASSERT_LT(i + 1, sent.size());
        EXPECT_EQ(sent[i + 1].word, NoteEvent::ProgramChange(19)) << "after the tuning at " << i;
    }
}

struct FailureCase {
    const char* name;
    MidiOutError error;
    const char* message;
};
void PrintTo(const FailureCase& row, std::ostream* os) { *os << row.name; }

class SysExFailure : public PortFixture, public ::testing::WithParamInterface<FailureCase> {};

// The error comes back from the send itself, on whatever thread sent, and the
// port serves the next sender at once; the text is the user's.
TEST_P(SysExFailure, ComesBackTypedAndTheNextSendGoesOut) {
    const FailureCase& c = GetParam();
    devices.SetSysExError(c.error);
    std::thread sender([&] { EXPECT_EQ(port().Send({kTuning, std::nullopt}), c.error); });
    sender.join();
    EXPECT_EQ(port().SendShort(0x00643C90), MidiOutError::None);
    EXPECT_EQ(devices.SentShortWords(), std::vector<uint32_t>{0x00643C90});
    EXPECT_EQ(MidiOutErrorText(c.error), QString::fromUtf8(c.message));
}

INSTANTIATE_TEST_SUITE_P(Errors, SysExFailure,
                         ::testing::Values(FailureCase{"Refused", MidiOutError::DeviceFailed,
                                                       "SysExバッファの書き込みに失敗しました"},
                                           FailureCase{"Gone", MidiOutError::DeviceGone,
                                                       "SysExバッファの書き込みに失敗しました"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A playback's tuning message goes out on the scheduler's thread; its failure
// reaches the UI thread once, typed, where the user is told.
TEST_F(PortFixture, ARunsFailedTuningMessageIsToldOnTheUiThread) {
    perf.m_bSynth = 0;
    perf.m_nTemperament = 1;  // a temperament from the file: the run retunes first
    perf.PublishPlaybackSettings();
    perf.SelectMemory(1);
    devices.SetSysExError(MidiOutError::DeviceGone);
    devices.ClearSent();
    perf.DispatchNoteEvent(0x00643C90);
    ASSERT_TRUE(PumpUntil([&] { return !perf.midiOutErrors.empty(); }));
    EXPECT_EQ(perf.midiOutErrors, std::vector<MidiOutError>{MidiOutError::DeviceGone});
    // The program change of the prelude and the note went out all the same.
    ASSERT_TRUE(PumpUntil([&] { return devices.SentShortWords().size() >= 2; }));
    EXPECT_EQ(devices.SentShortWords()[0], NoteEvent::ProgramChange(0));
    ASSERT_TRUE(RunPlaybacksToEnd(*clock, perf));
    QCoreApplication::processEvents();
    EXPECT_EQ(perf.midiOutErrors.size(), 1u);
}

TEST_F(PortFixture, SendWithOutputClosedIsNotOpenAndSaysPrepare) {
    perf.Disconnect();
    EXPECT_EQ(port().Send({kTuning, std::nullopt}), MidiOutError::NotOpen);
    EXPECT_EQ(port().SendShort(0x00643C90), MidiOutError::NotOpen);
    EXPECT_EQ(MidiOutErrorText(MidiOutError::NotOpen),
              QStringLiteral("SysExバッファの準備に失敗しました"));
    EXPECT_TRUE(devices.SentMessages().empty());
}

TEST_F(PortFixture, NothingToSendIsAnInvalidMessage) {
    EXPECT_EQ(port().Send({{}, std::nullopt}), MidiOutError::InvalidMessage);
    EXPECT_EQ(port().SendShort(0x00643C), MidiOutError::InvalidMessage);  // no status byte
    EXPECT_EQ(MidiOutErrorText(MidiOutError::InvalidMessage),
              QStringLiteral("SysExバッファの準備に失敗しました"));
    EXPECT_TRUE(devices.SentMessages().empty());
}

// In a batch, only a system-exclusive message's failure is reported, and the
// messages after it still go out.
TEST_F(PortFixture, ABatchReportsItsTuningMessageAndSendsTheRest) {
    devices.SetSysExError(MidiOutError::DeviceFailed);
    MidiBatch batch{MidiMessage::Short(0x000000B0 | 101 << 8),
                    {kTuning, std::nullopt},
                    MidiMessage::Short(NoteEvent::ProgramChange(5))};
    EXPECT_EQ(port().SendBatch(batch), MidiOutError::DeviceFailed);
    EXPECT_EQ(devices.SentShortWords(),
              (std::vector<uint32_t>{0x000065B0, NoteEvent::ProgramChange(5)}));
    perf.Disconnect();
    EXPECT_EQ(port().SendBatch({MidiMessage::Short(NoteEvent::ProgramChange(5))}),
              MidiOutError::None);  // a short message alone: nothing to report
}

TEST_F(PortFixture, ClosingResetsTheOutput) {
    const int resets = devices.ResetCount();
    perf.Disconnect();
    EXPECT_EQ(devices.ResetCount(), resets + 1);
    EXPECT_FALSE(port().IsOutOpen());
    EXPECT_FALSE(devices.OutOpen());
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
    perf.m_ppMemories[1]->m_times[1] = 300;  // memory 2: on at 0, off at 300 ms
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
