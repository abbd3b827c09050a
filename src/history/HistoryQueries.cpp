/*
 * Reads one singer's takes and per-note statistics within a period from the history database. Each
 * function clears its output vector, runs one forward-only SQL query and appends one entry per
 * result row. Period bounds become epoch milliseconds, with open ends where a bound is invalid.
 * Only graded notes, those whose passed is not null, enter the statistics, which are grouped
 * either by target note or by the singer's local day.
 */
#include "history/HistoryQueries.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QUuid>
#include <cmath>

#include "history/CPracticeHistory.h"
#include "history/HistorySql.h"

using namespace HistorySql;

namespace {

// An invalid bound leaves that end open; with ToMs the range is half-open.
qint64 FromMs(const Period& p) { return p.from.isValid() ? p.from.toMSecsSinceEpoch() : INT64_MIN; }
qint64 ToMs(const Period& p) { return p.to.isValid() ? p.to.toMSecsSinceEpoch() : INT64_MAX; }

// The temperament's twelve deviations as kept: "0,-13.69,...", C first.
std::optional<std::array<double, 12>> CentsOf(const QString& text) {
    // Exactly twelve comma-separated numbers are required. Empty or malformed text, or any part
    // that does not parse, gives nullopt.
    const QStringList parts = text.split(u',');
    if (parts.size() != 12) return std::nullopt;
    std::array<double, 12> cents{};
    for (int i = 0; i < 12; ++i) {
        bool ok = false;
        cents[size_t(i)] = parts[i].toDouble(&ok);
        if (!ok) return std::nullopt;
    }
    return cents;
}

// Standard deviation from a sum and a sum of squares; 0 when rounding makes
// the variance a hair below zero.
double Deviation(double sum, double squares, int n) {
    // Population deviation. For cents 2 and 4, sum 6 and squares 20 give mean 3 and variance 20/2
    // − 9 = 1, so the result is 1. Fewer than two values give 0.
    if (n < 2) return 0.0;
    const double mean = sum / n;
    return std::sqrt(std::max(0.0, squares / n - mean * mean));
}

}  // namespace

namespace HistoryQueries {

HistoryError ListTakes(const CPracticeHistory& history, int64_t singerId, const Period& period,
                       std::vector<TakeRow>& out) {
    out.clear();
    QSqlQuery q(history.Database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT t.id, t.uuid, t.start_ms, t.utc_offset_s, t.frames, t.sample_rate, t.exercise, "
        "t.temperament, t.mode, t.base_hz, t.complete, t.audio_path, t.end_reason, t.stop_error, "
        "t.stop_detail, t.dropped_samples, t.temperament_cents, t.session_id, "
        "(SELECT count(passed) FROM graded_notes g WHERE g.take_id = t.id), "
        "(SELECT count(*) FROM graded_notes g WHERE g.take_id = t.id AND g.passed = 1) "
        "FROM takes t WHERE t.singer_id = ? AND t.start_ms >= ? AND t.start_ms < ? "
        "ORDER BY t.start_ms DESC"));
    q.addBindValue(qint64(singerId));
    q.addBindValue(FromMs(period));
    q.addBindValue(ToMs(period));
    HistoryError error;
    if (!Exec(q, &error, HistoryErrorCode::ReadFailed)) return error;
    while (q.next()) {
        TakeRow r;
        r.id = q.value(0).toLongLong();
        r.uuid = QUuid::fromString(q.value(1).toString());
        r.start = TimeOf(q.value(2).toLongLong(), q.value(3).toInt());
        const double rate = q.value(5).toDouble();
        // A duration is set only when frames is present and the rate is positive; otherwise
        // r.seconds keeps its default.
        if (!q.value(4).isNull() && rate > 0) r.seconds = q.value(4).toDouble() / rate;
        r.exercise = q.value(6).toString();
        r.temperament = q.value(7).toString();
        r.mode = q.value(8).toString();
        r.baseHz = q.value(9).toDouble();
        r.complete = q.value(10).toInt() != 0;
        r.hasAudio = !q.value(11).isNull();
        if (r.hasAudio) {
            r.audioPath = history.AbsolutePath(q.value(11).toString());
            // The stored path is resolved against the history and checked on disk, so a deleted
            // recording shows as missing.
            r.audioMissing = !QFileInfo::exists(r.audioPath);
        }
        r.endReason = TakeEndReason(q.value(12).toInt());
        r.stopError = {TakeErrorCode(q.value(13).toInt()), q.value(14).toString()};
        r.droppedSamples = q.value(15).toULongLong();
        r.temperamentCents = CentsOf(q.value(16).toString());
        r.sessionId = q.value(17).toLongLong();
        r.sampleRate = int(rate);
        // count(passed) counts only graded notes, and the second subquery counts the passed ones.
        r.gradedNotes = q.value(18).toInt();
        r.passedNotes = q.value(19).toInt();
        out.push_back(r);
    }
    return error;
}

