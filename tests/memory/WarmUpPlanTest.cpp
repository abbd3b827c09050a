// The warm-up plan: which starting notes a run takes, which it skips, and the
// grid time of everything it sends, as handed to the phrase scheduler.
#include <gtest/gtest.h>

#include <sstream>

#include "memory/CWarmUpPlan.h"
#include "base/NoteName.h"
#include "memory/PhraseSet.h"
#include "midi/NoteEvent.h"

namespace warm_up_plan_test {

namespace {

using Event = CPhraseScheduler::Event;
using Kind = Event::Kind;
using NoteEvent::Make;

// A phrase in relative form: note-ons of `offsets` at 0 ms, all released at
// 1000 ms.
CPhrase Chord(std::vector<int> offsets) {
    CPhrase p(kMemoryCapacity);
    for (int o : offsets) p.Append(Make(0x90, uint8_t(int8_t(o)), 127), 0);
    for (int o : offsets) p.Append(Make(0x80, uint8_t(int8_t(o)), 0), 1000);
    return p;
}

// The steps as a line: "48 49 (50)" with a skipped step in brackets.
std::string Describe(const CWarmUpPlan& plan) {
    std::ostringstream out;
    for (const WarmUpStep& s : plan.Steps()) {
        if (out.tellp() > 0) out << ' ';
        if (s.bPlayed)
            out << s.nStartNote;
        else
            out << '(' << s.nStartNote << ')';
    }
    return out.str();
}

struct StepsCase {
    const char* name;
    int low, high, step;
    WarmUpDirection direction;
    std::vector<int> offsets;  // of the exercise's notes
    const char* steps;
};
void PrintTo(const StepsCase& row, std::ostream* os) { *os << row.name; }

class WarmUpSteps : public ::testing::TestWithParam<StepsCase> {};

TEST_P(WarmUpSteps, StartingNotesInPlayingOrder) {
    const StepsCase& c = GetParam();
    CWarmUpSettings s;
    s.m_nLowNote = c.low;
    s.m_nHighNote = c.high;
    s.m_nStep = c.step;
    s.m_direction = c.direction;
    const CWarmUpPlan plan(s, Chord(c.offsets));
    EXPECT_EQ(Describe(plan), c.steps);
    // Played steps are numbered 1, 2, ... in order; skipped ones are not.
    int number = 0;
    for (const WarmUpStep& step : plan.Steps()) {
        EXPECT_EQ(step.nNumber, step.bPlayed ? ++number : 0) << step.nStartNote;
        EXPECT_EQ(step.nStartMicros >= 0, step.bPlayed) << step.nStartNote;
    }
    EXPECT_EQ(plan.PlayedSteps(), number);
}

using D = WarmUpDirection;
INSTANTIATE_TEST_SUITE_P(
    Table, WarmUpSteps,
    ::testing::Values(
        StepsCase{"Up", 48, 52, 1, D::Up, {0}, "48 49 50 51 52"},
        StepsCase{"DownByWholeTones", 48, 52, 2, D::Down, {0}, "52 50 48"},
        StepsCase{"UpDownTurnsOnce", 48, 51, 1, D::UpDown, {0}, "48 49 50 51 50 49 48"},
        StepsCase{"DownUpTurnsOnce", 48, 50, 1, D::DownUp, {0}, "50 49 48 49 50"},
        StepsCase{"StepThatDoesNotDivide", 48, 60, 5, D::Up, {0}, "48 53 58"},
        StepsCase{"DownFromTheHighNote", 48, 60, 5, D::Down, {0}, "60 55 50"},
        StepsCase{"UpDownByFourths", 48, 60, 5, D::UpDown, {0}, "48 53 58 53 48"},
        StepsCase{"DownUpByFourths", 48, 60, 5, D::DownUp, {0}, "60 55 50 55 60"},
        StepsCase{"Octaves", 48, 72, 12, D::UpDown, {0}, "48 60 72 60 48"},
        StepsCase{"OneNoteRange", 60, 60, 1, D::UpDown, {0}, "60"},
        StepsCase{"StepWiderThanTheRange", 60, 62, 12, D::DownUp, {0}, "62"},
        StepsCase{"LowestNotes", 0, 2, 1, D::Up, {0}, "0 1 2"},
        StepsCase{"HighestNotes", 125, 127, 1, D::Down, {0}, "127 126 125"},
        // Memory 1's triad reaches a fifth above its starting note: from 121
        // on, its G would be 128.
        StepsCase{"TriadOffTheTop", 118, 123, 1, D::Up, {0, 4, 7}, "118 119 120 (121) (122) (123)"},
        // An exercise that starts above its lowest note (offset -5).
        StepsCase{"OffTheBottom", 3, 7, 1, D::UpDown, {0, -5}, "(3) (4) 5 6 7 6 5 (4) (3)"},
        StepsCase{"WholeRangeFitsNothing",
                  0,
                  127,
                  1,
                  D::Up,
                  {-64, 63},
                  "(0) (1) (2) (3) (4) (5) (6) (7) (8) (9) (10) (11) (12) (13) (14) (15) (16) (17) "
                  "(18) (19) (20) (21) (22) (23) (24) (25) (26) (27) (28) (29) (30) (31) (32) (33) "
                  "(34) (35) (36) (37) (38) (39) (40) (41) (42) (43) (44) (45) (46) (47) (48) (49) "
                  "(50) (51) (52) (53) (54) (55) (56) (57) (58) (59) (60) (61) (62) (63) 64 (65) "
                  "(66) (67) (68) (69) (70) (71) (72) (73) (74) (75) (76) (77) (78) (79) (80) (81) "
                  "(82) (83) (84) (85) (86) (87) (88) (89) (90) (91) (92) (93) (94) (95) (96) (97) "
                  "(98) (99) (100) (101) (102) (103) (104) (105) (106) (107) (108) (109) (110) "
                  "(111) (112) (113) (114) (115) (116) (117) (118) (119) (120) (121) (122) (123) "
                  "(124) (125) (126) (127)"},
        StepsCase{"LowAboveHigh", 60, 48, 1, D::Up, {0}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct Expected {
    int64_t micros;
    Kind kind;
    uint32_t word;
};

void ExpectEvents(const std::vector<Event>& got, const std::vector<Expected>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].nOffsetMicros, expected[i].micros) << "event " << i;
        EXPECT_EQ(got[i].kind, expected[i].kind) << "event " << i;
        EXPECT_EQ(got[i].word, expected[i].word)
            << "event " << i << std::hex << ": " << got[i].word;
    }
}

uint32_t On(int note, int velocity = 127) { return Make(0x90, uint8_t(note), uint8_t(velocity)); }
uint32_t Off(int note) { return Make(0x80, uint8_t(note), 0); }
uint32_t CueOn(int note) { return Make(0x90, uint8_t(note), CWarmUpPlan::kCueVelocity); }

// Memory 1 (C E G arpeggiated, released at 1800 ms) from D4 and E4, twice on
// each, at 200 %: a beat is 250 ms, the exercise 900 ms. Each step: its
// tuning and program, its cue (the opening chord, one beat less a quarter),
// two repetitions with a beat of rest after each.
TEST(WarmUpPlan, GridOfTwoStepsWithTempoGapAndCue) {
    PhraseSet phrases = CreateStartingPhrases();
    CWarmUpSettings s;
    s.m_nLowNote = 62;
    s.m_nHighNote = 64;
    s.m_nStep = 2;
    s.m_direction = WarmUpDirection::Up;
    s.m_nRepetitions = 2;
    s.m_nGapBeats = 1;
    s.m_nTempoPercent = 200;
    s.m_cue = WarmUpCue::Chord;
    s.m_nCueBeats = 1;
    const CWarmUpPlan plan(s, *phrases.memories[0]);
    ASSERT_EQ(plan.PlayedSteps(), 2);
    // Each step: 250 cue + 2 x (900 + 250) = 2550 ms.
    EXPECT_EQ(plan.Steps()[1].nStartMicros, 2'550'000);
    EXPECT_EQ(plan.DurationMicros(), 2'550'000 + 250'000 + 900'000 + 250'000 + 900'000);

    // Each step's tuning message: one byte that names its turn.
    const CPhraseScheduler::RunRequest run = plan.MakeRun(0x28C0, [](int shift) {
        TuningSends t;
        t.m_sysEx.push_back({0xF0, uint8_t(shift), 0xF7});
        return t;
    });
    ExpectEvents(run.prelude, {{0, Kind::SysEx, 0}, {0, Kind::Short, 0x28C0}});
    const uint32_t cue1 = CWarmUpPlan::CueWord(0, 2), cue2 = CWarmUpPlan::CueWord(1, 4);
    ExpectEvents(run.events,
                 {// D4: turned by 2
                  {0, Kind::Cue, cue1},
                  {0, Kind::Short, CueOn(62)},
                  {0, Kind::Short, CueOn(66)},
                  {0, Kind::Short, CueOn(69)},
                  {187'500, Kind::Short, Off(62)},
                  {187'500, Kind::Short, Off(66)},
                  {187'500, Kind::Short, Off(69)},
                  {250'000, Kind::Short, On(62)},
                  {500'000, Kind::Short, On(66)},
                  {750'000, Kind::Short, On(69)},
                  {1'150'000, Kind::Short, Off(62)},
                  {1'150'000, Kind::Short, Off(66)},
                  {1'150'000, Kind::Short, Off(69)},
                  {1'400'000, Kind::Short, On(62)},
                  {1'650'000, Kind::Short, On(66)},
                  {1'900'000, Kind::Short, On(69)},
                  {2'300'000, Kind::Short, Off(62)},
                  {2'300'000, Kind::Short, Off(66)},
                  {2'300'000, Kind::Short, Off(69)},
                  // E4: turned by 4, its tuning and program at its own time
                  {2'550'000, Kind::SysEx, 0},
                  {2'550'000, Kind::Short, 0x28C0},
                  {2'550'000, Kind::Cue, cue2},
                  {2'550'000, Kind::Short, CueOn(64)},
                  {2'550'000, Kind::Short, CueOn(68)},
                  {2'550'000, Kind::Short, CueOn(71)},
                  {2'737'500, Kind::Short, Off(64)},
                  {2'737'500, Kind::Short, Off(68)},
                  {2'737'500, Kind::Short, Off(71)},
                  {2'800'000, Kind::Short, On(64)},
                  {3'050'000, Kind::Short, On(68)},
                  {3'300'000, Kind::Short, On(71)},
                  {3'700'000, Kind::Short, Off(64)},
                  {3'700'000, Kind::Short, Off(68)},
                  {3'700'000, Kind::Short, Off(71)},
                  {3'950'000, Kind::Short, On(64)},
                  {4'200'000, Kind::Short, On(68)},
                  {4'450'000, Kind::Short, On(71)},
                  {4'850'000, Kind::Short, Off(64)},
                  {4'850'000, Kind::Short, Off(68)},
                  {4'850'000, Kind::Short, Off(71)}});
    ASSERT_EQ(run.sysEx, (std::vector<uint8_t>{0xF0, 2, 0xF7, 0xF0, 4, 0xF7}));
    EXPECT_EQ(run.prelude[0].nSysExOffset, 0u);
    EXPECT_EQ(run.events[19].nSysExOffset, 3u);
    EXPECT_EQ(run.events.back().nOffsetMicros, plan.DurationMicros());
}

// A count-in sounds the first step's cue on every beat for half a beat, in
// the first step's turn from time 0; a step without a cue begins with its
// exercise. Without a retune nothing but the program change goes before the
// notes.
TEST(WarmUpPlan, CountInAndNoCue) {
    PhraseSet phrases = CreateStartingPhrases();
    CWarmUpSettings s;
    s.m_nLowNote = s.m_nHighNote = 60;
    s.m_cue = WarmUpCue::None;
    s.m_nCountInBeats = 2;
    s.m_nTempoPercent = 150;                          // a beat is 333 333.3 us
    const CWarmUpPlan plan(s, *phrases.memories[1]);  // one note, 3000 ms
    const CPhraseScheduler::RunRequest run = plan.MakeRun(0x00C0, nullptr);
    ExpectEvents(run.prelude, {{0, Kind::Short, 0x00C0}});
    ExpectEvents(run.events, {{0, Kind::Cue, CWarmUpPlan::TurnWord(0)},
                              {0, Kind::Short, CueOn(60)},
                              {166'667, Kind::Short, Off(60)},
                              {333'333, Kind::Short, CueOn(60)},
                              {500'000, Kind::Short, Off(60)},
                              {666'667, Kind::Cue, CWarmUpPlan::CueWord(0, 0)},
                              {666'667, Kind::Short, On(60)},
                              {2'666'667, Kind::Short, Off(60)}});
}

// A note that a repetition leaves on (a recording stopped while a key was
// held) is released where the repetition ends, before the next one begins.
TEST(WarmUpPlan, NotesLeftOnAreReleasedAtTheEndOfEachRepetition) {
    CPhrase p(kMemoryCapacity);
    p.Append(On(0), 0);
    p.Append(On(2), 400);
    p.Append(Off(0), 600);
    CWarmUpSettings s;
    s.m_nLowNote = s.m_nHighNote = 60;
    s.m_cue = WarmUpCue::None;
    s.m_nGapBeats = 0;
    s.m_nRepetitions = 2;
    const CPhraseScheduler::RunRequest run = CWarmUpPlan(s, p).MakeRun(0x00C0, nullptr);
    ExpectEvents(run.events, {{0, Kind::Cue, CWarmUpPlan::CueWord(0, 0)},
                              {0, Kind::Short, On(60)},
                              {400'000, Kind::Short, On(62)},
                              {600'000, Kind::Short, Off(60)},
                              {600'000, Kind::Short, Off(62)},
                              {600'000, Kind::Short, On(60)},
                              {1'000'000, Kind::Short, On(62)},
                              {1'200'000, Kind::Short, Off(60)},
                              {1'200'000, Kind::Short, Off(62)}});
}

TEST(WarmUpPlan, OpeningChord) {
    PhraseSet phrases = CreateStartingPhrases();
    EXPECT_EQ(CWarmUpPlan::OpeningChord(*phrases.memories[0]), (std::vector<int>{0, 4, 7}));
    // A second note-on of a note already in the chord, and nothing after the
    // first release.
    CPhrase p(8);
    p.Append(On(0), 0);
    p.Append(On(0xFB), 10);  // -5
    p.Append(On(0), 20);
    p.Append(Off(0), 30);
    p.Append(On(9), 40);
    EXPECT_EQ(CWarmUpPlan::OpeningChord(p), (std::vector<int>{0, -5}));
    // A phrase that begins with a release has no chord: the starting note.
    CPhrase q(4);
    q.Append(Off(0), 0);
    q.Append(On(4), 10);
    EXPECT_EQ(CWarmUpPlan::OpeningChord(q), (std::vector<int>{0}));
}

TEST(WarmUpPlan, NoteNamesAndStatusText) {
    const struct {
        int note;
        const char* name;
    } names[] = {{0, "C-1"}, {48, "C3"}, {50, "D3"}, {61, "C#4"}, {69, "A4"}, {127, "G9"}};
    for (const auto& n : names) {
        EXPECT_EQ(NoteName(n.note), QString::fromLatin1(n.name));
        EXPECT_EQ(ParseNoteName(n.name), n.note) << n.name;
    }
    const struct {
        const char* text;
        int note;
    } parsed[] = {{"db4", 61}, {"Cb4", 59},  {"c#-1", 1}, {"G#9", -1}, {"Cb-1", -1}, {"H3", -1},
                  {"C", -1},   {"C100", -1}, {"C3x", -1}, {"", -1},    {"C 3", -1}};
    for (const auto& p : parsed) EXPECT_EQ(ParseNoteName(p.text), p.note) << p.text;
    EXPECT_EQ(WarmUpStatusText(0, 3, 16, 50), QStringLiteral("ウォームアップ(1) 3/16: D3"));
}

}  // namespace

}  // namespace warm_up_plan_test
