// A take: the CSV rows, the per-note summary, and the files.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QLocale>
#include <cmath>

#include "pitch/CPitchTake.h"

namespace pitch_take_test {

namespace {

// Builds a played, confident reading whose target frequency equals the voice frequency, 220 Hz
// unless given.
PitchReading Voiced(double ms, int target, double cents, double hz = 220.0) {
    PitchReading r;
    r.timeMs = ms;
    r.frequency = hz;
    r.confidence = 0.98;
    r.targetNote = target;
    r.targetFrequency = hz;
    r.played = true;
    r.cents = cents;
    return r;
}

// The frequency, cents and played flag are left at their defaults, with a confidence of only 0.2.
PitchReading Unvoiced(double ms, int target) {
    PitchReading r;
    r.timeMs = ms;
    r.confidence = 0.2;
    r.targetNote = target;
    return r;
}

struct RowCase {
    const char* name;
    PitchReading reading;
    const char* row;
};
void PrintTo(const RowCase& row, std::ostream* os) { *os << row.name; }

class CsvRows : public testing::TestWithParam<RowCase> {};

TEST_P(CsvRows, AreWrittenAsDocumented) {
    EXPECT_EQ(PitchCsvRow(GetParam().reading), QByteArray(GetParam().row));
}

// A target of -1 must leave the target column empty, and 0.101 checks that confidence keeps three
// decimals.
PitchReading NoTarget() {
    PitchReading r = Unvoiced(1239.5, -1);
    r.confidence = 0.101;
    return r;
}

// Time is written with one decimal, frequency with three, cents with two, and confidence with
// three, as in 219.0121 → 219.012 and -7.8612 → -7.86. An unvoiced reading writes 0 Hz and empty
// cents. A time of 0.04 ms becomes 0.0, and -0.001 cents must come out as 0.00 with no minus sign.
INSTANTIATE_TEST_SUITE_P(
    Rows, CsvRows,
    testing::Values(
        RowCase{"voiced", Voiced(1234.5, 57, -7.8612, 219.0121), "1234.5,219.012,-7.86,57,0.980\n"},
        RowCase{"unvoiced_held", Unvoiced(1237.0, 57), "1237.0,0,,57,0.200\n"},
        RowCase{"nothing", NoTarget(), "1239.5,0,,,0.101\n"},
        RowCase{"negative_zero", Voiced(0.04, 60, -0.001), "0.0,220.000,0.00,60,0.980\n"}),
    [](const testing::TestParamInfo<RowCase>& i) { return std::string(i.param.name); });

// German uses a decimal comma, so this checks the row still writes points; the previous default is
// restored afterwards so later tests see the usual locale.
TEST(PitchTake, NumbersKeepTheirPointUnderAnyLocale) {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(PitchCsvRow(Voiced(1.5, 60, 2.25, 261.5)), QByteArray("1.5,261.500,2.25,60,0.980\n"));
    QLocale::setDefault(previous);
}

// The A3 glide runs from -300 to -110 cents and is left out, as are the 100 unvoiced readings,
// leaving 50 + 50 = 100 frames. The mean is (25·-4 + 25·-2 + 50·-3)/100 = -3. The variance is
// (25·1 + 25·1)/100 = 0.5, so the spread is √0.5 ≈ 0.707, written as 0.71.
TEST(PitchTake, SummaryPerTargetNote) {
    CPitchTake take;
    double t = 0.0;
    // A3 held: the voice glides in from far below (not counted), then sits
    // at -4 and -2 cents, breathes (unvoiced), and goes on at -3.
    for (int i = 0; i < 20; ++i) take.Add(Voiced(t += 2.5, 57, -300.0 + i * 10));
    for (int i = 0; i < 50; ++i) take.Add(Voiced(t += 2.5, 57, i % 2 ? -4.0 : -2.0));
    for (int i = 0; i < 100; ++i) take.Add(Unvoiced(t += 2.5, 57));
    for (int i = 0; i < 50; ++i) take.Add(Voiced(t += 2.5, 57, -3.0));
    const double endOfA = t;
    // B3 for too short a while: no row.
    for (int i = 0; i < 30; ++i) take.Add(Voiced(t += 2.5, 59, 10.0));
    // B3 again after a long silence without target: a row of its own.
    t += 2000.0;
    // Sixty readings at 2.5 ms make 150 ms of B3, which earns a row, while the 75 ms run before it
    // does not. Its spread is checked to 1e-6 rather than 1e-9 to leave room for rounding.
    for (int i = 0; i < 60; ++i) take.Add(Voiced(t += 2.5, 59, 6.0));

    const std::vector<PitchNoteSummary> rows = take.Summary();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].note, 57);
    EXPECT_EQ(rows[0].frames, 100);
    EXPECT_NEAR(rows[0].meanCents, -3.0, 1e-9);
    EXPECT_NEAR(rows[0].spreadCents, std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(rows[0].endMs, endOfA, 1e-9);
    EXPECT_EQ(rows[1].note, 59);
    EXPECT_EQ(rows[1].frames, 60);
    EXPECT_NEAR(rows[1].meanCents, 6.0, 1e-9);
    EXPECT_NEAR(rows[1].spreadCents, 0.0, 1e-6);

    // Each summary line begins with the target number and its note name, then the start and end
    // times. The last three fields are the frame count and the two cents figures rounded to two
    // decimals.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(take.WriteSummary(buffer));
    const QList<QByteArray> lines = buffer.data().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "target_note,note,start_ms,end_ms,frames,mean_cents,spread_cents");
    EXPECT_TRUE(lines[1].startsWith("57,A3,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(",100,-3.00,0.71")) << lines[1].toStdString();
}

TEST(PitchTake, TraceHoldsEveryReadingAndClearForgets) {
    CPitchTake take;
    for (int i = 0; i < 1000; ++i) take.Add(Voiced(i * 2.5, 60, 1.0));
    EXPECT_EQ(take.Size(), 1000u);
    EXPECT_EQ(take.FirstAtOrAfter(100.0), 40u);
    EXPECT_DOUBLE_EQ(take.LastTimeMs(), 999 * 2.5);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(take.WriteTrace(buffer));
    EXPECT_EQ(buffer.data().count('\n'), 1001);
    EXPECT_TRUE(buffer.data().startsWith(PitchCsvHeader()));
    take.Clear();
    EXPECT_TRUE(take.Empty());
    EXPECT_TRUE(take.Summary().empty());
}

// The trace draws the voice where it is; only the cents fold the octave. A
// steady 220 Hz stays at 220 Hz whichever A is played.
struct TraceCase {
    const char* name;
    double voice;  // Hz; 0: unvoiced
    int target;    // -1: none
    // This is the target's own frequency. It is stored into the reading separately from the voice.
    double targetHz;
    int octave;  // of the voice against the target
};
void PrintTo(const TraceCase& row, std::ostream* os) { *os << row.name; }

class TracePoints : public testing::TestWithParam<TraceCase> {};

// The reading gets its voice frequency from Voiced, then has its target frequency and octave
// overwritten. The point must hold log2 of the raw voice, so in targetTwoOctavesDown it is
// log2(880) even though the octave is 3.
TEST_P(TracePoints, HoldTheVoiceWhereItIs) {
    const TraceCase& c = GetParam();
    PitchReading r = Voiced(100.0, c.target, -2.0, c.voice);
    r.targetFrequency = c.targetHz;
    r.octave = c.octave;
    CPitchTake take;
    take.Add(r);
    const TracePoint p = take.PointAt(0);
    // A voice of 0 Hz is expected to give a NaN voice point, and a target of -1 a NaN target
    // point.
    if (c.voice > 0.0) {
        EXPECT_FLOAT_EQ(p.voice, float(std::log2(c.voice)));
    } else {
        EXPECT_TRUE(std::isnan(p.voice));
    }
    if (c.target >= 0) {
        EXPECT_FLOAT_EQ(p.target, float(std::log2(c.targetHz)));
    } else {
        EXPECT_TRUE(std::isnan(p.target));
    }
}

INSTANTIATE_TEST_SUITE_P(PitchTake, TracePoints,
                         testing::Values(TraceCase{"targetInTheSameOctave", 220.0, 57, 220.0, 0},
                                         TraceCase{"targetAnOctaveUp", 220.0, 69, 440.0, -1},
                                         TraceCase{"targetTwoOctavesDown", 880.0, 45, 110.0, 3},
                                         TraceCase{"noTarget", 220.0, -1, 0.0, 0},
                                         TraceCase{"unvoiced", 0.0, 69, 440.0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The buffer is never opened, so every write to it fails, and each writer must report that failure
// by returning false.
TEST(PitchTake, AFullDiskIsReported) {
    CPitchTake take;
    for (int i = 0; i < 100; ++i) take.Add(Voiced(i * 2.5, 60, 1.0));
    QBuffer closed;  // never opened: every write fails
    EXPECT_FALSE(take.WriteTrace(closed));
    EXPECT_FALSE(take.WriteSummary(closed));
}

}  // namespace

}  // namespace pitch_take_test
