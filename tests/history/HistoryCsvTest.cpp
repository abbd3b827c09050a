// The history as CSV: what one history exports, another imports to the same
// progress, once only; a file with a broken row imports nothing and names
// the row's line.
#include <QBuffer>

#include "HistoryFixture.h"
#include "history/HistoryCsv.h"
#include "history/HistoryQueries.h"

namespace history_csv_test {

namespace {

const QDateTime kStart(QDate(2025, 3, 14), QTime(19, 30, 5), Qt::OffsetFromUTC, 9 * 3600);
const char* const kTake = "6a1f0c3e-2b7d-4e59-9c41-0d8e5f7a9b12";
const char* const kOtherTake = "0b6d9e11-5c3a-4f7e-8d20-7a4c1e9f3b55";

// A good row of the file, in the header's order.
QList<QByteArray> GoodRow(const char* take = kTake) {
    return {take,       "Aiko",    "平均律", "440.000",   "2025-03-14T19:30:05+09:00",
            "together", "1",       "48",     "0",         "0",
            "48",       "130.813", "-3.42",  "4.10",      "0.812",
            "240.0",    "0.950",   "1",      "メモリー 1"};
}
QByteArray Line(const QList<QByteArray>& fields) { return fields.join(',') + '\n'; }

int64_t Count(CPracticeHistory& h, const char* table) {
    QSqlQuery q(h.Database());
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))) &&
                q.next());
    return q.value(0).toLongLong();
}

class HistoryCsvTest : public HistoryFixture {};

TEST_F(HistoryCsvTest, AnExportImportsToTheSameHistoryOnce) {
    auto source = OpenHistory();
    int64_t aiko = 0, ben = 0;
    // A name with a comma and quotes travels quoted.
    ASSERT_TRUE(source->FindOrAddSinger(QStringLiteral("Aiko, \"A\""), &aiko).Ok());
    ASSERT_TRUE(source->FindOrAddSinger(QStringLiteral("Ben"), &ben).Ok());
    for (int day = 0; day < 3; ++day) {
        for (int64_t singer : {aiko, ben}) {
            const int64_t take = AddTake(*source, singer, kStart.addDays(day));
            std::vector<GradedNote> notes;
            for (int i = 0; i < 3; ++i) {
                GradedNote n;
                n.runStart = kStart.addDays(day);
                n.mode = QStringLiteral("response");
                n.step = day;
                n.startNote = 48 + day;
                n.noteIndex = i;
                n.targetNote = 48 + day + 2 * i;
                n.targetHz = 130.813 * std::pow(2.0, (day + 2 * i) / 12.0);
                n.meanCents = i == 2 ? std::nullopt : std::optional<double>(3.25 * (i - day));
                n.spreadCents = i == 2 ? std::nullopt : std::optional<double>(4.5);
                n.withinGreen = i == 2 ? std::nullopt : std::optional<double>(0.625);
                n.settleMs = i == 0 ? std::optional<double>(180.5) : std::nullopt;
                n.coverage = i == 2 ? 0.0 : 0.875;
                n.passed = i == 2 ? std::nullopt : std::optional<bool>(i == 0);
                notes.push_back(n);
            }
            ASSERT_TRUE(source->AddGradedNotes(take, notes).Ok());
        }
    }
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    ASSERT_TRUE(HistoryCsv::Export(*source, 0, Period::All(), file).Ok());
    const QByteArray csv = file.data();
    EXPECT_TRUE(csv.startsWith(HistoryCsv::Header()));
    EXPECT_EQ(csv.count('\n'), 1 + 6 * 3);
    EXPECT_TRUE(csv.contains("\"Aiko, \"\"A\"\"\""));

    m_options.dataFolder = Path(QStringLiteral("teacher"));
    auto teacher = OpenHistory();
    HistoryCsv::ImportSummary summary;
    ASSERT_TRUE(HistoryCsv::Import(*teacher, csv, &summary).Ok());
    EXPECT_EQ(summary.takesAdded, 6);
    EXPECT_EQ(summary.notesAdded, 18);
    EXPECT_EQ(summary.singersAdded, 2);
    int64_t aikoThere = 0;
    ASSERT_TRUE(teacher->FindOrAddSinger(QStringLiteral("Aiko, \"A\""), &aikoThere).Ok());
    std::vector<KeyProgress> here, there;
    ASSERT_TRUE(HistoryQueries::ProgressByKey(*source, aiko, Period::All(), here).Ok());
    ASSERT_TRUE(HistoryQueries::ProgressByKey(*teacher, aikoThere, Period::All(), there).Ok());
    ASSERT_EQ(here.size(), there.size());
    for (size_t i = 0; i < here.size(); ++i) {
        EXPECT_EQ(here[i].note, there[i].note);
        EXPECT_EQ(here[i].notes, there[i].notes);
        EXPECT_NEAR(here[i].meanCents, there[i].meanCents, 0.005);
        EXPECT_NEAR(here[i].passRate, there[i].passRate, 1e-12);
    }
    std::vector<TakeRow> takes;
    ASSERT_TRUE(HistoryQueries::ListTakes(*teacher, aikoThere, Period::All(), takes).Ok());
    ASSERT_EQ(takes.size(), 3u);
    EXPECT_EQ(takes[0].start, kStart.addDays(2));
    EXPECT_EQ(takes[0].exercise, QStringLiteral("メモリー 1"));
    EXPECT_FALSE(takes[0].hasAudio);
    std::vector<GradedNote> notes;
    ASSERT_TRUE(teacher->GradedNotesOf(takes[0].id, notes).Ok());
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].runStart, kStart.addDays(2));
    EXPECT_EQ(notes[0].runStart.offsetFromUtc(), 9 * 3600);
    EXPECT_EQ(notes[0].settleMs, std::optional<double>(180.5));
    EXPECT_FALSE(notes[2].passed.has_value());
    EXPECT_FALSE(notes[2].meanCents.has_value());

    // The same file again adds nothing.
    ASSERT_TRUE(HistoryCsv::Import(*teacher, csv, &summary).Ok());
    EXPECT_EQ(summary.takesAdded, 0);
    EXPECT_EQ(summary.takesPresent, 6);
    EXPECT_EQ(Count(*teacher, "graded_notes"), 18);
}

