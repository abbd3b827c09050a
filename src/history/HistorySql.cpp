/*
 * Turns failures from Qt's SQLite driver into HistoryError values and runs single statements.
 * CWriteTransaction uses the same Exec to begin, commit and roll back, so every write reports its
 * failures one way.
 */
#include "history/HistorySql.h"

namespace HistorySql {

int PrimaryCode(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // Extended result codes keep the primary code in the low byte: 517 masks to 5, busy. A native
    // code that is not a number gives 0, which IsBusy reads as not busy.
    return ok ? (code & 0xFF) : 0;
}

bool IsBusy(const QSqlError& error) {
    const int code = PrimaryCode(error);
    return code == 5 || code == 6;  // SQLITE_BUSY, SQLITE_LOCKED
}

HistoryError ErrorOf(const QSqlError& error, HistoryErrorCode otherwise) {
    return HistoryError(IsBusy(error) ? HistoryErrorCode::Locked : otherwise, error.text());
}

bool Exec(QSqlQuery& query, HistoryError* error, HistoryErrorCode otherwise) {
    if (query.exec()) return true;
    if (error) *error = ErrorOf(query.lastError(), otherwise);
    return false;
}

bool Exec(const QSqlDatabase& db, const QString& sql, HistoryError* error,
          HistoryErrorCode otherwise) {
    QSqlQuery query(db);
    if (query.exec(sql)) return true;
    if (error) *error = ErrorOf(query.lastError(), otherwise);
    return false;
}

CWriteTransaction::~CWriteTransaction() {
    // Runs only when Begin succeeded and Commit did not. Its own failure is dropped, since a
    // destructor has nowhere to report it.
    if (m_bOpen) Exec(m_db, QStringLiteral("ROLLBACK"), nullptr, HistoryErrorCode::WriteFailed);
}

HistoryError CWriteTransaction::Begin() {
    HistoryError error;
    m_bOpen = Exec(m_db, QStringLiteral("BEGIN IMMEDIATE"), &error, HistoryErrorCode::WriteFailed);
    return error;
}

HistoryError CWriteTransaction::Commit() {
    HistoryError error;
    if (Exec(m_db, QStringLiteral("COMMIT"), &error, HistoryErrorCode::WriteFailed))
        m_bOpen = false;
    return error;
}

QString IsoWithOffset(const QDateTime& t) {
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate);
}

}  // namespace HistorySql
