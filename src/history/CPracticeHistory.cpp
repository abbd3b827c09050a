/*
 * Keeps the practice history in SQLite, on a Qt connection named only for this object: singers and
 * their measured ranges, sessions, takes and each take's graded notes. Open checks the file,
 * refuses a newer schema, migrates, and moves a broken file aside to start afresh. BeginTake
 * inserts a take's row before recording, AddGradedNotes adds its results, and FinishTake sets
 * complete = 1. Rows still incomplete at a later start are repaired from their audio by
 * RecoverInterruptedTakes. Audio paths are kept relative to the data folder, and each take's
 * readings file sits beside its audio.
 */
#include "history/CPracticeHistory.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

#include "history/HistorySchema.h"
#include "history/HistorySql.h"
#include "history/TakeRepair.h"

using namespace HistorySql;

namespace {

// SQLite's codes for a file that is no (whole) database.
bool IsBroken(const QSqlError& error) {
    // Only these codes make Open move the file aside; any other failure, a lock held too long for
    // instance, is reported and the file stays where it is.
    const int code = PrimaryCode(error);
    return code == 11 || code == 26 || code == 14;  // CORRUPT, NOTADB, CANTOPEN
}

// Twelve values joined with commas, each to 10 significant digits, so -13.686286135165 becomes
// "-13.68628614". With no cents the result is empty, and BeginTake passes it through NullIfEmpty.
QString CentsText(const std::optional<std::array<double, 12>>& cents) {
    if (!cents) return QString();
    QStringList parts;
    for (double c : *cents) parts << QString::number(c, 'g', 10);
    return parts.join(u',');
}

}  // namespace

CPracticeHistory::CPracticeHistory() : CPracticeHistory(Options()) {}

// Empty options fall back to the application data folder and practice.sqlite in it. The connection
// name gets a fresh UUID, so two histories in one process never share a Qt connection.
CPracticeHistory::CPracticeHistory(Options options) : m_options(std::move(options)) {
    if (m_options.dataFolder.isEmpty())
        m_options.dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (m_options.databasePath.isEmpty())
        m_options.databasePath =
            QDir(m_options.dataFolder).filePath(QStringLiteral("practice.sqlite"));
    m_strConnection =
        QStringLiteral("practice-history-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The member handle is dropped before removeDatabase; Qt treats a connection still held by a
// QSqlDatabase as in use when it is removed.
CPracticeHistory::~CPracticeHistory() {
    Close();
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_strConnection)) QSqlDatabase::removeDatabase(m_strConnection);
}

bool CPracticeHistory::IsOpen() const { return m_db.isOpen(); }

void CPracticeHistory::Close() {
    if (m_db.isOpen()) m_db.close();
}

// Outcomes of the first attempt: Ok returns no error; Failed (busy, too new, migration failed) is
// returned as it is, with the file untouched; Broken moves the file aside and tries once more on a
// fresh one. That second try reports MovedAside with the kept path, or CannotOpen with that path
// if it fails too.
HistoryError CPracticeHistory::Open() {
    Close();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return HistoryError(HistoryErrorCode::DriverMissing);
    const QString folder = QFileInfo(m_options.databasePath).absolutePath();
    if (!QDir().mkpath(folder)) return HistoryError(HistoryErrorCode::CannotOpen, folder);
    // The connection is added once and reused by later Opens; the same name added again would
    // replace it.
    if (!m_db.isValid())
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_strConnection);
    HistoryError error;
    const Attempt first = TryOpen(&error);
    if (first == Attempt::Ok) return HistoryError();
    Close();
    if (first == Attempt::Failed) return error;
    const QString kept = MoveAside(&error);
    if (kept.isEmpty()) return HistoryError(HistoryErrorCode::CannotOpen, error.m_strDetail);
    if (TryOpen(&error) != Attempt::Ok) {
        Close();
        return HistoryError(HistoryErrorCode::CannotOpen, error.m_strDetail, kept);
    }
    return HistoryError(HistoryErrorCode::MovedAside, error.m_strDetail, kept);
}

