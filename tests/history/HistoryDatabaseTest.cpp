// The practice history's file on the disk: made new, brought up from an
// older version, left alone when newer or locked by another program, moved
// aside when broken; takes whose audio went missing, deleting takes.
#include <QDirIterator>

#include "HistoryFixture.h"
#include "history/HistoryQueries.h"
#include "history/HistorySchema.h"

namespace history_database_test {

namespace {

const QDateTime kDay = QDateTime(QDate(2025, 3, 14), QTime(19, 30), Qt::OffsetFromUTC, 9 * 3600);

// Files in the data folder whose name says they were moved aside.
QStringList MovedAside(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("practice.broken-*")}, QDir::Files);
}

TEST_F(HistoryFixture, ANewDatabaseHasTheSchemaForeignKeysAndWal) {
    auto history = OpenHistory();
    ASSERT_TRUE(history->IsOpen());
    QSqlQuery q(history->Database());
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), HistorySchema::kVersion);
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA foreign_keys")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("wal"));
    // A take of a singer that does not exist is refused, not kept half-made.
    TakeInfo orphan;
    orphan.uuid = QUuid::createUuid();
    orphan.singerId = 99;
    orphan.start = kDay;
    int64_t id = 0;
    EXPECT_EQ(history->BeginTake(orphan, &id).m_code, HistoryErrorCode::WriteFailed);
}

TEST_F(HistoryFixture, AFileOfTheFirstVersionIsBroughtUpToDateWithItsTakes) {
    {
        COtherConnection old(DatabasePath());
        old.Script(Bytes(QStringLiteral(KANVOXER_TEST_DATA "/history/practice-v1.sql")));
    }
    auto history = OpenHistory();
    std::vector<Singer> singers;
    ASSERT_TRUE(history->Singers(singers).Ok());
    ASSERT_EQ(singers.size(), 1u);
    EXPECT_EQ(singers[0].name, QStringLiteral("愛子"));
    std::vector<TakeRow> takes;
    ASSERT_TRUE(HistoryQueries::ListTakes(*history, singers[0].id, Period::All(), takes).Ok());
    ASSERT_EQ(takes.size(), 1u);
    EXPECT_EQ(takes[0].exercise, QStringLiteral("メモリー 1"));
    EXPECT_DOUBLE_EQ(takes[0].seconds, 30.0);
    EXPECT_EQ(takes[0].gradedNotes, 2);
    EXPECT_EQ(takes[0].passedNotes, 1);
    EXPECT_TRUE(takes[0].audioMissing);  // the fixture brings no audio
    // What version 2 added works on it.
    SingerRange range{45, 67, 55, kDay};
    ASSERT_TRUE(history->AddRange(singers[0].id, range).Ok());
    std::optional<SingerRange> back;
    ASSERT_TRUE(history->LatestRange(singers[0].id, back).Ok());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->highNote, 67);
}

TEST_F(HistoryFixture, ANewerVersionIsLeftAsItIs) {
    {
        COtherConnection newer(DatabasePath());
        newer.Exec(QStringLiteral("CREATE TABLE future (x)"));
        newer.Exec(QStringLiteral("PRAGMA user_version = 7"));
    }
    const QByteArray before = Bytes(DatabasePath());
    auto history = OpenHistory(HistoryErrorCode::TooNew);
    EXPECT_FALSE(history->IsOpen());
    history.reset();
    EXPECT_EQ(Bytes(DatabasePath()), before);
    EXPECT_TRUE(MovedAside(m_dir.path()).isEmpty());
}

// Another program holding the database is waited for, then reported; the
// file is never moved for it, and all is well once it lets go.
TEST_F(HistoryFixture, ADatabaseAnotherProgramWritesIsReportedLockedAndKept) {
    auto history = OpenHistory();
    int64_t singer = 0;
    ASSERT_TRUE(history->FindOrAddSinger(QStringLiteral("Aiko"), &singer).Ok());
    {
        COtherConnection other(DatabasePath());
        other.Exec(QStringLiteral("BEGIN IMMEDIATE"));
        other.Exec(QStringLiteral("INSERT INTO singers (name, created_ms) VALUES ('Ben', 0)"));
        int64_t id = 0;
        const HistoryError error = history->FindOrAddSinger(QStringLiteral("Chiho"), &id);
        EXPECT_EQ(error.m_code, HistoryErrorCode::Locked);
        EXPECT_FALSE(error.Message().isEmpty());
        // Reading goes on meanwhile (WAL).
        std::vector<Singer> singers;
        EXPECT_TRUE(history->Singers(singers).Ok());
        EXPECT_EQ(singers.size(), 1u);
        other.Exec(QStringLiteral("COMMIT"));
    }
    int64_t id = 0;
    EXPECT_TRUE(history->FindOrAddSinger(QStringLiteral("Chiho"), &id).Ok());
    EXPECT_TRUE(MovedAside(m_dir.path()).isEmpty());
}

