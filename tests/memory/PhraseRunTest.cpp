// What a playback of a phrase sends, as handed to the scheduler.
#include <gtest/gtest.h>

#include "memory/PhraseRun.h"
#include "midi/NoteEvent.h"

namespace phrase_run_test {

namespace {

using Event = CPhraseScheduler::Event;
using Kind = Event::Kind;
using NoteEvent::Make;

// Builds a phrase whose capacity is two more than the event count, appends each (word, time) pair
// in the given order and sets the start note from `start`.
CPhrase Phrase(std::vector<std::pair<uint32_t, uint32_t>> events, int start) {
    CPhrase p(int(events.size()) + 2);
    for (const auto& [word, time] : events) p.Append(word, time);
    p.m_nStartNote = int8_t(start);
    return p;
}

// One expected scheduler event; `word` is only compared when the kind is not Wait.
struct Expected {
    Kind kind;
    int64_t offsetMicros;
    uint32_t word;
};

// The size is checked with ASSERT so that a length mismatch stops before indexing; each failure
// message carries the index `i`.
void ExpectEvents(const std::vector<Event>& got, const std::vector<Expected>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, expected[i].kind) << i;
        EXPECT_EQ(got[i].nOffsetMicros, expected[i].offsetMicros) << i;
        // A Wait sends nothing, so only its kind and time matter.
        if (expected[i].kind != Kind::Wait) {
            EXPECT_EQ(got[i].word, expected[i].word) << i;
        }
    }
}

TEST(PhraseRun, NotesAreMovedByTheStartNoteAndKeepTheirTimes) {
    // 0xFB as a signed byte is -5, so with start 62 the note becomes 62 - 5 = 57; times in ms
    // become µs, such as 500 → 500'000.
    CPhrase p = Phrase({{Make(0x90, 0, 127), 0},
                        {Make(0x90, 0xFB, 127), 500},  // offset -5
                        {Make(0xB0, 7, 64), 600},      // not a note: as it is
                        {Make(0x80, 0xFB, 0), 1800}},
                       62);
    // The program change goes into the prelude as its one event, at offset 0.
    p.m_dwProgramChange = 0x28C0;
    const CPhraseScheduler::RunRequest run = MakePhraseRun(p);
    ExpectEvents(run.prelude, {{Kind::Short, 0, 0x28C0}});
    ExpectEvents(run.events, {{Kind::Short, 0, Make(0x90, 62, 127)},
                              {Kind::Short, 500'000, Make(0x90, 57, 127)},
                              {Kind::Short, 600'000, Make(0xB0, 7, 64)},
                              {Kind::Short, 1'800'000, Make(0x80, 57, 0)}});
    EXPECT_TRUE(run.sysEx.empty());
}

// Times are signed 32-bit differences from the start: from 2^31 ms on they
// lie before it.
TEST(PhraseRun, TimesAreSigned) {
    // Worked: 0x80000000 read as int32 is -2147483648 ms, and 0xFFFFFFFB is -5 ms, so -5'000 µs.
    const uint32_t times[] = {0x7FFFFFFF, 0x80000000, 0xFFFFFFFB, 0xFFFFFFFF};
    const int64_t offsets[] = {2147483647'000, -2147483648'000, -5'000, -1'000};
    std::vector<std::pair<uint32_t, uint32_t>> events;
    // A control change is used so that the start note does not alter the words being timed.
    for (uint32_t t : times) events.emplace_back(Make(0xB0, 1, 1), t);
    const CPhraseScheduler::RunRequest run = MakePhraseRun(Phrase(events, 60));
    ASSERT_EQ(run.events.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(run.events[i].nOffsetMicros, offsets[i]) << i;
}

TEST(PhraseRun, NotesMovedOffTheRangeWaitInTheirPlace) {
    // 122 + 7 = 129 lies past 127, so the second event becomes a Wait at 10'000 µs; below, 1 +
    // (0xFE = -2) = -1 falls under 0 and waits at 30'000 µs.
    const CPhraseScheduler::RunRequest high =
        MakePhraseRun(Phrase({{Make(0x90, 0, 127), 0}, {Make(0x90, 7, 127), 10}}, 122));
    ExpectEvents(high.events, {{Kind::Short, 0, Make(0x90, 122, 127)}, {Kind::Wait, 10'000, 0}});
    const CPhraseScheduler::RunRequest low =
        MakePhraseRun(Phrase({{Make(0x80, 0xFE, 0), 30}, {Make(0x80, 0, 0), 40}}, 1));
    ExpectEvents(low.events, {{Kind::Wait, 30'000, 0}, {Kind::Short, 40'000, Make(0x80, 1, 0)}});
}

// With a temperament from the file in force, the prelude carries the slot
// turned by (start - first pitch class) mod 12, then the program change.
TEST(PhraseRun, TheTurnedTuningSlotComesFirst) {
    struct Case {
        int start, firstPitchClass, temperament;
        size_t tuningBytes;  // size of the set
        int slot;            // -1: no tuning message
    };
    // Worked slots: (60 - 4) mod 12 = 8; (5 - 9) = -4 wraps to 8; 62 mod 12 = 2; (64 - 4) mod 12 =
    // 0; for (71 - 0) mod 12 = 11, a block starting at byte 330 does not fit in 330 bytes.
    const Case cases[] = {
        {60, 4, 1, 360, 8},  {5, 9, 1, 360, 8},   {62, 0, 3, 360, 2},
        {64, 4, 1, 360, 0},  {60, 0, 0, 360, -1},  // equal temperament: nothing to send
        {71, 0, 1, 330, -1},                       // slot 11 lies beyond a short set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " from " << c.firstPitchClass);
        CPhrase p = Phrase({{Make(0x90, 0, 127), 0}}, c.start);
        p.m_nFirstPitchClass = c.firstPitchClass;
        p.m_nTemperament = c.temperament;
        p.m_nSysExLength = 22;
        p.m_tuningSysEx.resize(c.tuningBytes);
        // Every 30-byte block holds its own index, so 22 bytes all equal to `slot` show which
        // block was sent.
        for (size_t i = 0; i < c.tuningBytes; ++i) p.m_tuningSysEx[i] = uint8_t(i / 30);
        const CPhraseScheduler::RunRequest run = MakePhraseRun(p);
        if (c.slot < 0) {
            // With m_dwProgramChange left as constructed, the only prelude event expected is the
            // program change word 0xC0.
            ExpectEvents(run.prelude, {{Kind::Short, 0, 0xC0}});
            continue;
        }
        ASSERT_EQ(run.prelude.size(), 2u);
        EXPECT_EQ(run.prelude[0].kind, Kind::SysEx);
        EXPECT_EQ(run.prelude[0].nSysExLength, 22u);
        EXPECT_EQ(run.sysEx, std::vector<uint8_t>(22, uint8_t(c.slot)));
        EXPECT_EQ(run.prelude[1].word, 0xC0u);
    }
}

// Even with no events, the prelude still holds its single program change.
TEST(PhraseRun, AnEmptyPhraseSendsOnlyItsPrelude) {
    CPhrase p(10);
    const CPhraseScheduler::RunRequest run = MakePhraseRun(p);
    EXPECT_TRUE(run.events.empty());
    EXPECT_EQ(run.prelude.size(), 1u);
}

}  // namespace

}  // namespace phrase_run_test