CPracticeHistory::Attempt CPracticeHistory::TryOpen(HistoryError* error) {
    m_db.setDatabaseName(m_options.databasePath);
    // SQLite waits up to this many milliseconds for a lock another connection holds before a
    // statement fails as busy.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_options.busyTimeoutMs));
    if (!m_db.open()) {
        *error = ErrorOf(m_db.lastError(), HistoryErrorCode::CannotOpen);
        return IsBroken(m_db.lastError()) ? Attempt::Broken : Attempt::Failed;
    }
    // A failed statement says whether the file is broken or only busy.
    auto failed = [&](const QSqlQuery& q) {
        *error = ErrorOf(q.lastError(), HistoryErrorCode::CannotOpen);
        return IsBroken(q.lastError()) ? Attempt::Broken : Attempt::Failed;
    };
    QSqlQuery check(m_db);
    if (!check.exec(QStringLiteral("PRAGMA quick_check"))) return failed(check);
    if (!check.next()) return failed(check);
    const QString verdict = check.value(0).toString();
    // quick_check answers a single "ok" for a sound file; otherwise its first row, a description
    // of the damage, becomes the error detail and the file counts as broken.
    if (verdict != QLatin1String("ok")) {
        *error = HistoryError(HistoryErrorCode::CannotOpen, verdict);
        return Attempt::Broken;
    }
    check.finish();
    // A newer program's file is not touched at all, not even its journal mode.
    HistoryError versionError;
    const int version = HistorySchema::VersionOf(m_db, &versionError);
    if (version < 0) {
        *error = versionError;
        return Attempt::Failed;
    }
    if (version > HistorySchema::kVersion) {
        *error =
            HistoryError(HistoryErrorCode::TooNew, QStringLiteral("user_version %1").arg(version));
        return Attempt::Failed;
    }
    QSqlQuery setup(m_db);
    // foreign_keys holds per connection, so it is set on each open. WAL mode is stored in the file
    // and puts the -wal and -shm files beside it, which MoveAside carries along.
    for (const char* sql : {"PRAGMA foreign_keys = ON", "PRAGMA journal_mode = WAL"})
        if (!setup.exec(QString::fromLatin1(sql))) return failed(setup);
    setup.finish();
    const HistoryError migrated = HistorySchema::Migrate(m_db);
    if (migrated) {
        *error = migrated;
        return Attempt::Failed;
    }
    return Attempt::Ok;
}

QString CPracticeHistory::MoveAside(HistoryError* error) {
    const QFileInfo info(m_options.databasePath);
    // practice.sqlite becomes practice.broken-<stamp>.sqlite, with the local time to the second;
    // if that name is taken, -2, -3 and so on are added until one is free.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target;
    for (int n = 1;; ++n) {
        target = info.dir().filePath(info.completeBaseName() + QStringLiteral(".broken-") + stamp +
                                     (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) +
                                     QStringLiteral(".") + info.suffix());
        if (!QFileInfo::exists(target)) break;
    }
    // On failure an empty path is returned, which Open reports as CannotOpen with the file left in
    // place.
    if (!QFile::rename(m_options.databasePath, target)) {
        error->m_strDetail = QFile(m_options.databasePath).errorString();
        return QString();
    }
    // Its journal goes with it: it may hold the last changes.
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString journal = m_options.databasePath + QLatin1String(suffix);
        // A journal that cannot be renamed stays under the old name; its failure is not reported.
        if (QFileInfo::exists(journal)) QFile::rename(journal, target + QLatin1String(suffix));
    }
    return target;
}

// --- singers ---

HistoryError CPracticeHistory::Singers(std::vector<Singer>& out) const {
    out.clear();
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT id, name FROM singers ORDER BY name")))
        return ErrorOf(q.lastError(), HistoryErrorCode::ReadFailed);
    while (q.next()) out.push_back({q.value(0).toLongLong(), q.value(1).toString()});
    return HistoryError();
}

// Lookup and insert happen inside one write transaction. A name already present returns its id
// without inserting, so each name gets one row however often it is asked for.
HistoryError CPracticeHistory::FindOrAddSinger(const QString& name, int64_t* id) {
    HistoryError error;
    CWriteTransaction transaction(m_db);
    if ((error = transaction.Begin())) return error;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT id FROM singers WHERE name = ?"));
    q.addBindValue(Text(name));
    if (!Exec(q, &error, HistoryErrorCode::ReadFailed)) return error;
    if (q.next()) {
        *id = q.value(0).toLongLong();
        return HistoryError();
    }
    q.prepare(QStringLiteral("INSERT INTO singers (name, created_ms) VALUES (?, ?)"));
    q.addBindValue(Text(name));
    q.addBindValue(QDateTime::currentMSecsSinceEpoch());
    if (!Exec(q, &error, HistoryErrorCode::WriteFailed)) return error;
    *id = q.lastInsertId().toLongLong();
    return transaction.Commit();
}