TEST_F(HistoryCsvTest, ColumnsInAnyOrderWithoutTheExerciseFromASpreadsheet) {
    auto history = OpenHistory();
    QList<QByteArray> header = HistoryCsv::Header().trimmed().split(',');
    QList<QByteArray> row = GoodRow();
    header.removeLast();  // no exercise
    row.removeLast();
    header.swapItemsAt(0, 17);
    row.swapItemsAt(0, 17);
    // A spreadsheet's byte-order mark and line ends.
    const QByteArray csv = "\xEF\xBB\xBF" + header.join(',') + "\r\n" + row.join(',') + "\r\n";
    HistoryCsv::ImportSummary summary;
    const HistoryError error = HistoryCsv::Import(*history, csv, &summary);
    ASSERT_TRUE(error.Ok()) << error.Message().toStdString();
    EXPECT_EQ(summary.notesAdded, 1);
}

struct BrokenCsv {
    const char* name;
    QByteArray rows;  // after the header
    int line;
    const char* reasonHas;
};
void PrintTo(const BrokenCsv& row, std::ostream* os) { *os << row.name; }

QByteArray With(int column, const QByteArray& value, const char* take = kTake) {
    QList<QByteArray> row = GoodRow(take);
    row[column] = value;
    return Line(row);
}

const BrokenCsv kBrokenCsv[] = {
    {"TooFewColumns", Line(GoodRow().mid(0, 18)), 2, "18"},
    {"NotAUuid", Line(GoodRow()) + With(0, "take-7"), 3, "take-7"},
    {"TextForANumber", With(12, "-3,42"), 2, "列の数"},
    {"WordForANumber", With(12, "flat"), 2, "mean_cents"},
    {"KeyOutOfRange", With(10, "128"), 2, "target_note"},
    {"ShareAboveOne", With(14, "1.5"), 2, "within_green"},
    {"PassedAsAWord", With(17, "yes"), 2, "passed"},
    {"NotADate", With(4, "yesterday"), 2, "run_start"},
    {"EmptyCoverage", With(16, ""), 2, "coverage"},
    {"TakeChangesSinger", Line(GoodRow()) + With(1, "Ben"), 3, "singer"},
    {"QuoteLeftOpen", With(1, "\"Aiko"), 2, "\""},
    // A quoted line break makes the first row two lines long.
    {"LineAfterAQuotedBreak", With(1, "\"Ai\nko\"", kOtherTake) + With(13, "-1"), 4,
     "spread_cents"},
};

class HistoryCsvBroken : public HistoryCsvTest, public ::testing::WithParamInterface<BrokenCsv> {};

TEST_P(HistoryCsvBroken, NothingIsImportedAndTheLineIsNamed) {
    auto history = OpenHistory();
    const BrokenCsv& c = GetParam();
    HistoryCsv::ImportSummary summary;
    const HistoryError error =
        HistoryCsv::Import(*history, HistoryCsv::Header() + c.rows, &summary);
    EXPECT_EQ(error.m_code, HistoryErrorCode::ImportRow);
    EXPECT_EQ(error.m_nLine, c.line);
    EXPECT_TRUE(error.m_strDetail.contains(QString::fromUtf8(c.reasonHas)))
        << error.m_strDetail.toStdString();
    EXPECT_TRUE(error.Message().contains(QString::number(c.line)));
    EXPECT_EQ(Count(*history, "takes"), 0);
    EXPECT_EQ(Count(*history, "graded_notes"), 0);
    EXPECT_EQ(Count(*history, "singers"), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, HistoryCsvBroken, ::testing::ValuesIn(kBrokenCsv),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryCsvTest, AHeaderWithoutAColumnNamesIt) {
    auto history = OpenHistory();
    const QByteArray header = HistoryCsv::Header().replace(",passed,", ",pass,");
    const HistoryError error = HistoryCsv::Import(*history, header + Line(GoodRow()), nullptr);
    EXPECT_EQ(error.m_code, HistoryErrorCode::ImportHeader);
    EXPECT_EQ(error.m_strDetail, QStringLiteral("passed"));
    EXPECT_EQ(HistoryCsv::Import(*history, QByteArray(), nullptr).m_code,
              HistoryErrorCode::ImportHeader);
}

}  // namespace

}  // namespace history_csv_test
