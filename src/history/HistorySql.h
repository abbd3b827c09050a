#pragma once
// Small helpers shared by the history's files: SQLite's errors as the
// history's own, and a write transaction that rolls back unless committed.
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <optional>

#include "history/HistoryError.h"

namespace HistorySql {

// SQLite's primary result code of an error (5 SQLITE_BUSY, 11 SQLITE_CORRUPT,
// 26 SQLITE_NOTADB, ...); 0 when it gave none.
int PrimaryCode(const QSqlError& error);
bool IsBusy(const QSqlError& error);
// Busy or locked: Locked; anything else: `otherwise`, with SQLite's words.
HistoryError ErrorOf(const QSqlError& error, HistoryErrorCode otherwise);

// Runs one statement; on failure fills `error` (as ErrorOf) and returns false.
bool Exec(QSqlQuery& query, HistoryError* error, HistoryErrorCode otherwise);
bool Exec(const QSqlDatabase& db, const QString& sql, HistoryError* error,
          HistoryErrorCode otherwise);

// BEGIN IMMEDIATE: the write lock is taken at the start (waiting out the
// busy timeout there), so that a transaction never fails half-way because
// another writer came first.
class CWriteTransaction {
public:
    explicit CWriteTransaction(const QSqlDatabase& db) : m_db(db) {}
    ~CWriteTransaction();
    CWriteTransaction(const CWriteTransaction&) = delete;
    CWriteTransaction& operator=(const CWriteTransaction&) = delete;
    HistoryError Begin();
    HistoryError Commit();

private:
    QSqlDatabase m_db;
    bool m_bOpen = false;
};

inline QVariant Optional(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }
inline std::optional<double> OptionalDouble(const QVariant& v) {
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}
inline QVariant NullIfEmpty(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }
// Qt binds a null QString as SQL NULL; a text column that may not be NULL
// gets an empty text instead.
inline QVariant Text(const QString& s) {
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// Times are kept as milliseconds since 1970 (UTC) with the offset the
// singer's clock had, so that periods compare as numbers and days are the
// singer's own.
inline QDateTime TimeOf(qint64 ms, int offsetSeconds) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, offsetSeconds);
}
// "2025-03-14T19:30:05+09:00"
QString IsoWithOffset(const QDateTime& t);

}  // namespace HistorySql