HistoryError CPracticeHistory::RenameSinger(int64_t id, const QString& name) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE singers SET name = ? WHERE id = ?"));
    q.addBindValue(Text(name));
    q.addBindValue(qint64(id));
    HistoryError error;
    if (!Exec(q, &error, HistoryErrorCode::WriteFailed)) return error;
    // An id with no row updates nothing and gives NotFound.
    if (q.numRowsAffected() != 1) return HistoryError(HistoryErrorCode::NotFound);
    return error;
}

// The time is stored as UTC milliseconds plus the offset in seconds, so LatestRange can rebuild it
// with TimeOf at the local time it was measured.
HistoryError CPracticeHistory::AddRange(int64_t singerId, const SingerRange& range) {
    QSqlQuery q(m_db);
    q.prepare(
        QStringLiteral("INSERT INTO ranges (singer_id, measured_ms, utc_offset_s, low_note, "
                       "high_note, middle_note) VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(qint64(singerId));
    q.addBindValue(range.measured.toMSecsSinceEpoch());
    q.addBindValue(range.measured.offsetFromUtc());
    q.addBindValue(range.lowNote);
    q.addBindValue(range.highNote);
    q.addBindValue(range.middleNote);
    HistoryError error;
    Exec(q, &error, HistoryErrorCode::WriteFailed);
    return error;
}

HistoryError CPracticeHistory::LatestRange(int64_t singerId,
                                           std::optional<SingerRange>& out) const {
    out.reset();
    QSqlQuery q(m_db);
    // The latest measurement wins; on equal times the higher id, the one added last, wins. A
    // singer with no range leaves `out` empty and returns no error.
    q.prepare(
        QStringLiteral("SELECT low_note, high_note, middle_note, measured_ms, utc_offset_s "
                       "FROM ranges WHERE singer_id = ? ORDER BY measured_ms DESC, id DESC "
                       "LIMIT 1"));
    q.addBindValue(qint64(singerId));
    HistoryError error;
    if (!Exec(q, &error, HistoryErrorCode::ReadFailed)) return error;
    if (q.next())
        out = SingerRange{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(),
                          TimeOf(q.value(3).toLongLong(), q.value(4).toInt())};
    return error;
}

// --- sessions ---

HistoryError CPracticeHistory::BeginSession(int64_t singerId, const QDateTime& start, int64_t* id) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
        "INSERT INTO sessions (singer_id, start_ms, utc_offset_s) VALUES (?, ?, ?)"));
    q.addBindValue(qint64(singerId));
    q.addBindValue(start.toMSecsSinceEpoch());
    q.addBindValue(start.offsetFromUtc());
    HistoryError error;
    // `*id` is written only when the insert succeeded.
    if (Exec(q, &error, HistoryErrorCode::WriteFailed)) *id = q.lastInsertId().toLongLong();
    return error;
}

HistoryError CPracticeHistory::EndSession(int64_t id, const QDateTime& end) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE sessions SET end_ms = ? WHERE id = ?"));
    q.addBindValue(end.toMSecsSinceEpoch());
    q.addBindValue(qint64(id));
    HistoryError error;
    Exec(q, &error, HistoryErrorCode::WriteFailed);
    return error;
}

// --- takes ---

QString CPracticeHistory::NewAudioPath(const QUuid& uuid, const QDateTime& start) {
    // A path relative to the data folder, filed by the take's own local date:
    // takes/<yyyy>/<MM>/<dd>/<uuid>.flac.
    return QStringLiteral("takes/") + start.date().toString(QStringLiteral("yyyy/MM/dd/")) +
           uuid.toString(QUuid::WithoutBraces) + QStringLiteral(".flac");
}

