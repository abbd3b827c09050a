// Mode changes by the memory and record commands.
#include <gtest/gtest.h>

#include "common/PerformanceFixture.h"
#include "midi/CSimulatedClock.h"
#include "midi/NoteEvent.h"
#include "tuning/ScaleTuning.h"

namespace test_modes {

namespace {

using NoteEvent::Make;

// Each test gets its own loopback devices and a simulated clock that the RecordingPerformance
// shares, and Create runs before every test body.
struct ModeFixture : ::testing::Test {
    CLoopbackMidiDevices devices;
    std::shared_ptr<CSimulatedClock> clock = std::make_shared<CSimulatedClock>();
    RecordingPerformance perf{&devices, clock};
    void SetUp() override { perf.Create(); }
    // Counts the System Exclusive messages among everything the loopback device has received, so a
    // test can tell whether a tuning set was sent.
    int SysExCount() {
        int n = 0;
        for (const auto& m : devices.SentMessages()) n += m.sysEx ? 1 : 0;
        return n;
    }
};

// Selecting a memory in Idle enters Play. Selecting the selected memory again returns to Idle, and
// any other memory stays in Play. Record toggles between Play and Record and is ignored in Idle.
TEST_F(ModeFixture, MemoryAndRecordCommandsFollowTheModeTable) {
    EXPECT_EQ(perf.CurrentMode(), Mode::Idle);
    perf.OnRecord();  // disabled in Idle
    EXPECT_EQ(perf.CurrentMode(), Mode::Idle);
    perf.SelectMemory(4);
    EXPECT_EQ(perf.CurrentMode(), Mode::Play);
    EXPECT_EQ(perf.SelectedMemory(), 4);
    perf.SelectMemory(4);  // the selected one again
    EXPECT_EQ(perf.CurrentMode(), Mode::Idle);
    perf.SelectMemory(5);
    perf.SelectMemory(2);  // another memory: stays in Play
    EXPECT_EQ(perf.CurrentMode(), Mode::Play);
    EXPECT_EQ(perf.SelectedMemory(), 2);
    perf.OnRecord();
    EXPECT_EQ(perf.CurrentMode(), Mode::Record);
    perf.SelectMemory(6);  // disabled in Record
    EXPECT_EQ(perf.SelectedMemory(), 2);
    perf.OnRecord();
    EXPECT_EQ(perf.CurrentMode(), Mode::Play);
    EXPECT_EQ(perf.modified, 1);  // the recording was stored, even an empty one
    EXPECT_EQ(perf.m_ppMemories[2]->m_nCount, 0);
    // Six accepted commands changed the mode or the memory, so each one should have redrawn the
    // memory status at least once.
    EXPECT_GE(perf.memoryStatusDraws, 6);
}

// The shift is the pressed note's distance from the phrase's first pitch class. Pressing 65 gives
// 5 and pressing 63 gives 3. A real mode change sets it back to 0.
TEST_F(ModeFixture, EveryModeChangeResetsTheTuningShift) {
    perf.SelectMemory(0);
    perf.DispatchNoteEvent(Make(0x90, 65, 100));
    EXPECT_EQ(perf.m_nTuningShift, 5);
    perf.SelectMemory(1);  // Play to Play: no mode change
    EXPECT_EQ(perf.m_nTuningShift, 5);
    perf.OnRecord();
    EXPECT_EQ(perf.m_nTuningShift, 0);
    perf.OnRecord();
    perf.DispatchNoteEvent(Make(0x90, 63, 100));
    EXPECT_EQ(perf.m_nTuningShift, 3);
    perf.SelectMemory(1);
    EXPECT_EQ(perf.m_nTuningShift, 0);
    // Ends the runs the two presses started so that none outlives the test.
    perf.StopPlaybacks();
}

// The row's bytes 0x38 to 0x43 make every sent slot easy to recognise in the received bytes.
TEST_F(ModeFixture, LeavingPlayOnMidiOutRestoresTheUnturnedTuning) {
    uint8_t row[12];
    for (int i = 0; i < 12; ++i) row[i] = uint8_t(0x38 + i);
    const auto set = BuildTuningMessages(row);
    std::copy(set.begin(), set.end(), perf.m_tuningSysEx.begin());

    perf.SelectMemory(3);
    perf.SelectMemory(3);  // built-in source: nothing to send
    EXPECT_EQ(SysExCount(), 0);

    // A value of 0 routes sound to MIDI Out, which is the only source that takes tuning messages.
    perf.m_bSynth = 0;
    perf.SelectMemory(3);
    perf.SelectMemory(3);
    ASSERT_EQ(SysExCount(), 1);
    // Leaving Play sends the 22 bytes at the start of the set, which is the slot with shift 0.
    EXPECT_EQ(devices.SentMessages().back().bytes, std::vector<uint8_t>(set.begin(), set.begin() + 22));

    perf.Disconnect();  // port closed: nothing is sent
    perf.SelectMemory(3);
    perf.SelectMemory(3);
    EXPECT_EQ(SysExCount(), 1);
}

// Pitches are stored relative to the first note, so 64 after 60 becomes 4. Both held keys get
// note-offs at the recording's end.
TEST_F(ModeFixture, DisconnectEndsARecording) {
    perf.SelectMemory(2);
    perf.OnRecord();
    perf.DispatchNoteEvent(Make(0x90, 60, 100));
    perf.DispatchNoteEvent(Make(0x90, 64, 100));
    perf.OnDisconnect();
    EXPECT_EQ(perf.CurrentMode(), Mode::Play);
    // Both keys are still held: the memory releases them where it ends.
    EXPECT_EQ(perf.m_ppMemories[2]->m_nCount, 4);
    EXPECT_EQ(perf.m_ppMemories[2]->m_events[1], Make(0x90, 4, 100));
    EXPECT_EQ(perf.m_ppMemories[2]->m_events[2], Make(0x80, 0, 0));
    EXPECT_EQ(perf.m_ppMemories[2]->m_events[3], Make(0x80, 4, 0));
    perf.OnConnect();
    EXPECT_TRUE(perf.m_midiPort.IsOutOpen());
}

// The clock takes microseconds, so 1000 ms is 1,000,000 µs. Stored times count from the first
// event: 1300 − 1000 = 300.
TEST_F(ModeFixture, RecordingC4E4G4IntoMemoryThree) {
    perf.SelectMemory(2);
    perf.OnRecord();
    const std::pair<uint32_t, uint32_t> played[] = {
        {Make(0x90, 60, 100), 1000}, {Make(0x80, 60, 100), 1300}, {Make(0x90, 64, 100), 1500},
        {Make(0x80, 64, 100), 1800}, {Make(0x90, 67, 100), 2000}, {Make(0x80, 67, 100), 2600}};
    for (const auto& [word, t] : played) {
        clock->SetMicros(int64_t(t) * 1000);
        perf.DispatchNoteEvent(word);
    }
    perf.OnRecord();
    const CPhrase& m = *perf.m_ppMemories[2];
    ASSERT_EQ(m.m_nCount, 6);
    // Each word is velocity 0x64, then the pitch relative to C4, then the status byte. Note-offs
    // keep their velocity of 100.
    const uint32_t words[] = {0x00640090, 0x00640080, 0x00640490,
                              0x00640480, 0x00640790, 0x00640780};
    const uint32_t times[] = {0, 300, 500, 800, 1000, 1600};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(m.m_events[size_t(i)], words[i]) << i;
        EXPECT_EQ(m.m_times[size_t(i)], times[i]) << i;
    }
    EXPECT_EQ(m.m_nFirstPitchClass, 0);
    // Storing the recording empties the recording buffer for the next one.
    EXPECT_EQ(perf.m_pRecording->m_nCount, 0);
}

}  // namespace

}  // namespace test_modes
