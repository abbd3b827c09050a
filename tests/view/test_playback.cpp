// Phrase playback from a played note: timing, transposition, the turned
// temperament, and what reaches each sound source. In simulated time: the
// test moves the clock and sees what has been sent by then.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/SimulatedTime.h"
#include "memory/MemoryDocument.h"
#include "midi/NoteEvent.h"
#include "tuning/ScaleTuning.h"

namespace test_playback {

namespace {

using NoteEvent::Make;

struct PlaybackFixture : ::testing::Test {
    CLoopbackMidiDevices devices;
    std::shared_ptr<CSimulatedClock> clock = std::make_shared<CSimulatedClock>(5'000'000);
    RecordingPerformance perf{&devices, clock};
    void SetUp() override { perf.Create(); }
    void RunToEnd() { ASSERT_TRUE(RunPlaybacksToEnd(*clock, perf)); }
    // Moves the clock to `ms` after `start` (in µs) and returns what MIDI Out
    // has received by then.
    std::vector<uint32_t> SentAt(int64_t start, int64_t us) {
        EXPECT_TRUE(SettleAt(*clock, start + us));
        return devices.SentShortWords();
    }
};

// Each event goes out exactly at its time from the start, not a microsecond
// before, and the program change before the first note.
TEST_F(PlaybackFixture, MemoryOneFromD4PlaysTheTriadOnTime) {
    perf.m_bSynth = 0;
    perf.SelectMemory(0);
    devices.ClearSent();
    const int64_t t0 = clock->NowMicros();
    perf.DispatchNoteEvent(Make(0x90, 62, 100));
    EXPECT_EQ(perf.m_nTuningShift, 2);
    EXPECT_EQ(perf.m_nLastNote, 62);
    const std::vector<uint32_t> all = {0x000000C0, 0x007F3E90, 0x007F4290, 0x007F4590,
                                       0x00003E80, 0x00004280, 0x00004580};
    auto first = [&](size_t n) { return std::vector<uint32_t>(all.begin(), all.begin() + n); };
    const struct {
        int64_t us;
        size_t sent;
    } steps[] = {{0, 2},         {499'999, 2},   {500'000, 3},  {999'999, 3},
                 {1'000'000, 4}, {1'799'999, 4}, {1'800'000, 7}};
    for (const auto& step : steps) EXPECT_EQ(SentAt(t0, step.us), first(step.sent)) << step.us;
    EXPECT_EQ(perf.RunningPlaybacks(), 0u);
    // Memory 1 is in the equal temperament (index 0): no tuning message.
    for (const auto& m : devices.SentMessages()) EXPECT_FALSE(m.sysEx);
}

// A run held up past several of its times sends what is due at once, in
// order, and keeps the later events on the grid of its start: it never
// slides.
TEST_F(PlaybackFixture, LateEventsGoAtOnceAndTheGridStays) {
    perf.m_bSynth = 0;
    perf.SelectMemory(0);
    devices.ClearSent();
    const int64_t t0 = clock->NowMicros();
    perf.DispatchNoteEvent(Make(0x90, 60, 100));
    EXPECT_EQ(SentAt(t0, 1'200'000),
              (std::vector<uint32_t>{0x000000C0, 0x007F3C90, 0x007F4090, 0x007F4390}));
    EXPECT_EQ(SentAt(t0, 1'799'999).size(), 4u);
    EXPECT_EQ(SentAt(t0, 1'800'000).size(), 7u);
}

// A time written as "-5" in a document reads back as 0xFFFFFFFB. As a signed
// difference from the run's start it lies in the past: the event goes out at
// once, and the run plays on and ends as written, instead of waiting for 49
// days with one of the 64 places taken.
TEST_F(PlaybackFixture, TimesOf2To31MillisecondsOrMoreAreInThePast) {
    ReadMemories("% Kanvoxer DATA\r\n% \x83\x81\x83\x82\x83\x8a" "1\r\n$0\r\n"
                 "7f0090,0,7f0490,-5,7f0790,100,80,2147483648,480,120,780,120,\r\n",
                 perf.m_ppMemories);
    ASSERT_EQ(perf.m_ppMemories[0]->m_times[1], 0xFFFFFFFBu);
    perf.m_bSynth = 0;
    perf.SelectMemory(0);
    devices.ClearSent();
    const int64_t t0 = clock->NowMicros();
    perf.DispatchNoteEvent(Make(0x90, 60, 100));
    EXPECT_EQ(SentAt(t0, 0), (std::vector<uint32_t>{0x000000C0, 0x007F3C90, 0x007F4090}));
    EXPECT_EQ(SentAt(t0, 99'999).size(), 3u);
    EXPECT_EQ(SentAt(t0, 100'000),
              (std::vector<uint32_t>{0x000000C0, 0x007F3C90, 0x007F4090, 0x007F4390, 0x00003C80}));
    EXPECT_EQ(SentAt(t0, 120'000).size(), 7u);
    EXPECT_EQ(perf.RunningPlaybacks(), 0u);
}

struct ShiftCase {
    const char* name;
    int start;
    int firstPitchClass;
    int shift;
};
void PrintTo(const ShiftCase& row, std::ostream* os) { *os << row.name; }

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
    perf.m_ppMemories[4]->m_times[1] = 20;
    perf.SelectMemory(4);
    devices.ClearSent();
    perf.DispatchNoteEvent(Make(0x90, uint8_t(c.start), 100));
    EXPECT_EQ(perf.m_nTuningShift, c.shift);
    RunToEnd();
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
    perf.m_ppMemories[0]->m_times[3] = perf.m_ppMemories[0]->m_times[4] =
        perf.m_ppMemories[0]->m_times[5] = 1100;
    perf.SelectMemory(0);
    devices.ClearSent();
    const int64_t t0 = clock->NowMicros();
    perf.DispatchNoteEvent(Make(0x90, 62, 100));
    ASSERT_TRUE(SettleAt(*clock, t0 + 1'000'000));
    EXPECT_EQ(perf.Highlights().size(), 3u);
    {
        std::lock_guard<std::recursive_mutex> guard(*perf.m_pNoteLock);
        EXPECT_EQ(perf.m_mapVelocity, (std::map<int, int>{{62, 127}, {66, 127}, {69, 127}}));
    }
    RunToEnd();
    EXPECT_TRUE(devices.SentMessages().empty());
    EXPECT_TRUE(perf.m_mapVelocity.empty());
    EXPECT_EQ(perf.m_mapNoteOn, (std::map<int, int>{{62, 0}, {66, 0}, {69, 0}}));
    EXPECT_EQ(perf.Highlights(), (std::vector<std::pair<int, int>>{
                                     {62, 1}, {66, 1}, {69, 1}, {62, 0}, {66, 0}, {69, 0}}));
}

TEST_F(PlaybackFixture, NotesMovedOffTheMidiRangeAreSkipped) {
    perf.m_bSynth = 0;
    perf.m_ppMemories[0]->m_times[1] = 10;  // on 0, on +4, on +7 ...
    for (int i = 2; i < 6; ++i) perf.m_ppMemories[0]->m_times[size_t(i)] = 20;
    perf.SelectMemory(0);
    devices.ClearSent();
    perf.DispatchNoteEvent(Make(0x90, 122, 100));  // 122, 126, 129 (off the range)
    RunToEnd();
    const auto words = devices.SentShortWords();
    const std::vector<uint32_t> expected = {0x000000C0, 0x007F7A90, 0x007F7E90, 0x00007A80,
                                            0x00007E80};
    EXPECT_EQ(words, expected);
    for (uint32_t w : words) EXPECT_LE(NoteEvent::Data1(w), 0x7F);
}

// Three quick presses: three runs, each from its own note. Runs that meet at
// the same moment go out in the order they were started.
TEST_F(PlaybackFixture, OverlappingRunsEachFromItsOwnNote) {
    perf.m_bSynth = 0;
    for (int i = 1; i < 6; ++i) perf.m_ppMemories[0]->m_times[size_t(i)] = 100;
    perf.SelectMemory(0);
    devices.ClearSent();
    perf.DispatchNoteEvent(Make(0x90, 60, 100));
    perf.DispatchNoteEvent(Make(0x90, 61, 100));
    perf.DispatchNoteEvent(Make(0x90, 62, 100));
    EXPECT_EQ(perf.RunningPlaybacks(), 3u);
    RunToEnd();
    std::vector<int> ons;
    for (uint32_t w : devices.SentShortWords())
        if (NoteEvent::IsNoteOn(w)) ons.push_back(NoteEvent::Data1(w));
    EXPECT_EQ(ons, (std::vector<int>{60, 61, 62, 64, 67, 65, 68, 66, 69}));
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
    EXPECT_EQ(perf.m_ppMemories[0]->m_nCount, 2);  // E2 and its release at the end
    RunToEnd();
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
    ASSERT_TRUE(SettleAfterMillis(*clock, 2999));
    EXPECT_EQ(perf.Highlights().size(), 2u);
    perf.Destroy();
    // The runs were stopped before their note-offs were due, and nothing
    // more is played when the time comes.
    EXPECT_EQ(perf.RunningPlaybacks(), 0u);
    clock->AdvanceMillis(10);
    EXPECT_EQ(perf.Highlights().size(), 2u);
    EXPECT_EQ(perf.m_mapVelocity.size(), 2u);
}

// At most 64 runs overlap: the 65th start is dropped, and once a run has
// ended a new one starts again.
TEST_F(PlaybackFixture, SixtyFourRunsAtMost) {
    perf.m_bSynth = 0;
    perf.m_ppMemories[0]->m_nCount = 2;  // on 0 at 0 ms, on +4 at 500 ms
    perf.m_ppMemories[1]->m_times[1] = 1000;  // memory 2: held for 1 s
    perf.SelectMemory(1);
    for (int i = 0; i < 64; ++i) perf.DispatchNoteEvent(Make(0x90, uint8_t(i), 100));
    EXPECT_EQ(perf.RunningPlaybacks(), Performance::kMaxPlaybacks);
    ASSERT_TRUE(SettleAfterMillis(*clock, 10));
    perf.SelectMemory(0);
    devices.ClearSent();
    perf.DispatchNoteEvent(Make(0x90, 100, 100));  // the 65th
    EXPECT_EQ(perf.RunningPlaybacks(), 64u);
    ASSERT_TRUE(SettleAfterMillis(*clock, 990));  // the 64 end at 1000 ms
    EXPECT_EQ(perf.RunningPlaybacks(), 0u);
    for (uint32_t w : devices.SentShortWords()) EXPECT_FALSE(NoteEvent::IsNoteOn(w)) << w;
    perf.DispatchNoteEvent(Make(0x90, 100, 100));
    EXPECT_EQ(perf.RunningPlaybacks(), 1u);
    RunToEnd();
    int ons = 0;
    for (uint32_t w : devices.SentShortWords()) ons += NoteEvent::IsNoteOn(w) ? 1 : 0;
    EXPECT_EQ(ons, 2);  // 100 and 104
}

}  // namespace

}  // namespace test_playback