QString CPracticeHistory::ReadingsPathOf(const QString& audioPath) {
    QString path = audioPath;
    // "takes/x.flac" gives "takes/x.readings"; a path with another ending keeps it, so "a.wav"
    // gives "a.wav.readings".
    if (path.endsWith(QLatin1String(".flac"))) path.chop(5);
    return path + QStringLiteral(".readings");
}

QString CPracticeHistory::AbsolutePath(const QString& relative) const {
    // An empty relative path stays empty rather than resolving to the data folder itself.
    return relative.isEmpty() ? QString() : QDir(m_options.dataFolder).filePath(relative);
}

HistoryError CPracticeHistory::BeginTake(const TakeInfo& take, int64_t* id) {
    HistoryError error;
    CWriteTransaction transaction(m_db);
    if ((error = transaction.Begin())) return error;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
        "INSERT INTO takes (uuid, singer_id, session_id, start_ms, utc_offset_s, audio_path, "
        "sample_rate, temperament, temperament_cents, base_hz, exercise, mode) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(take.uuid.toString(QUuid::WithoutBraces));
    q.addBindValue(qint64(take.singerId));
    // A session id or sample rate of 0 or less is stored as NULL. This insert does not set
    // complete; FinishTake or RecoverInterruptedTakes does that later.
    q.addBindValue(take.sessionId > 0 ? QVariant(qint64(take.sessionId)) : QVariant());
    q.addBindValue(take.start.toMSecsSinceEpoch());
    q.addBindValue(take.start.offsetFromUtc());
    q.addBindValue(NullIfEmpty(take.audioPath));
    q.addBindValue(take.sampleRate > 0 ? QVariant(take.sampleRate) : QVariant());
    q.addBindValue(Text(take.temperament));
    q.addBindValue(NullIfEmpty(CentsText(take.temperamentCents)));
    q.addBindValue(take.baseHz);
    q.addBindValue(Text(take.exercise));
    q.addBindValue(Text(take.mode));
    if (!Exec(q, &error, HistoryErrorCode::WriteFailed)) return error;
    *id = q.lastInsertId().toLongLong();
    return transaction.Commit();
}

HistoryError CPracticeHistory::AddGradedNotes(int64_t takeId,
                                              const std::vector<GradedNote>& notes) {
    HistoryError error;
    CWriteTransaction transaction(m_db);
    if ((error = transaction.Begin())) return error;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
        "INSERT INTO graded_notes (take_id, run_start, mode, step, start_note, repetition, "
        "note_index, target_note, target_hz, mean_cents, spread_cents, within_green, settle_ms, "
        "coverage, passed) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // One prepared statement is bound afresh for each note, all inside one transaction. The first
    // failing note returns without Commit.
    for (const GradedNote& n : notes) {
        q.addBindValue(qint64(takeId));
        q.addBindValue(IsoWithOffset(n.runStart));
        q.addBindValue(Text(n.mode));
        q.addBindValue(n.step);
        q.addBindValue(n.startNote);
        q.addBindValue(n.repetition);
        q.addBindValue(n.noteIndex);
        q.addBindValue(n.targetNote);
        q.addBindValue(n.targetHz);
        q.addBindValue(Optional(n.meanCents));
        q.addBindValue(Optional(n.spreadCents));
        q.addBindValue(Optional(n.withinGreen));
        q.addBindValue(Optional(n.settleMs));
        q.addBindValue(n.coverage);
        // An unset `passed` binds NULL and true or false binds 1 or 0; GradedNotesOf reads NULL
        // back as unset.
        q.addBindValue(n.passed ? QVariant(int(*n.passed)) : QVariant());
        if (!Exec(q, &error, HistoryErrorCode::WriteFailed)) return error;
    }
    return transaction.Commit();
}