HistoryError ProgressByKey(const CPracticeHistory& history, int64_t singerId, const Period& period,
                           std::vector<KeyProgress>& out) {
    out.clear();
    QSqlQuery q(history.Database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT g.target_note, count(*), count(g.mean_cents), sum(g.mean_cents), "
        "sum(g.mean_cents * g.mean_cents), avg(g.spread_cents), sum(g.passed) "
        "FROM takes t JOIN graded_notes g ON g.take_id = t.id "
        "WHERE t.singer_id = ? AND t.start_ms >= ? AND t.start_ms < ? AND g.passed IS NOT NULL "
        "GROUP BY g.target_note ORDER BY g.target_note"));
    q.addBindValue(qint64(singerId));
    q.addBindValue(FromMs(period));
    q.addBindValue(ToMs(period));
    HistoryError error;
    if (!Exec(q, &error, HistoryErrorCode::ReadFailed)) return error;
    while (q.next()) {
        KeyProgress k;
        k.note = q.value(0).toInt();
        k.notes = q.value(1).toInt();
        const int measured = q.value(2).toInt();
        const double sum = q.value(3).toDouble(), squares = q.value(4).toDouble();
        // count(mean_cents) counts only notes that have a mean, so the average and scatter are
        // over measured notes. passRate divides by all graded notes, and every group has at least
        // one of them, so k.notes is never zero.
        k.meanCents = measured > 0 ? sum / measured : 0.0;
        k.scatterCents = Deviation(sum, squares, measured);
        // avg skips NULL spreads; when every spread in the group is NULL, the result is NULL and
        // reads as 0.
        k.spreadCents = q.value(5).toDouble();
        k.passRate = q.value(6).toDouble() / k.notes;
        out.push_back(k);
    }
    return error;
}

HistoryError KeySeries(const CPracticeHistory& history, int64_t singerId, int note,
                       const Period& period, std::vector<KeyDay>& out) {
    out.clear();
    QSqlQuery q(history.Database());
    q.setForwardOnly(true);
    // The singer's own day: the start shifted by the offset their clock had.
    q.prepare(QStringLiteral(
        "SELECT date((t.start_ms / 1000) + t.utc_offset_s, 'unixepoch') AS day, count(*), "
        "avg(g.mean_cents), avg(g.spread_cents), sum(g.passed) "
        "FROM takes t JOIN graded_notes g ON g.take_id = t.id "
        "WHERE t.singer_id = ? AND t.start_ms >= ? AND t.start_ms < ? AND g.target_note = ? "
        "AND g.passed IS NOT NULL GROUP BY day ORDER BY day"));
    q.addBindValue(qint64(singerId));
    q.addBindValue(FromMs(period));
    q.addBindValue(ToMs(period));
    q.addBindValue(note);
    HistoryError error;
    if (!Exec(q, &error, HistoryErrorCode::ReadFailed)) return error;
    while (q.next()) {
        KeyDay d;
        // The day string comes from SQLite's date() after the shift. For example, a start at 23:30
        // UTC with an offset of +32400 s falls on the next day.
        d.day = QDate::fromString(q.value(0).toString(), Qt::ISODate);
        d.notes = q.value(1).toInt();
        d.meanCents = q.value(2).toDouble();
        d.spreadCents = q.value(3).toDouble();
        // sum(passed) over that day's graded notes, divided by their count, which is at least 1.
        d.passRate = q.value(4).toDouble() / d.notes;
        out.push_back(d);
    }
    return error;
}

}  // namespace HistoryQueries
