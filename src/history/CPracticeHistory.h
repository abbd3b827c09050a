#pragma once
// The practice history: one SQLite file (practice.sqlite in the program's
// data folder) with the singers, their sessions, takes and graded notes,
// through Qt SQL. Its takes' audio and readings lie beside it under takes/.
//
// Opening: foreign keys on, WAL, the schema brought up to date
// (HistorySchema). A database another program holds is waited for (5 s by
// default) and then reported as Locked, never touched. One that cannot be
// opened, is no database or fails SQLite's quick_check is moved aside under a
// dated name (practice.broken-20250314-193005.sqlite, its -wal beside it) and
// a new one made: Open says MovedAside, with the old file's place, and the
// history is open. Nothing the singer recorded is removed but by
// DeleteTakes.
//
// Every change of a take is one transaction. One thread (the UI's) uses a
// history; Qt SQL's connections belong to the thread that opened them.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "history/HistoryError.h"
#include "history/HistoryTypes.h"

class CPracticeHistory {
public:
    struct Options {
        QString dataFolder;    // empty: QStandardPaths::AppDataLocation
        QString databasePath;  // empty: <dataFolder>/practice.sqlite
        int busyTimeoutMs = 5000;
    };

    CPracticeHistory();
    explicit CPracticeHistory(Options options);
    ~CPracticeHistory();
    CPracticeHistory(const CPracticeHistory&) = delete;
    CPracticeHistory& operator=(const CPracticeHistory&) = delete;

    // Ok, or MovedAside (open, with a new database: show the message), or
    // why it is not open (DriverMissing, Locked, TooNew, CannotOpen).
    HistoryError Open();
    void Close();
    bool IsOpen() const;
    QString DataFolder() const { return m_options.dataFolder; }
    QString DatabasePath() const { return m_options.databasePath; }
    // For the queries and the CSV exchange, on this history's thread.
    const QSqlDatabase& Database() const { return m_db; }

    // --- singers ---
    HistoryError Singers(std::vector<Singer>& out) const;
    // The singer of that name, made if there is none.
    HistoryError FindOrAddSinger(const QString& name, int64_t* id);
    HistoryError RenameSinger(int64_t id, const QString& name);
    HistoryError AddRange(int64_t singerId, const SingerRange& range);
    // The last range measured; nullopt when none was.
    HistoryError LatestRange(int64_t singerId, std::optional<SingerRange>& out) const;

    // --- sessions: a sitting of practice, from the meter's start to its end ---
    HistoryError BeginSession(int64_t singerId, const QDateTime& start, int64_t* id);
    HistoryError EndSession(int64_t id, const QDateTime& end);

    // --- takes ---
    // Where a new take's audio goes, relative to the data folder:
    // "takes/2025/03/14/<uuid>.flac" (the local date of its start).
    static QString NewAudioPath(const QUuid& uuid, const QDateTime& start);
    // Its readings beside it: "<...>/<uuid>.readings".
    static QString ReadingsPathOf(const QString& audioPath);
    QString AbsolutePath(const QString& relative) const;

    // The take's row, incomplete until FinishTake. `id` its key.
    HistoryError BeginTake(const TakeInfo& take, int64_t* id);
    // Graded notes as the run goes (each call one transaction).
    HistoryError AddGradedNotes(int64_t takeId, const std::vector<GradedNote>& notes);
    HistoryError FinishTake(int64_t takeId, uint64_t frames, uint64_t droppedSamples,
                            const TakeError& error);
    HistoryError GradedNotesOf(int64_t takeId, std::vector<GradedNote>& out) const;
    HistoryError TakeIdByUuid(const QUuid& uuid, int64_t* id) const;

    // At start-up, before any take records: the takes the program did not
    // live to finish get their audio repaired (TakeRepair), their length
    // from what decodes, and are marked interrupted. One whose file cannot
    // be rewritten now (no room) stays incomplete, to be tried again at the
    // next start; it reads as it is meanwhile. `count`: how many were seen.
    HistoryError RecoverInterruptedTakes(int* count = nullptr);

    // Removes the takes' rows (their graded notes with them) in one
    // transaction, then their audio and readings. Files that would not go
    // are named in `leftFiles`.
    HistoryError DeleteTakes(const std::vector<int64_t>& ids, QStringList* leftFiles = nullptr);
    // The takes of a singer (0: every singer) in a period, for deleting by period.
    HistoryError TakeIdsIn(int64_t singerId, const Period& period, std::vector<int64_t>& out) const;
    // Bytes the files under takes/ take on the disk.
    qint64 TakesDiskBytes() const;

private:
    enum class Attempt { Ok, Broken, Failed };
    Attempt TryOpen(HistoryError* error);
    QString MoveAside(HistoryError* error);

    Options m_options;
    QString m_strConnection;
    QSqlDatabase m_db;
};