HistoryError CPracticeHistory::FinishTake(int64_t takeId, uint64_t frames, uint64_t droppedSamples,
                                          const TakeError& stop) {
    QSqlQuery q(m_db);
    HistoryError error;
    // A take that stopped before its first frame reached the disk has no
    // file (the writer removes it): it is a take without audio, not one
    // whose audio went missing.
    q.prepare(QStringLiteral("SELECT audio_path FROM takes WHERE id = ?"));
    q.addBindValue(qint64(takeId));
    if (!Exec(q, &error, HistoryErrorCode::ReadFailed)) return error;
    if (!q.next()) return HistoryError(HistoryErrorCode::NotFound);
    const QString audio = q.value(0).toString();
    // The path is dropped only when no frames were written, the row has a path and that file is
    // absent. Zero frames with the file still there keep the path, and so does any count above
    // zero.
    const bool noAudio = frames == 0 && !audio.isEmpty() && !QFileInfo::exists(AbsolutePath(audio));
    // Releases the SELECT before the same query object is prepared again for the update.
    q.finish();
    q.prepare(QStringLiteral(
        "UPDATE takes SET frames = ?, dropped_samples = ?, complete = 1, end_reason = ?, "
        "stop_error = ?, stop_detail = ?, audio_path = CASE WHEN ? THEN NULL ELSE audio_path END "
        "WHERE id = ?"));
    q.addBindValue(qint64(frames));
    q.addBindValue(qint64(droppedSamples));
    // The end reason is Stopped when `stop` is Ok and Error otherwise; the stop code and detail
    // are stored either way.
    q.addBindValue(int(stop.Ok() ? TakeEndReason::Stopped : TakeEndReason::Error));
    q.addBindValue(int(stop.m_code));
    q.addBindValue(Text(stop.m_strDetail));
    q.addBindValue(int(noAudio));
    q.addBindValue(qint64(takeId));
    if (!Exec(q, &error, HistoryErrorCode::WriteFailed)) return error;
    // NotFound here means the row went away between the SELECT and the UPDATE.
    if (q.numRowsAffected() != 1) return HistoryError(HistoryErrorCode::NotFound);
    return error;
}

HistoryError CPracticeHistory::GradedNotesOf(int64_t takeId, std::vector<GradedNote>& out) const {
    out.clear();
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
        "SELECT run_start, mode, step, start_note, repetition, note_index, target_note, "
        "target_hz, mean_cents, spread_cents, within_green, settle_ms, coverage, passed "
        "FROM graded_notes WHERE take_id = ? ORDER BY id"));
    q.addBindValue(qint64(takeId));
    HistoryError error;
    if (!Exec(q, &error, HistoryErrorCode::ReadFailed)) return error;
    while (q.next()) {
        GradedNote n;
        // run_start is stored by IsoWithOffset and parsed back as ISO, so it keeps its UTC offset.
        n.runStart = QDateTime::fromString(q.value(0).toString(), Qt::ISODate);
        n.mode = q.value(1).toString();
        n.step = q.value(2).toInt();
        n.startNote = q.value(3).toInt();
        n.repetition = q.value(4).toInt();
        n.noteIndex = q.value(5).toInt();
        n.targetNote = q.value(6).toInt();
        n.targetHz = q.value(7).toDouble();
        n.meanCents = OptionalDouble(q.value(8));
        n.spreadCents = OptionalDouble(q.value(9));
        n.withinGreen = OptionalDouble(q.value(10));
        n.settleMs = OptionalDouble(q.value(11));
        n.coverage = q.value(12).toDouble();
        if (!q.value(13).isNull()) n.passed = q.value(13).toInt() != 0;
        out.push_back(n);
    }
    return error;
}

HistoryError CPracticeHistory::TakeIdByUuid(const QUuid& uuid, int64_t* id) const {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT id FROM takes WHERE uuid = ?"));
    q.addBindValue(uuid.toString(QUuid::WithoutBraces));
    HistoryError error;
    if (!Exec(q, &error, HistoryErrorCode::ReadFailed)) return error;
    if (!q.next()) return HistoryError(HistoryErrorCode::NotFound);
    *id = q.value(0).toLongLong();
    return error;
}

