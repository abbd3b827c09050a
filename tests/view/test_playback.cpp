// Phrase playback from a played note: timing, transposition, the turned
// temperament, and what reaches each sound source.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "common/PerformanceFixture.h"
#include "midi/NoteEvent.h"
#include "tuning/ScaleTuning.h"

namespace {

using namespace std::chrono;
using NoteEvent::Make;

struct PlaybackFixture : ::testing::Test {
    CLoopbackMidiDevices devices;
    RecordingPerformance perf{&devices};
    void SetUp() override { perf.Create(); }
    void WaitForPlaybacks() { ASSERT_TRUE(PumpUntil([&] { return perf.RunningPlaybacks() == 0; }, 10000)); }
};

TEST_F(PlaybackFixture, MemoryOneFromD4PlaysTheTriadOnTime) {
    perf.m_bSynth = 0;
    perf.SelectMemory(0);
    devices.ClearSent();
    // Each arrival is timed by a watcher that polls the loopback output.
    std::vector<std::pair<uint32_t, long>> arrivals;
    const auto t0 = steady_clock::now();
    perf.DispatchNoteEvent(Make(0x90, 62, 100));
    EXPECT_EQ(perf.m_nTuningShift, 2);
    EXPECT_EQ(perf.m_nLastNote, 62);
    size_t seen = 0;
    while (perf.RunningPlaybacks() > 0 || seen < devices.SentShortWords().size()) {
        const auto words = devices.SentShortWords();
        const long ms = long(duration_cast<milliseconds>(steady_clock::now() - t0).count());
        for (; seen < words.size(); ++seen) arrivals.emplace_back(words[seen], ms);
        std::this_thread::sleep_for(milliseconds(1));
    }
    const std::vector<uint32_t> expected = {0x000000C0, 0x007F3E90, 0x007F4290, 0x007F4590,
                                            0x00003E80, 0x00004280, 0x00004580};
    ASSERT_EQ(arrivals.size(), expected.size());
    const long due[] = {0, 0, 500, 1000, 1800, 1800, 1800};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(arrivals[i].first, expected[i]) << i;
        // Never early; late only by the scheduler's whims (generous bound).
        EXPECT_GE(arrivals[i].second, due[i]) << i;
        EXPECT_LT(arrivals[i].second, due[i] + 400) << i;
    }
    // Memory 1 is in the equal temperament (index 0): no tuning message.
    for (const auto& m : devices.SentMessages()) EXPECT_FALSE(m.sysEx);
}

struct ShiftCase {
    const char* name;
    int start;
    int firstPitchClass;
    int shift;
};

class TuningShiftCases : public PlaybackFixture, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(TuningShiftCases, TurnedSlotGoesOutBeforeTheNotes) {
    const ShiftCase& c = GetParam();
    perf.m_bSynth = 0;
    perf.m_nTemperament = 1;  // a temperament from the file is in force
    perf.m_nProgram = 40;
    // A recognisable set: slot k carries data bytes b[(m - k) mod 12] of
    // b = 0x30 + pitch class.
    uint8_t row[12];
    for (int i = 0; i < 12; ++i) row[i] = uint8_t(0x30 + i);
    const auto set = BuildTuningMessages(row);
    std::copy(set.begin(), set.end(), perf.m_tuningSysEx.begin());
    perf.m_ppMemories[4]->m_nFirstPitchClass = c.firstPitchClass;
    perf.m_ppMemories[4]->m_pTimes[1] = 20;
    perf.SelectMemory(4);
    devices.ClearSent();
    perf.DispatchNoteEvent(Make(0x90, uint8_t(c.start), 100));
    EXPECT_EQ(perf.m_nTuningShift, c.shift);
    WaitForPlaybacks();
    ASSERT_TRUE(PumpUntil([&] { return perf.m_midiPort.SysExInFlight() == 0; }));
    const auto sent = devices.SentMessages();
    ASSERT_EQ(sent.size(), 4u);
    ASSERT_TRUE(sent[0].sysEx);
    const std::vector<uint8_t> slot(set.begin() + 30 * c.shift, set.begin() + 30 * c.shift + 22);
    EXPECT_EQ(sent[0].bytes, slot);
    EXPECT_EQ(sent[1].word, 0x000028C0u);  // program 40
    EXPECT_EQ(sent[2].word, Make(0x90, uint8_t(c.start), 127));
    EXPECT_EQ(sent[3].word, Make(0x80, uint8_t(c.start), 0));
}