TEST_F(HistoryFixture, ADatabaseHeldExclusivelyIsNotOpenedAndNotMoved) {
    OpenHistory();  // made, then closed again
    {
        COtherConnection other(DatabasePath());
        other.Exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        other.Exec(QStringLiteral("BEGIN EXCLUSIVE"));
        other.Exec(QStringLiteral("INSERT INTO singers (name, created_ms) VALUES ('Ben', 0)"));
        other.Exec(QStringLiteral("COMMIT"));  // the lock stays with the connection
        auto history = OpenHistory(HistoryErrorCode::Locked);
        EXPECT_FALSE(history->IsOpen());
    }
    EXPECT_TRUE(MovedAside(m_dir.path()).isEmpty());
    auto history = OpenHistory();
    std::vector<Singer> singers;
    ASSERT_TRUE(history->Singers(singers).Ok());
    EXPECT_EQ(singers.size(), 1u);
}

struct BrokenCase {
    const char* name;
    // Spoils the database at `path` (made with some takes, then closed).
    void (*spoil)(const QString& path);
};
void PrintTo(const BrokenCase& row, std::ostream* os) { *os << row.name; }

void Overwrite(const QString& path, qint64 from, qint64 length) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_GT(f.size(), from + length);
    ASSERT_TRUE(f.seek(from));
    f.write(QByteArray(int(length), char(0xA5)));
}

const BrokenCase kBrokenCases[] = {
    {"NotADatabase",
     [](const QString& p) {
         QFile f(p);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         f.write("time_ms,frequency_hz,cents,target_note,confidence\n");
     }},
    {"HeaderOverwritten", [](const QString& p) { Overwrite(p, 0, 100); }},
    {"PagesOverwritten", [](const QString& p) { Overwrite(p, 2 * 4096, 3 * 4096); }},
};

class HistoryBroken : public HistoryFixture, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(HistoryBroken, IsMovedAsideAndANewOneMade) {
    QByteArray audio;
    {
        auto history = OpenHistory();
        int64_t singer = 0;
        ASSERT_TRUE(history->FindOrAddSinger(QStringLiteral("Aiko"), &singer).Ok());
        for (int i = 0; i < 40; ++i) {
            const int64_t take = AddTake(*history, singer, kDay.addDays(i), i == 0 ? "audio" : "");
            std::vector<GradedNote> notes(25);
            for (GradedNote& n : notes) n.runStart = kDay, n.targetNote = 60, n.coverage = 1;
            ASSERT_TRUE(history->AddGradedNotes(take, notes).Ok());
        }
    }
    GetParam().spoil(DatabasePath());
    const QByteArray spoilt = Bytes(DatabasePath());

    auto history = OpenHistory(HistoryErrorCode::MovedAside);
    ASSERT_TRUE(history->IsOpen());
    const QStringList moved = MovedAside(m_dir.path());
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(Bytes(Path(moved[0])), spoilt);
    const HistoryError error = history->Open();  // opening again finds the new one whole
    EXPECT_TRUE(error.Ok());
    std::vector<Singer> singers;
    ASSERT_TRUE(history->Singers(singers).Ok());
    EXPECT_TRUE(singers.empty());
    // The recordings stay where they were.
    EXPECT_GT(history->TakesDiskBytes(), 0);
}

TEST_F(HistoryFixture, TheMessageOfAMovedDatabaseNamesWhereItWent) {
    Write(DatabasePath(), "no database");
    auto history = std::make_unique<CPracticeHistory>(m_options);
    const HistoryError error = history->Open();
    ASSERT_EQ(error.m_code, HistoryErrorCode::MovedAside);
    EXPECT_TRUE(error.Message().contains(QFileInfo(error.m_strPath).fileName()));
}

INSTANTIATE_TEST_SUITE_P(Spoilt, HistoryBroken, ::testing::ValuesIn(kBrokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryFixture, ATakeWhoseAudioWentMissingIsListedAsMissing) {
    auto history = OpenHistory();
    int64_t singer = 0;
    ASSERT_TRUE(history->FindOrAddSinger(QStringLiteral("Aiko"), &singer).Ok());
    AddTake(*history, singer, kDay, "audio");
    const int64_t gone = AddTake(*history, singer, kDay.addSecs(600), "audio");
    AddTake(*history, singer, kDay.addSecs(1200));  // without audio, as imported
    std::vector<TakeRow> rows;
    ASSERT_TRUE(HistoryQueries::ListTakes(*history, singer, Period::All(), rows).Ok());
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_TRUE(QFile::remove(rows[1].audioPath));
    ASSERT_TRUE(HistoryQueries::ListTakes(*history, singer, Period::All(), rows).Ok());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].id, gone);
    EXPECT_TRUE(rows[1].audioMissing);
    EXPECT_FALSE(rows[0].audioMissing);
    EXPECT_FALSE(rows[0].hasAudio);
    EXPECT_FALSE(rows[2].audioMissing);
    EXPECT_TRUE(rows[2].hasAudio);
}

