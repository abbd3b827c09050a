/*
 * Keeps the history database's tables as upgrade steps and brings a database up to a wanted
 * version. Migrate reads SQLite's user_version through VersionOf and refuses a database newer than
 * kVersion. For each missing version it opens a write transaction, reads the version again, runs
 * that step's statements from Steps, writes the new user_version and commits. The statements and
 * the new version share one transaction, so a failure anywhere rolls both back together.
 */
#include "history/HistorySchema.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include "history/HistorySql.h"

namespace HistorySchema {

// Steps()[n] lists the statements that take version n to n + 1, so Migrate indexes it by the
// version it starts from: version 0 runs the six statements of the first list, version 1 the two
// of the second.
const std::vector<std::vector<QString>>& Steps() {
    static const std::vector<std::vector<QString>> steps = {
        // 0 → 1
        {
            // Singers are never removed with their takes: a name is unique,
            // so that an import finds the singer it names.
            QStringLiteral("CREATE TABLE singers ("
                           " id INTEGER PRIMARY KEY,"
                           " name TEXT NOT NULL UNIQUE,"
                           " created_ms INTEGER NOT NULL)"),
            QStringLiteral("CREATE TABLE sessions ("
                           " id INTEGER PRIMARY KEY,"
                           " singer_id INTEGER NOT NULL REFERENCES singers(id),"
                           " start_ms INTEGER NOT NULL,"
                           " utc_offset_s INTEGER NOT NULL,"
                           " end_ms INTEGER)"),
            // audio_path is relative to the data folder (takes/2025/03/14/
            // <uuid>.flac), NULL for a take without audio (an imported one);
            // frames is its length in samples at sample_rate. complete is 0
            // while it records, and for one the program did not live to end.
            // end_reason: 0 stopped, 1 an error (stop_error, stop_detail),
            // 2 interrupted.
            QStringLiteral("CREATE TABLE takes ("
                           " id INTEGER PRIMARY KEY,"
                           " uuid TEXT NOT NULL UNIQUE,"
                           " singer_id INTEGER NOT NULL REFERENCES singers(id),"
                           " session_id INTEGER REFERENCES sessions(id) ON DELETE SET NULL,"
                           " start_ms INTEGER NOT NULL,"
                           " utc_offset_s INTEGER NOT NULL,"
                           " audio_path TEXT,"
                           " sample_rate INTEGER,"
                           " frames INTEGER,"
                           " temperament TEXT NOT NULL,"
                           " temperament_cents TEXT,"
                           " base_hz REAL NOT NULL,"
                           " exercise TEXT NOT NULL,"
                           " mode TEXT NOT NULL,"
                           " complete INTEGER NOT NULL DEFAULT 0,"
                           " end_reason INTEGER NOT NULL DEFAULT 0,"
                           " stop_error INTEGER NOT NULL DEFAULT 0,"
                           " stop_detail TEXT NOT NULL DEFAULT '',"
                           " dropped_samples INTEGER NOT NULL DEFAULT 0)"),
            QStringLiteral("CREATE INDEX takes_by_singer ON takes(singer_id, start_ms)"),
            // The grade log's columns, one row per graded note.
            QStringLiteral("CREATE TABLE graded_notes ("
                           " id INTEGER PRIMARY KEY,"
                           " take_id INTEGER NOT NULL REFERENCES takes(id) ON DELETE CASCADE,"
                           " run_start TEXT NOT NULL,"
                           " mode TEXT NOT NULL,"
                           " step INTEGER NOT NULL,"
                           " start_note INTEGER NOT NULL,"
                           " repetition INTEGER NOT NULL,"
                           " note_index INTEGER NOT NULL,"
                           " target_note INTEGER NOT NULL,"
                           " target_hz REAL NOT NULL,"
                           " mean_cents REAL,"
                           " spread_cents REAL,"
                           " within_green REAL,"
                           " settle_ms REAL,"
                           " coverage REAL NOT NULL,"
                           " passed INTEGER)"),
            QStringLiteral("CREATE INDEX graded_notes_by_take ON graded_notes(take_id)"),
        },
        // 1 → 2
        {
            QStringLiteral("CREATE TABLE ranges ("
                           " id INTEGER PRIMARY KEY,"
                           " singer_id INTEGER NOT NULL REFERENCES singers(id),"
                           " measured_ms INTEGER NOT NULL,"
                           " utc_offset_s INTEGER NOT NULL,"
                           " low_note INTEGER NOT NULL,"
                           " high_note INTEGER NOT NULL,"
                           " middle_note INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX ranges_by_singer ON ranges(singer_id, measured_ms)"),
        },
    };
    return steps;
}

int VersionOf(const QSqlDatabase& db, HistoryError* error) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        if (error) *error = HistorySql::ErrorOf(query.lastError(), HistoryErrorCode::ReadFailed);
        return -1;
    }
    return query.value(0).toInt();
}

HistoryError Migrate(const QSqlDatabase& db, int target) {
    HistoryError error;
    int version = VersionOf(db, &error);
    if (version < 0) return error;
    // A newer database stops here, before any transaction, so nothing in it is written; the
    // message carries both numbers, as in user_version 3 > 2.
    if (version > kVersion)
        return HistoryError(HistoryErrorCode::TooNew,
                            QStringLiteral("user_version %1 > %2").arg(version).arg(kVersion));
    // A database already at target runs no step and returns the default HistoryError.
    for (; version < target; ++version) {
        // One transaction per step. Its destructor rolls back whenever the loop leaves it without
        // Commit, so an early return or the continue below leaves the database at the version it
        // had.
        HistorySql::CWriteTransaction transaction(db);
        if ((error = transaction.Begin())) return error;
        // Another program may have brought it on meanwhile.
        const int now = VersionOf(db, &error);
        if (now < 0) return error;
        if (now > version) {
            // Setting version to now - 1 lets the loop's ++ land on now: found at 2 while starting
            // step 0 gives 1, then 2, and for target 2 the loop ends. The unwritten transaction
            // rolls back as it leaves scope.
            version = now - 1;
            continue;
        }
        // The statements run in list order, so each index follows its table. The first failure
        // returns with the transaction still open, and its rollback undoes the statements before
        // it.
        for (const QString& sql : Steps()[size_t(version)])
            if (!HistorySql::Exec(db, sql, &error, HistoryErrorCode::WriteFailed)) return error;
        if (!HistorySql::Exec(db, QStringLiteral("PRAGMA user_version = %1").arg(version + 1),
                              &error, HistoryErrorCode::WriteFailed))
            return error;
        // A failed commit also returns, and the still-open transaction is rolled back by the
        // destructor.
        if ((error = transaction.Commit())) return error;
    }
    return error;
}

}  // namespace HistorySchema