INSTANTIATE_TEST_SUITE_P(StartAndFirstPitchClass, TuningShiftCases,
                         ::testing::Values(ShiftCase{"C4FromE", 60, 4, 8},
                                           ShiftCase{"F0FromA", 5, 9, 8},
                                           ShiftCase{"D4FromC", 62, 0, 2},
                                           ShiftCase{"SamePitchClass", 64, 4, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlaybackFixture, BuiltInSourceSendsNothingAndKeepsTheMaps) {
    perf.m_nTemperament = 1;
    perf.m_ppMemories[0]->m_pTimes[3] = perf.m_ppMemories[0]->m_pTimes[4] =
        perf.m_ppMemories[0]->m_pTimes[5] = 1100;
    perf.SelectMemory(0);
    devices.ClearSent();
    perf.DispatchNoteEvent(Make(0x90, 62, 100));
    ASSERT_TRUE(PumpUntil([&] { return perf.Highlights().size() >= 3; }));
    {
        std::lock_guard<std::recursive_mutex> guard(*perf.m_pNoteLock);
        EXPECT_EQ(perf.m_mapVelocity, (std::map<int, int>{{62, 127}, {66, 127}, {69, 127}}));
    }
    WaitForPlaybacks();
    EXPECT_TRUE(devices.SentMessages().empty());
    EXPECT_TRUE(perf.m_mapVelocity.empty());
    EXPECT_EQ(perf.m_mapNoteOn, (std::map<int, int>{{62, 0}, {66, 0}, {69, 0}}));
    EXPECT_EQ(perf.Highlights(), (std::vector<std::pair<int, int>>{
                                     {62, 1}, {66, 1}, {69, 1}, {62, 0}, {66, 0}, {69, 0}}));
}

TEST_F(PlaybackFixture, NotesMovedOffTheMidiRangeAreSkipped) {
    perf.m_bSynth = 0;
    perf.m_ppMemories[0]->m_pTimes[1] = 10;  // on 0, on +4, on +7 ...
    for (int i = 2; i < 6; ++i) perf.m_ppMemories[0]->m_pTimes[size_t(i)] = 20;
    perf.SelectMemory(0);
    devices.ClearSent();
    perf.DispatchNoteEvent(Make(0x90, 122, 100));  // 122, 126, 129 (off the range)
    WaitForPlaybacks();
    const auto words = devices.SentShortWords();
    const std::vector<uint32_t> expected = {0x000000C0, 0x007F7A90, 0x007F7E90, 0x00007A80,
                                            0x00007E80};
    EXPECT_EQ(words, expected);
    for (uint32_t w : words) EXPECT_LE(NoteEvent::Data1(w), 0x7F);
}

TEST_F(PlaybackFixture, OverlappingRunsEachFromItsOwnNote) {
    perf.m_bSynth = 0;
    for (int i = 1; i < 6; ++i) perf.m_ppMemories[0]->m_pTimes[size_t(i)] = 100;
    perf.SelectMemory(0);
    devices.ClearSent();
    perf.DispatchNoteEvent(Make(0x90, 60, 100));
    perf.DispatchNoteEvent(Make(0x90, 61, 100));
    perf.DispatchNoteEvent(Make(0x90, 62, 100));
    EXPECT_EQ(perf.RunningPlaybacks(), 3u);
    WaitForPlaybacks();
    std::vector<int> ons;
    for (uint32_t w : devices.SentShortWords())
        if (NoteEvent::IsNoteOn(w)) ons.push_back(NoteEvent::Data1(w));
    std::sort(ons.begin(), ons.end());
    EXPECT_EQ(ons, (std::vector<int>{60, 61, 62, 64, 65, 66, 67, 68, 69}));
}

TEST_F(PlaybackFixture, RecordingWhilePlayingDoesNotDisturbTheRun) {
    perf.m_bSynth = 0;
    perf.SelectMemory(0);
    devices.ClearSent();
    perf.DispatchNoteEvent(Make(0x90, 62, 100));
    // The memory is rewritten at once while the run plays its copy.
    perf.OnRecord();
    perf.DispatchNoteEvent(Make(0x90, 40, 100));
    perf.OnRecord();
    EXPECT_EQ(perf.m_ppMemories[0]->m_nCount, 1);
    WaitForPlaybacks();
    int notes = 0;
    for (uint32_t w : devices.SentShortWords())
        if (NoteEvent::IsNote(w) && NoteEvent::Data1(w) != 40) ++notes;
    EXPECT_EQ(notes, 6);
}

TEST_F(PlaybackFixture, DestroyStopsRunningPlaybacks) {
    perf.SelectMemory(1);  // one note held for 3 s
    perf.DispatchNoteEvent(Make(0x90, 60, 100));
    perf.DispatchNoteEvent(Make(0x90, 61, 100));
    EXPECT_EQ(perf.RunningPlaybacks(), 2u);
    ASSERT_TRUE(PumpUntil([&] { return perf.Highlights().size() == 2; }));
    perf.Destroy();
    // The runs were stopped and joined before their note-offs were due.
    EXPECT_EQ(perf.RunningPlaybacks(), 0u);
    EXPECT_EQ(perf.Highlights().size(), 2u);
    EXPECT_EQ(perf.m_mapVelocity.size(), 2u);
}

}  // namespace
