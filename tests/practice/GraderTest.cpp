// The grader: each rule on readings made to order (one every 2.5 ms, as the
// meter gives them), against a target A3 = 220 Hz from 1000 to 1600 ms.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cmath>
#include <functional>

#include "practice/CNoteGrader.h"
#include "practice/GradeLog.h"

namespace grader_test {

namespace {

constexpr double kHop = 2.5;  // ms between readings
constexpr double kNone = NoteGrade::kNone;
constexpr double kAny = -1.0;  // not checked

double Cents(double c) { return 220.0 * std::exp2(c / 1200.0); }

// Readings from 0 to `untilMs`; `hz` gives the voice at a time (ms), 0 when
// nothing is sung.
std::vector<PitchReading> Sing(const std::function<double(double)>& hz, double untilMs = 2500) {
    std::vector<PitchReading> out;
    for (int i = 0; i * kHop < untilMs; ++i) {
        PitchReading r;
        r.timeMs = i * kHop;
        r.frequency = hz(r.timeMs);
        r.confidence = r.frequency > 0.0 ? 0.95 : 0.2;
        out.push_back(r);
    }
    return out;
}

// The voice only while the note sounds (from 1000 + delay to 1600 + delay).
std::function<double(double)> During(std::function<double(double)> hz, double delay = 0.0) {
    return [hz, delay](double t) {
        return t >= 1000 + delay && t < 1600 + delay ? hz(t - delay - 1000) : 0.0;
    };
}

TargetNote A3(double startMs = 1000, double endMs = 1600) {
    TargetNote t;
    t.note = 57;
    t.frequency = 220.0;
    t.startMs = startMs;
    t.endMs = endMs;
    t.step = 2;
    t.startNote = 50;
    t.repetition = 1;
    t.noteIndex = 3;
    return t;
}

double Vibrato(double ms) { return Cents(40.0 * std::sin(2 * M_PI * 5.5 * ms / 1000.0)); }

struct GradeCase {
    const char* name;
    std::function<double(double)> voice;  // Hz at ms into the note
    double lengthMs;                      // of the target, from 1000
    GradeVerdict verdict;
    UngradedReason why;
    double mean;  // kNone: no mean
    double meanTolerance;
    int octave;
    double withinGreen;  // kAny: not checked
    double settle;       // kNone: never; kAny: not checked
    double coverage;
};

// Frames of the 600 ms note: 240, of which 208 after the first 80 ms.
const GradeCase kCases[] = {
    {"Centred", [](double) { return 220.0; }, 600, GradeVerdict::Passed, UngradedReason::None, 0.0,
     1e-9, 0, 1.0, 0.0, 1.0},
    {"ThreeSharp", [](double) { return Cents(3); }, 600, GradeVerdict::Passed, UngradedReason::None,
     3.0, 1e-9, 0, 1.0, 0.0, 1.0},
    {"EightSharpIsAmber", [](double) { return Cents(8); }, 600, GradeVerdict::Failed,
     UngradedReason::None, 8.0, 1e-9, 0, 0.0, 0.0, 1.0},
    {"TwentyFlatNeverSettles", [](double) { return Cents(-20); }, 600, GradeVerdict::Failed,
     UngradedReason::None, -20.0, 1e-9, 0, 0.0, kNone, 1.0},
    // +-40 cents at 5.5 Hz: the frames swing far outside green, their
    // 180 ms mean stays within it.
    {"VibratoIsNoError", Vibrato, 600, GradeVerdict::Passed, UngradedReason::None, kAny, 0, 0, 1.0,
     0.0, 1.0},
    // A glide up from -300 cents in the first 80 ms moves nothing.
    {"GlideIn", [](double t) { return Cents(t < 80 ? -300.0 + 300.0 * t / 80.0 : 0.0); }, 600,
     GradeVerdict::Passed, UngradedReason::None, 0.0, 1e-9, 0, 1.0, kAny, 1.0},
    // An octave low folds, and says so; a twelfth high too.
    {"OctaveLow", [](double) { return 110.0 * std::exp2(2.0 / 1200); }, 600, GradeVerdict::Passed,
     UngradedReason::None, 2.0, 1e-9, -1, 1.0, 0.0, 1.0},
    {"TwoOctavesHigh", [](double) { return 880.0; }, 600, GradeVerdict::Passed,
     UngradedReason::None, 0.0, 1e-9, 2, 1.0, 0.0, 1.0},
    // 150 cents off: no frame counts toward the mean.
    {"WrongNote", [](double) { return Cents(150); }, 600, GradeVerdict::Failed,
     UngradedReason::None, kNone, 0, 0, 0.0, kNone, 1.0},
    // Voiced from 1200: 160 of 240 frames; 160 of the 208 after 80 ms.
    {"LateOnset", [](double t) { return t >= 200 ? 220.0 : 0.0; }, 600, GradeVerdict::Passed,
     UngradedReason::None, 0.0, 1e-9, 0, 160.0 / 208, 200.0, 160.0 / 240},
    // Voiced from 1300: within green 120/208 = 0.577, under the pass share.
    {"LateOnsetFails", [](double t) { return t >= 300 ? 220.0 : 0.0; }, 600, GradeVerdict::Failed,
     UngradedReason::None, 0.0, 1e-9, 0, 120.0 / 208, 300.0, 0.5},
    {"NoVoice", [](double) { return 0.0; }, 600, GradeVerdict::Ungraded, UngradedReason::Silent,
     kNone, 0, 0, 0.0, kNone, 0.0},
    // 140 ms of 600 voiced: under a quarter.
    {"BarelyVoiced", [](double t) { return t >= 300 && t < 440 ? 220.0 : 0.0; }, 600,
     GradeVerdict::Ungraded, UngradedReason::Silent, 0.0, 1e-9, 0, kAny, 300.0, 56.0 / 240},
    {"TooShort", [](double) { return 220.0; }, 110, GradeVerdict::Ungraded,
     UngradedReason::TooShort, 0.0, 1e-9, 0, 1.0, 0.0, 1.0},
};

void PrintTo(const GradeCase& c, std::ostream* os) { *os << c.name; }

class GradeTable : public testing::TestWithParam<GradeCase> {};

TEST_P(GradeTable, FollowsTheRules) {
    const GradeCase& c = GetParam();
    const double end = 1000 + c.lengthMs;
    const auto readings =
        Sing([&](double t) { return t >= 1000 && t < end ? c.voice(t - 1000) : 0.0; });
    const NoteGrade g = GradeNotes(readings, {A3(1000, end)}).front();
    EXPECT_EQ(g.verdict, c.verdict);
    EXPECT_EQ(g.why, c.why);
    if (std::isnan(c.mean)) {
        EXPECT_FALSE(g.HasMean()) << g.meanCents;
    } else if (c.mean != kAny) {
        EXPECT_NEAR(g.meanCents, c.mean, c.meanTolerance);
    }
    EXPECT_EQ(g.octave, c.octave);
    if (c.withinGreen != kAny) {
        EXPECT_NEAR(g.withinGreen, c.withinGreen, 1e-9);
    }
    if (std::isnan(c.settle)) {
        EXPECT_FALSE(g.Settled()) << g.settleMs;
    } else if (c.settle != kAny) {
        EXPECT_NEAR(g.settleMs, c.settle, 1e-9);
    }
    EXPECT_NEAR(g.coverage, c.coverage, 1e-9);
    EXPECT_TRUE(g.complete);
}

INSTANTIATE_TEST_SUITE_P(Grader, GradeTable, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The mean and spread of a vibrato are the frames' own: within a cent of the
// generator's mean over the frames that count (those from 1080 ms).
TEST(Grader, VibratoMeanAndSpreadAreTheFrames) {
    const NoteGrade g = GradeNotes(Sing(During(Vibrato)), {A3()}).front();
    double sum = 0.0, squares = 0.0;
    int n = 0;
    for (double t = 1080; t < 1600; t += kHop, ++n) {
        const double c = 40.0 * std::sin(2 * M_PI * 5.5 * (t - 1000) / 1000.0);
        sum += c;
        squares += c * c;
    }
    const double mean = sum / n;
    EXPECT_NEAR(g.meanCents, mean, 1.0);
    EXPECT_NEAR(g.spreadCents, std::sqrt(squares / n - mean * mean), 1.0);
    EXPECT_GT(g.spreadCents, 25.0);  // the frames are not smoothed for it
}

// The settle time is where the averaged voice comes within amber: a voice
// 60 cents flat for 300 ms, then true, settles once the 180 ms mean has left
// the flat part behind enough (its mean is within 15 cents from about
// 1300 + 90 - 45 = 1345 ms: 45 ms of -60 in the window).
TEST(Grader, SettleIsJudgedOnTheAveragedVoice) {
    const auto voice = During([](double t) { return Cents(t < 300 ? -60.0 : 0.0); });
    const NoteGrade g = GradeNotes(Sing(voice), {A3()}).front();
    ASSERT_TRUE(g.Settled());
    EXPECT_NEAR(g.settleMs, 345.0, kHop);
}

// The delay moves the note's frames: a voice that comes 300 ms late (the
// room) is graded as true with the delay, and from the wrong frames without.
TEST(Grader, TheDelayIsTakenOff) {
    // Before its note the singer holds the previous one, 90 cents lower.
    const auto voice = [](double t) {
        if (t >= 1300 && t < 1900) return 220.0;
        return t >= 700 && t < 1300 ? Cents(-90) : 0.0;
    };
    GradeSettings settings;
    settings.delayMs = 300;
    const NoteGrade late = GradeNotes(Sing(voice), {A3()}, settings).front();
    EXPECT_EQ(late.verdict, GradeVerdict::Passed);
    EXPECT_NEAR(late.meanCents, 0.0, 1e-9);
    EXPECT_NEAR(late.settleMs, 0.0, 1e-9);

    // Without: of the 208 frames from 1080 ms, 88 are the note below (-90)
    // and 120 true; the 180 ms mean is within green from 1380 ms (at most 4
    // of its 73 frames flat) and within amber from 1360 ms (12 of them).
    const NoteGrade unaware = GradeNotes(Sing(voice), {A3()}).front();
    EXPECT_EQ(unaware.verdict, GradeVerdict::Failed);
    EXPECT_NEAR(unaware.meanCents, -90.0 * 88 / 208, 1e-9);
    EXPECT_NEAR(unaware.withinGreen, 88.0 / 208, 1e-9);
    EXPECT_NEAR(unaware.settleMs, 360.0, 1e-9);
}

TEST(Grader, PassShareIsASetting) {
    GradeSettings strict;
    strict.passShare = 0.8;
    const auto readings = Sing(During([](double t) { return t >= 200 ? 220.0 : 0.0; }));
    EXPECT_EQ(GradeNotes(readings, {A3()}).front().verdict, GradeVerdict::Passed);
    EXPECT_EQ(GradeNotes(readings, {A3()}, strict).front().verdict, GradeVerdict::Failed);
}

// Fed reading by reading, a note is decided when its end + the delay +
// 150 ms has been heard, and not before; the grades match the whole-run ones.
TEST(Grader, DecidesEachNoteOnceHeard) {
    GradeSettings settings;
    settings.delayMs = 120;
    CNoteGrader grader(settings);
    TargetNote second = A3(1600, 2000);
    second.noteIndex = 4;
    grader.AddTarget(second);
    grader.AddTarget(A3());
    const auto readings = Sing(During([](double) { return Cents(2); }, 120));
    std::vector<std::pair<double, int>> decided;  // reading time, note index
    for (const PitchReading& r : readings) {
        grader.Add(r);
        for (const NoteGrade& g : grader.TakeGrades())
            decided.push_back({r.timeMs, g.target.noteIndex});
    }
    ASSERT_EQ(decided.size(), 2u);
    EXPECT_EQ(decided[0], std::make_pair(1870.0, 3));
    EXPECT_EQ(decided[1], std::make_pair(2270.0, 4));
    EXPECT_EQ(CNoteGrader::DecisionMs(A3(), settings), 1870.0);
    EXPECT_EQ(grader.PendingTargets(), 0u);
}

TEST(Grader, IncrementalMatchesWholeRun) {
    const auto readings = Sing(During(Vibrato));
    CNoteGrader grader;
    grader.AddTarget(A3());
    for (const PitchReading& r : readings) grader.Add(r);
    const auto grades = grader.TakeGrades();
    ASSERT_EQ(grades.size(), 1u);
    const NoteGrade whole = GradeNotes(readings, {A3()}).front();
    EXPECT_EQ(grades[0].meanCents, whole.meanCents);
    EXPECT_EQ(grades[0].withinGreen, whole.withinGreen);
    EXPECT_EQ(grades[0].settleMs, whole.settleMs);
}

// The input lost at 1300 ms: FinishAll grades what was heard, marked
// incomplete; a note never reached is ungraded, not failed.
TEST(Grader, FinishAllKeepsWhatWasHeard) {
    CNoteGrader grader;
    grader.AddTarget(A3());
    grader.AddTarget(A3(1700, 2300));
    for (const PitchReading& r : Sing(During([](double) { return 220.0; }), 1300)) grader.Add(r);
    EXPECT_TRUE(grader.TakeGrades().empty());
    grader.FinishAll();
    const auto grades = grader.TakeGrades();
    ASSERT_EQ(grades.size(), 2u);
    EXPECT_FALSE(grades[0].complete);
    EXPECT_EQ(grades[0].verdict, GradeVerdict::Passed);
    EXPECT_EQ(grades[1].verdict, GradeVerdict::Ungraded);
    EXPECT_EQ(grades[1].why, UngradedReason::NotHeard);
}

// Readings not needed by any target are kept for 10 s (a note played on the
// keyboard is graded at its release), no longer: an hour of listening
// without a run holds no hour of readings.
TEST(Grader, KeepsTenSecondsOfHistory) {
    CNoteGrader grader;
    for (const PitchReading& r : Sing([](double) { return 220.0; }, 60'000)) grader.Add(r);
    TargetNote old = A3(45'000, 45'600);     // 15 s ago: forgotten
    TargetNote recent = A3(55'000, 55'600);  // 5 s ago: still heard
    grader.AddTarget(old);
    grader.AddTarget(recent);
    grader.HeardUntil(60'000);
    const auto grades = grader.TakeGrades();
    ASSERT_EQ(grades.size(), 2u);
    EXPECT_EQ(grades[0].why, UngradedReason::NotHeard);
    EXPECT_EQ(grades[1].verdict, GradeVerdict::Passed);
}

// A repeat plans the rest of the run again: the targets from then on go.
TEST(Grader, DropsTheTargetsOfAReplannedRest) {
    CNoteGrader grader;
    grader.AddTarget(A3());
    grader.AddTarget(A3(1700, 2300));
    grader.AddTarget(A3(2400, 3000));
    grader.DropTargetsFrom(1700);
    EXPECT_EQ(grader.PendingTargets(), 1u);
}

TEST(Grader, StepSummary) {
    auto grade = [](GradeVerdict v, double mean) {
        NoteGrade g;
        g.verdict = v;
        g.meanCents = mean;
        return g;
    };
    const StepGrade failed =
        SummariseStep({grade(GradeVerdict::Passed, 2.0), grade(GradeVerdict::Failed, 9.0),
                       grade(GradeVerdict::Ungraded, kNone)});
    EXPECT_EQ(failed.verdict, GradeVerdict::Failed);
    EXPECT_DOUBLE_EQ(failed.meanCents, 5.5);
    EXPECT_EQ(failed.graded, 2);
    EXPECT_EQ(SummariseStep({grade(GradeVerdict::Passed, 1.0)}).verdict, GradeVerdict::Passed);
    EXPECT_EQ(SummariseStep({grade(GradeVerdict::Ungraded, kNone)}).verdict,
              GradeVerdict::Ungraded);
}

// --- the grade log ------------------------------------------------------------

TEST(GradeLog, RowsAsDocumented) {
    const QDateTime start(QDate(2025, 3, 1), QTime(19, 30, 5), QTimeZone(9 * 3600));
    NoteGrade g;
    g.target = A3();
    g.verdict = GradeVerdict::Passed;
    g.meanCents = -2.314;
    g.spreadCents = 4.1;
    g.withinGreen = 0.8417;
    g.settleMs = 135.0;
    g.coverage = 0.9766;
    EXPECT_EQ(GradeCsvRow(start, PracticeMode::SingAlong, g),
              "2025-03-01T19:30:05+09:00,singalong,2,50,1,3,57,220.000,-2.31,4.10,0.842,135.0,"
              "0.977,1\n");
    NoteGrade silent;
    silent.target = A3();
    const QDateTime west(QDate(2025, 12, 31), QTime(23, 59, 59), QTimeZone(-(3 * 3600 + 1800)));
    EXPECT_EQ(GradeCsvRow(west, PracticeMode::Response, silent),
              "2025-12-31T23:59:59-03:30,response,2,50,1,3,57,220.000,,,0.000,,0.000,\n");
    EXPECT_EQ(IsoTimeWithOffset(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), QTimeZone::utc())),
              "2025-01-02T03:04:05+00:00");
    EXPECT_EQ(GradeCsvHeader(),
              "run_start,mode,step,start_note,repetition,note_index,target_note,target_hz,"
              "mean_cents,spread_cents,within_green,settle_ms,coverage,passed\n");
}

TEST(GradeLog, AppendsWithOneHeader) {
    QTemporaryDir dir;
    const QString path = dir.filePath("grades.csv");
    const QDateTime start(QDate(2025, 3, 1), QTime(19, 30, 5), QTimeZone(0));
    NoteGrade g;
    g.target = A3();
    QString error;
    ASSERT_TRUE(AppendGradeLog(path, start, PracticeMode::SingAlong, {g}, &error))
        << error.toStdString();
    ASSERT_TRUE(AppendGradeLog(path, start, PracticeMode::SingAlong, {g, g}, &error));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 5);  // header, three rows, the empty rest after the last newline
    EXPECT_EQ(lines[0] + '\n', GradeCsvHeader());
    EXPECT_FALSE(AppendGradeLog(dir.filePath("no/such/folder.csv"), start, PracticeMode::SingAlong,
                                {g}, &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace

}  // namespace grader_test