HistoryError CPracticeHistory::RecoverInterruptedTakes(int* count) {
    if (count) *count = 0;
    struct Pending {
        qint64 id;
        QString audio;
    };
    std::vector<Pending> pending;
    {
        QSqlQuery q(m_db);
        HistoryError error;
        if (!q.exec(QStringLiteral("SELECT id, audio_path FROM takes WHERE complete = 0")))
            return ErrorOf(q.lastError(), HistoryErrorCode::ReadFailed);
        while (q.next()) pending.push_back({q.value(0).toLongLong(), q.value(1).toString()});
    }
    for (const Pending& p : pending) {
        // The repair first, the row after: a take interrupted again while
        // this runs is simply repaired once more next time.
        uint64_t frames = 0;
        QString detail;
        bool repaired = true;
        // A take without an audio path has nothing to repair: it is marked complete with 0 frames.
        if (!p.audio.isEmpty()) {
            const TakeRepair repair = TakeRepair::Repair(AbsolutePath(p.audio));
            frames = repair.m_nFrames;
            detail = repair.m_strDetail;
            // Tried again next time (it still reads as it is meanwhile).
            repaired = repair.m_outcome != TakeRepair::Outcome::Failed ||
                       !QFileInfo::exists(AbsolutePath(p.audio));
        }
        QSqlQuery q(m_db);
        q.prepare(
            QStringLiteral("UPDATE takes SET frames = ?, complete = ?, end_reason = ?, "
                           "stop_detail = ? WHERE id = ?"));
        q.addBindValue(qint64(frames));
        q.addBindValue(int(repaired));
        q.addBindValue(int(TakeEndReason::Interrupted));
        q.addBindValue(Text(detail));
        q.addBindValue(p.id);
        HistoryError error;
        if (!Exec(q, &error, HistoryErrorCode::WriteFailed)) return error;
        if (count) ++*count;
    }
    return HistoryError();
}

// All rows go in one transaction, and their files only after the commit, so a failure keeps every
// file whose row may still be there. Ids with no row are skipped.
HistoryError CPracticeHistory::DeleteTakes(const std::vector<int64_t>& ids,
                                           QStringList* leftFiles) {
    HistoryError error;
    QStringList files;
    {
        CWriteTransaction transaction(m_db);
        if ((error = transaction.Begin())) return error;
        QSqlQuery find(m_db), remove(m_db);
        find.prepare(QStringLiteral("SELECT audio_path FROM takes WHERE id = ?"));
        remove.prepare(QStringLiteral("DELETE FROM takes WHERE id = ?"));
        for (int64_t id : ids) {
            find.addBindValue(qint64(id));
            if (!Exec(find, &error, HistoryErrorCode::ReadFailed)) return error;
            if (find.next() && !find.value(0).isNull()) {
                const QString audio = find.value(0).toString();
                // Each take with audio contributes two paths: the audio file and its readings
                // file.
                files << AbsolutePath(audio) << AbsolutePath(ReadingsPathOf(audio));
            }
            // Releases the lookup so it can be run again with the next id.
            find.finish();
            remove.addBindValue(qint64(id));
            if (!Exec(remove, &error, HistoryErrorCode::WriteFailed)) return error;
        }
        if ((error = transaction.Commit())) return error;
    }
    // The rows are gone for good: now their files.
    for (const QString& file : files)
        if (QFileInfo::exists(file) && !QFile::remove(file) && leftFiles) *leftFiles << file;
    return error;
}

HistoryError CPracticeHistory::TakeIdsIn(int64_t singerId, const Period& period,
                                         std::vector<int64_t>& out) const {
    out.clear();
    QSqlQuery q(m_db);
    // A singerId of 0 matches every singer. An invalid from or to becomes INT64_MIN or INT64_MAX
    // and leaves that end open; the period includes `from` and excludes `to`.
    q.prepare(
        QStringLiteral("SELECT id FROM takes WHERE (? = 0 OR singer_id = ?) "
                       "AND start_ms >= ? AND start_ms < ? ORDER BY start_ms"));
    q.addBindValue(qint64(singerId));
    q.addBindValue(qint64(singerId));
    q.addBindValue(period.from.isValid() ? period.from.toMSecsSinceEpoch() : INT64_MIN);
    q.addBindValue(period.to.isValid() ? period.to.toMSecsSinceEpoch() : INT64_MAX);
    HistoryError error;
    if (!Exec(q, &error, HistoryErrorCode::ReadFailed)) return error;
    while (q.next()) out.push_back(q.value(0).toLongLong());
    return error;
}

qint64 CPracticeHistory::TakesDiskBytes() const {
    qint64 bytes = 0;
    // Counts every file under takes/ at any depth, readings files too, whether or not a row refers
    // to it; a missing folder gives 0.
    QDirIterator it(QDir(m_options.dataFolder).filePath(QStringLiteral("takes")), QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
}
