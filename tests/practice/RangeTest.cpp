// The range test: lowest and highest held notes, the comfortable middle, and
// the warm-up range proposed from them, on readings made to order (one every
// 2.5 ms, a vibrato of +-40 cents at 5.5 Hz throughout).
#include <gtest/gtest.h>

#include <cmath>

#include "memory/CPhrase.h"
#include "memory/PhraseSet.h"
#include "midi/NoteEvent.h"
#include "practice/RangeAnalysis.h"

namespace range_test {

namespace {

// A range test written as the singer sings it; notes are MIDI numbers
// (fractions for cents), in equal temperament at 440 Hz.
class Singer {
public:
    // `wobble`: a slow unsteady swing (+-20 cents at 3 Hz), which the 180 ms
    // mean does not take out.
    Singer& Hold(double note, double ms, bool wobble = false) {
        return Glide(note, note, ms, wobble);
    }
    Singer& Glide(double from, double to, double ms, bool wobble = false) {
        for (double t = 0; t < ms; t += 2.5, m_dNow += 2.5) {
            double note = from + (to - from) * t / ms;
            note += 0.4 * std::sin(2 * M_PI * 5.5 * m_dNow / 1000.0);
            if (wobble) note += 0.2 * std::sin(2 * M_PI * 3.0 * m_dNow / 1000.0);
            Add(440.0 * std::exp2((note - 69.0) / 12.0));
        }
        return *this;
    }
    Singer& Rest(double ms) {
        for (double t = 0; t < ms; t += 2.5, m_dNow += 2.5) Add(0.0);
        return *this;
    }
    const std::vector<PitchReading>& Readings() const { return m_readings; }

private:
    void Add(double hz) {
        PitchReading r;
        r.timeMs = m_dNow;
        r.frequency = hz;
        m_readings.push_back(r);
    }
    double m_dNow = 0.0;
    std::vector<PitchReading> m_readings;
};

struct RangeCase {
    const char* name;
    Singer singer;
    RangeFailure failure;
    int lowest, highest, middle;  // -1: not checked
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

const RangeCase kCases[] = {
    {"Even", Singer().Hold(48, 2000).Glide(48, 72, 4000).Hold(72, 2000), RangeFailure::None, 48, 72,
     60},
    // The tracker reads 0.7 s of the low hold an octave down.
    {"OctaveLowInTheLowHold",
     Singer().Hold(48, 1000).Hold(36, 700).Hold(48, 1000).Glide(48, 72, 4000).Hold(72, 2000),
     RangeFailure::None, 48, 72, -1},
    // And 0.9 s of the high one a twelfth up.
    {"TwelfthHighInTheHighHold",
     Singer().Hold(48, 2000).Glide(48, 72, 4000).Hold(72, 1000).Hold(91, 900).Hold(72, 800),
     RangeFailure::None, 48, 72, -1},
    // A slip of 30 ms an octave up is dropped before anything is judged.
    {"ShortSlip", Singer().Hold(48, 300).Hold(60, 30).Hold(48, 300), RangeFailure::None, 48, 48,
     48},
    // The voice cracks at the top of the glide (250 ms at G#5, a breath) and
    // settles on the highest note it holds.
    {"CrackAtTheTop",
     Singer().Hold(48, 2000).Glide(48, 73, 4000).Hold(80, 250).Rest(300).Hold(72, 1500),
     RangeFailure::None, 48, 72, -1},
    // 40 cents sharp with the vibrato: still A3.
    {"SharpHold", Singer().Hold(57.4, 1500), RangeFailure::None, 57, 57, 57},
    // Steady only on the glide from E3 to C4: the notes sung wholly within it,
    // F3..A#3 (53..58), are the steady ones; their median (the lower of two)
    // is G3.
    {"SteadyLowerMiddle",
     Singer()
         .Hold(48, 2000, true)
         .Glide(48, 52, 700, true)
         .Glide(52, 60, 1300)
         .Glide(60, 72, 2000, true)
         .Hold(72, 2000, true),
     RangeFailure::None, 48, 72, 55},
    {"HoldsTooShort", Singer().Hold(48, 400).Glide(48, 72, 4000).Hold(72, 400),
     RangeFailure::NoHold, -1, -1, -1},
    {"GlidesOnly", Singer().Glide(48, 72, 4000).Glide(72, 48, 4000), RangeFailure::NoHold, -1, -1,
     -1},
    {"Silence", Singer().Rest(5000), RangeFailure::NoVoice, -1, -1, -1},
};

class RangeTable : public testing::TestWithParam<RangeCase> {};

TEST_P(RangeTable, FindsTheHeldNotes) {
    const RangeCase& c = GetParam();
    const VoiceRange r = AnalyseRange(c.singer.Readings());
    EXPECT_EQ(r.failure, c.failure);
    EXPECT_EQ(r.Found(), c.failure == RangeFailure::None);
    if (c.lowest >= 0) {
        EXPECT_EQ(r.lowest.note, c.lowest);
    }
    if (c.highest >= 0) {
        EXPECT_EQ(r.highest.note, c.highest);
    }
    if (c.middle >= 0) {
        EXPECT_EQ(r.middleNote, c.middle);
    }
}

INSTANTIATE_TEST_SUITE_P(Range, RangeTable, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Range, HoldsAreReported) {
    const VoiceRange r =
        AnalyseRange(Singer().Hold(48, 2000).Glide(48, 72, 4000).Hold(72, 2000).Readings());
    ASSERT_TRUE(r.Found());
    // C3 and C5 within a few cents: the median of the vibrato and of the
    // glide's start (or end) within the same note.
    EXPECT_NEAR(1200 * std::log2(r.lowest.frequency / 130.813), 0.0, 5.0);
    EXPECT_NEAR(1200 * std::log2(r.highest.frequency / 523.251), 0.0, 5.0);
    EXPECT_LE(r.lowest.startMs, 0.0 + 1e-9);
    EXPECT_GE(r.lowest.endMs - r.lowest.startMs, 1900.0);
}

// The notes are the temperament's: 55 cents under an equal D#4 is D4 in
// equal temperament, but 43 cents under this Pythagorean D# (-11.73) and 47
// over its D (-1.96): D#.
TEST(Range, NotesOfTheCurrentTemperament) {
    PitchInputs pythagorean;
    pythagorean.cents = {-5.87, 7.82,  -1.96, -11.73, 1.96,  -7.82,
                         5.87,  -3.91, 9.78,  0.00,   -9.78, 3.91};
    const auto singer = Singer().Hold(63 - 0.55, 1000);
    EXPECT_EQ(AnalyseRange(singer.Readings(), pythagorean).lowest.note, 63);
    EXPECT_EQ(AnalyseRange(singer.Readings()).lowest.note, 62);
}

TEST(Range, SpanOfAnExercise) {
    const PhraseSet set = CreateStartingPhrases();
    const ExerciseSpan triad = SpanOf(*set.memories[0]);
    EXPECT_EQ(triad.rises, 7);
    EXPECT_EQ(triad.falls, 0);
    CPhrase turn(8);
    using NoteEvent::Make;
    for (int offset : {0, 2, -3, 0}) turn.Append(Make(0x90, uint8_t(int8_t(offset)), 100), 0);
    turn.Append(Make(0x80, uint8_t(int8_t(-12)), 0), 0);  // a release is no note sung
    const ExerciseSpan s = SpanOf(turn);
    EXPECT_EQ(s.rises, 2);
    EXPECT_EQ(s.falls, 3);
}

TEST(Range, ProposedWarmUpRange) {
    VoiceRange r;
    r.failure = RangeFailure::None;
    r.lowest.note = 48;
    r.highest.note = 72;
    const WarmUpRange triad = ProposeWarmUpRange(r, {7, 0});
    EXPECT_TRUE(triad.valid);
    EXPECT_EQ(triad.lowNote, 48);
    EXPECT_EQ(triad.highNote, 65);
    const WarmUpRange both = ProposeWarmUpRange(r, {7, 5});
    EXPECT_EQ(both.lowNote, 53);
    EXPECT_EQ(both.highNote, 65);
    EXPECT_TRUE(ProposeWarmUpRange(r, {12, 12}).valid);  // one starting note: C4
    EXPECT_FALSE(ProposeWarmUpRange(r, {13, 12}).valid);
    r.failure = RangeFailure::NoHold;
    EXPECT_FALSE(ProposeWarmUpRange(r, {0, 0}).valid);
}

}  // namespace

}  // namespace range_test