TEST_F(HistoryFixture, DeletingTakesRemovesTheirRowsNotesAndFiles) {
    auto history = OpenHistory();
    int64_t singer = 0;
    ASSERT_TRUE(history->FindOrAddSinger(QStringLiteral("Aiko"), &singer).Ok());
    const int64_t early = AddTake(*history, singer, kDay, QByteArray(1000, 'a'));
    const int64_t late = AddTake(*history, singer, kDay.addDays(10), QByteArray(300, 'b'));
    GradedNote note;
    note.runStart = kDay;
    ASSERT_TRUE(history->AddGradedNotes(early, {note, note}).Ok());
    ASSERT_TRUE(history->AddGradedNotes(late, {note}).Ok());
    EXPECT_EQ(history->TakesDiskBytes(), 1000 + 300 + 2 * 8);

    std::vector<int64_t> ids;
    ASSERT_TRUE(history->TakeIdsIn(singer, {kDay.addDays(-1), kDay.addDays(1)}, ids).Ok());
    ASSERT_EQ(ids, std::vector<int64_t>{early});
    QStringList left;
    ASSERT_TRUE(history->DeleteTakes(ids, &left).Ok());
    EXPECT_TRUE(left.isEmpty());
    EXPECT_EQ(history->TakesDiskBytes(), 300 + 8);
    std::vector<GradedNote> notes;
    ASSERT_TRUE(history->GradedNotesOf(early, notes).Ok());
    EXPECT_TRUE(notes.empty());
    ASSERT_TRUE(history->GradedNotesOf(late, notes).Ok());
    EXPECT_EQ(notes.size(), 1u);
    std::vector<TakeRow> rows;
    ASSERT_TRUE(HistoryQueries::ListTakes(*history, singer, Period::All(), rows).Ok());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, late);
}

TEST_F(HistoryFixture, HowATakeEndedIsKept) {
    auto history = OpenHistory();
    int64_t singer = 0;
    ASSERT_TRUE(history->FindOrAddSinger(QStringLiteral("Aiko"), &singer).Ok());
    TakeInfo t;
    t.uuid = QUuid::createUuid();
    t.singerId = singer;
    t.start = kDay;
    t.sampleRate = 48000;
    t.temperamentCents = std::array<double, 12>{0,     -29.3, -3.9,  15.6,  -13.7, -2.0,
                                                -31.3, 2.0,   -27.4, -15.6, 17.6,  -11.7};
    t.audioPath = CPracticeHistory::NewAudioPath(t.uuid, t.start);
    EXPECT_EQ(t.audioPath, QStringLiteral("takes/2025/03/14/") +
                               t.uuid.toString(QUuid::WithoutBraces) + QStringLiteral(".flac"));
    int64_t id = 0;
    ASSERT_TRUE(history->BeginTake(t, &id).Ok());
    std::vector<TakeRow> rows;
    ASSERT_TRUE(HistoryQueries::ListTakes(*history, singer, Period::All(), rows).Ok());
    EXPECT_FALSE(rows[0].complete);
    EXPECT_EQ(rows[0].temperamentCents, t.temperamentCents);
    EXPECT_EQ(rows[0].sampleRate, 48000);
    // The disk filled up before a frame reached it: no audio, not missing audio.
    ASSERT_TRUE(history->FinishTake(id, 0, 12, {TakeErrorCode::DiskFull, "No space left"}).Ok());
    ASSERT_TRUE(HistoryQueries::ListTakes(*history, singer, Period::All(), rows).Ok());
    EXPECT_TRUE(rows[0].complete);
    EXPECT_EQ(rows[0].endReason, TakeEndReason::Error);
    EXPECT_EQ(rows[0].stopError.m_code, TakeErrorCode::DiskFull);
    EXPECT_EQ(rows[0].droppedSamples, 12u);
    EXPECT_FALSE(rows[0].hasAudio);
    EXPECT_FALSE(rows[0].audioMissing);
    EXPECT_DOUBLE_EQ(rows[0].seconds, 0.0);
    EXPECT_EQ(history->FinishTake(id + 1, 0, 0, TakeError()).m_code, HistoryErrorCode::NotFound);
}

}  // namespace

}  // namespace history_database_test
