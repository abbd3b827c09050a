// A finished recording stored into a memory in relative form.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "memory/PhraseSet.h"
#include "memory/Recording.h"
#include "midi/NoteEvent.h"

namespace recording_test {

namespace {
using Events = std::vector<std::pair<uint32_t, uint32_t>>;  // (word, time in ms)

uint32_t On(uint8_t note, uint8_t velocity = 100) {
    return NoteEvent::Make(NoteEvent::kNoteOn, note, velocity);
}
uint32_t Off(uint8_t note) { return NoteEvent::Make(NoteEvent::kNoteOff, note, 100); }

Events EventsOf(const CPhrase& phrase) {
    Events events;
    for (size_t i = 0; i < size_t(phrase.m_nCount); ++i)
        events.emplace_back(phrase.m_events[i], phrase.m_times[i]);
    return events;
}

struct Case {
    const char* name;
    Events recorded;          // absolute notes and clock readings
    int recordingPitchClass;  // what the dispatch left in the buffer
    Events stored;            // relative form expected in the memory
    int memoryPitchClass;     // expected afterwards (the memory starts with 5)
};
void PrintTo(const Case& row, std::ostream* os) { *os << row.name; }

const Case kCases[] = {
    {"C4E4G4",
     {{On(60), 70000},
      {On(64), 70500},
      {On(67), 71000},
      {Off(60), 71800},
      {Off(64), 71810},
      {Off(67), 71820}},
     0,
     {{On(0), 0}, {On(4), 500}, {On(7), 1000}, {Off(0), 1800}, {Off(4), 1810}, {Off(7), 1820}},
     0},
    // A key held before recording began: offsets count from the note-off's
    // note, and the buffer's pitch class is whatever the last recording left.
    {"FirstEventIsNoteOff",
     {{Off(62), 100}, {On(65), 300}, {Off(65), 600}},
     9,
     {{Off(0), 0}, {On(3), 200}, {Off(3), 500}},
     9},
    // Notes below the first are stored modulo 256: -5 as 0xFB.
    {"NegativeOffsets",
     {{On(64), 10}, {On(59), 20}, {On(0), 30}, {On(127), 40}},
     4,
     {{On(0), 0}, {On(0xFB), 10}, {On(0xC0), 20}, {On(63), 30}},
     4},
    // A note-on with velocity 0 is stored as received.
    {"VelocityZeroNoteOn",
     {{On(48, 90), 5}, {On(48, 0), 9}},
     0,
     {{On(0, 90), 0}, {On(0, 0), 4}},
     0},
    // The millisecond clock wrapped during the recording.
    {"ClockWrap",
     {{On(60), 0xFFFFFF00u}, {Off(60), 0x00000064u}},
     0,
     {{On(0), 0}, {Off(0), 0x164}},
     0},
};
}  // namespace

class StoreRecordingTest : public ::testing::TestWithParam<Case> {};

TEST_P(StoreRecordingTest, StoresRelativeForm) {
    const Case& c = GetParam();
    PhraseSet set = CreateStartingPhrases();
    CPhrase& memory = *set.memories[2];
    CPhrase& recording = *set.recording;
    memory.m_nFirstPitchClass = 5;
    memory.m_strName = QStringLiteral("練習");
    memory.m_nStartNote = 40;
    recording.m_nFirstPitchClass = c.recordingPitchClass;
    for (const auto& [word, time] : c.recorded) ASSERT_TRUE(recording.Append(word, time));

    StoreRecording(memory, recording);

    EXPECT_EQ(EventsOf(memory), c.stored);
    EXPECT_EQ(memory.m_nFirstPitchClass, c.memoryPitchClass);
    EXPECT_EQ(recording.m_nCount, 0);
    EXPECT_EQ(memory.m_strName, QStringLiteral("練習"));
    EXPECT_EQ(memory.m_nStartNote, 40);
    EXPECT_EQ(memory.m_nCapacity, 1000);
}

INSTANTIATE_TEST_SUITE_P(Recordings, StoreRecordingTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StoreRecording, NothingRecordedEmptiesTheMemoryAndKeepsItsPitchClass) {
    PhraseSet set = CreateStartingPhrases();
    CPhrase& memory = *set.memories[0];
    memory.m_nFirstPitchClass = 7;
    set.recording->m_nFirstPitchClass = 2;

    StoreRecording(memory, *set.recording);

    EXPECT_EQ(memory.m_nCount, 0);
    EXPECT_EQ(memory.m_nFirstPitchClass, 7);
    // The slots keep their old data, hidden by the count.
    EXPECT_EQ(memory.m_events[1], 0x007F0490u);
}

TEST(StoreRecording, ShorterRecordingLeavesOlderSlotsBehindTheCount) {
    PhraseSet set = CreateStartingPhrases();
    CPhrase& memory = *set.memories[0];  // six events
    set.recording->Append(On(50), 1000);
    set.recording->Append(Off(50), 1300);

    StoreRecording(memory, *set.recording);

    EXPECT_EQ(EventsOf(memory), (Events{{On(0), 0}, {Off(0), 300}}));
    EXPECT_EQ(memory.m_events[2], 0x007F0790u);
    EXPECT_EQ(memory.m_times[5], 1800u);
}

TEST(StoreRecording, FullBufferIsStoredWhole) {
    PhraseSet set = CreateStartingPhrases();
    CPhrase& recording = *set.recording;
    for (uint32_t i = 0; i < 1000; ++i)
        ASSERT_TRUE(recording.Append(i % 2 ? Off(70 + i % 20) : On(70 + i % 20), 500 + i));
    EXPECT_FALSE(recording.Append(On(60), 2000));

    StoreRecording(*set.memories[7], recording);

    const CPhrase& memory = *set.memories[7];
    ASSERT_EQ(memory.m_nCount, 1000);
    EXPECT_EQ(memory.m_events[999], Off(19));
    EXPECT_EQ(memory.m_times[999], 999u);
}

namespace {

uint32_t Released(uint8_t note) { return NoteEvent::Make(NoteEvent::kNoteOff, note, 0); }

struct HeldCase {
    const char* name;
    int capacity;
    Events recorded;  // absolute notes and clock readings
    Events closed;    // the buffer afterwards (end time 9000)
    int dropped;
    int pitchClass;  // of the buffer afterwards (it starts at 5)
};

const HeldCase kHeldCases[] = {
    {"NothingHeld", 8, {{On(60), 100}, {Off(60), 200}}, {{On(60), 100}, {Off(60), 200}}, 0, 5},
    // A key held when the recording ended: its note-off at the end time.
    {"OneKeyHeld",
     8,
     {{On(60), 100}, {On(64), 150}, {Off(60), 200}},
     {{On(60), 100}, {On(64), 150}, {Off(60), 200}, {Released(64), 9000}},
     0,
     5},
    // Several, in note order; a velocity-0 note-on is a release, and a
    // release of a key held from before the recording needs nothing.
    {"SeveralHeldInNoteOrder",
     8,
     {{Off(40), 50}, {On(67), 100}, {On(60), 150}, {On(62), 160}, {On(62, 0), 170}},
     {{Off(40), 50},
      {On(67), 100},
      {On(60), 150},
      {On(62), 160},
      {On(62, 0), 170},
      {Released(60), 9000},
      {Released(67), 9000}},
     0,
     5},
    // A note struck twice without a release between needs one note-off.
    {"StruckTwice",
     8,
     {{On(60), 100}, {On(60), 200}},
     {{On(60), 100}, {On(60), 200}, {Released(60), 9000}},
     0,
     5},
    // A full buffer whose last word holds a note loses that word, and then
    // nothing is held.
    {"FullBufferDropsItsLastNoteOn",
     5,
     {{On(60), 0}, {Off(60), 10}, {On(60), 20}, {Off(60), 30}, {On(60), 40}},
     {{On(60), 0}, {Off(60), 10}, {On(60), 20}, {Off(60), 30}},
     1,
     5},
    // Full with two notes held: the last note-on goes, and the note-off of
    // the other fits.
    {"FullBufferMakesRoomForANoteOff",
     4,
     {{On(60), 0}, {Off(60), 10}, {On(64), 20}, {On(67), 30}},
     {{On(60), 0}, {Off(60), 10}, {On(64), 20}, {Released(64), 9000}},
     1,
     5},
    // Full, and the note of the dropped word was struck before without a
    // release: its note-off follows.
    {"FullBufferNoteStruckBefore",
     4,
     {{On(60), 0}, {On(64), 10}, {Off(64), 15}, {On(60), 20}},
     {{On(60), 0}, {On(64), 10}, {Off(64), 15}, {Released(60), 9000}},
     1,
     5},
    // When the first word goes, the buffer's pitch class follows the note-on
    // that is first now.
    {"FirstWordDropped",
     3,
     {{On(60), 0}, {On(64), 10}, {Off(64), 20}},
     {{On(64), 10}, {Off(64), 20}},
     1,
     4},
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class CloseHeldNotesTest : public ::testing::TestWithParam<HeldCase> {};

TEST_P(CloseHeldNotesTest, EveryNoteEndsAndTheBufferHoldsIt) {
    const HeldCase& c = GetParam();
    CPhrase recording(c.capacity);
    recording.m_nFirstPitchClass = 5;
    for (const auto& [word, time] : c.recorded) ASSERT_TRUE(recording.Append(word, time));

    const int dropped = CloseHeldNotes(recording, [](int) { return 9000u; });

    EXPECT_EQ(EventsOf(recording), c.closed);
    EXPECT_EQ(dropped, c.dropped);
    EXPECT_EQ(recording.m_nFirstPitchClass, c.pitchClass);
    EXPECT_LE(recording.m_nCount, c.capacity);
}

INSTANTIATE_TEST_SUITE_P(Recordings, CloseHeldNotesTest, ::testing::ValuesIn(kHeldCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace recording_test
