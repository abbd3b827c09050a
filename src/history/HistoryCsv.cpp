/*
 * Writes graded notes from the history database as CSV text, and reads such text back into the
 * database. Export runs one SQL join whose selected columns follow the Column enum, formats each
 * value with Number, Optional or CsvText, and writes the rows after Header(). Import makes three
 * passes over the same bytes with CCsvRecords. The header pass maps column names to positions in a
 * Layout. The check pass parses and checks every row with CRowReader and groups the rows by
 * take_id into SeenTake entries. Only then, inside one write transaction, are missing singers and
 * takes inserted and the rows of new takes read a third time and stored as graded notes.
 */
#include "history/HistoryCsv.h"

#include <QCoreApplication>
#include <QFileDevice>
#include <QHash>
#include <QSqlQuery>
#include <QUuid>
#include <cmath>
#include <map>
#include <vector>

#include "history/CPracticeHistory.h"
#include "history/HistorySql.h"

using namespace HistorySql;

namespace {

// The order of columns in an exported file, which indexes kNames; kColumns is the count and sizes
// both the name table and Layout. Export's SELECT lists its values in this same order.
enum Column {
    kTakeId,
    kSinger,
    kTemperament,
    kBaseHz,
    kRunStart,
    kMode,
    kStep,
    kStartNote,
    kRepetition,
    kNoteIndex,
    kTargetNote,
    kTargetHz,
    kMeanCents,
    kSpreadCents,
    kWithinGreen,
    kSettleMs,
    kCoverage,
    kPassed,
    kExercise,
    kColumns
};
// Header names indexed by Column. Import compares trimmed header fields against them, and error
// texts name columns with them.
const char* const kNames[kColumns] = {"take_id",    "singer",       "temperament",  "base_hz",
                                      "run_start",  "mode",         "step",         "start_note",
                                      "repetition", "note_index",   "target_note",  "target_hz",
                                      "mean_cents", "spread_cents", "within_green", "settle_ms",
                                      "coverage",   "passed",       "exercise"};

// --- writing ---

QByteArray Number(double v, int decimals) {
    // Fixed-point with a point as the separator. The sign is dropped only when every character
    // other than the minus and the point is '0': "-0.00" has size 5 and three zeros, 5 − 2 = 3, so
    // it becomes "0.00". "-10.00" has three zeros against 4, so it keeps its sign.
    QByteArray text = QByteArray::number(v, 'f', decimals);
    // -0.001 would print as "-0.00".
    if (text.startsWith('-') && text.count('0') == text.size() - 2) text.remove(0, 1);
    return text;
}

// A null database value becomes an empty field, which is how an ungraded note leaves mean, spread,
// share within green and settle time blank.
QByteArray Optional(const QVariant& v, int decimals) {
    return v.isNull() ? QByteArray() : Number(v.toDouble(), decimals);
}

// Quotes a field only when it holds a comma, a quote, CR or LF, and doubles any inner quotes: a"b
// becomes "a""b". Other text is written as its plain UTF-8 bytes.
QByteArray CsvText(const QString& s) {
    QByteArray bytes = s.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') ||
        bytes.contains('\r')) {
        bytes.replace("\"", "\"\"");
        bytes = '"' + bytes + '"';
    }
    return bytes;
}

// --- reading ---

// The records of a CSV text one at a time, each with the line it begins on.
class CCsvRecords {
public:
    // Holds only a reference to the text, so the QByteArray must outlive the reader. A leading
    // UTF-8 byte order mark is skipped so that it does not become part of the first header name.
    explicit CCsvRecords(const QByteArray& text) : m_text(text) {
        if (m_text.startsWith("\xEF\xBB\xBF")) m_nPos = 3;
    }
    // False at the end. A quote left open makes `*unclosed` true.
    bool Next(std::vector<QByteArray>& fields, int* line, bool* unclosed) {
        fields.clear();
        *unclosed = false;
        // Blank lines are no records.
        while (m_nPos < m_text.size() && (m_text[m_nPos] == '\n' || m_text[m_nPos] == '\r')) {
            // Only LF advances the line count here, so a CR LF pair counts as one line and a lone
            // CR counts as none.
            if (m_text[m_nPos] == '\n') ++m_nLine;
            ++m_nPos;
        }
        // When nothing but line breaks remains there is no record, and *line keeps its previous
        // value.
        if (m_nPos >= m_text.size()) return false;
        *line = m_nLine;
        QByteArray field;
        for (;;) {
            field.clear();
            // A field that opens with a quote runs to the next lone quote, and a doubled quote
            // inside yields one quote character. Line breaks inside the quotes belong to the field
            // but still advance m_nLine, so later records report the line they really begin on.
            if (m_nPos < m_text.size() && m_text[m_nPos] == '"') {
                ++m_nPos;
                for (;;) {
                    // The text ends inside quotes: the partial field is returned as the last one
                    // with *unclosed set. The position is now at the end, so the next call returns
                    // false.
                    if (m_nPos >= m_text.size()) {
                        *unclosed = true;
                        fields.push_back(field);
                        return true;
                    }
                    const char c = m_text[m_nPos++];
                    if (c == '"') {
                        if (m_nPos < m_text.size() && m_text[m_nPos] == '"') {
                            field += '"';
                            ++m_nPos;
                            continue;
                        }
                        break;
                    }
                    if (c == '\n') ++m_nLine;
                    field += c;
                }
            }
            // Bytes after a closing quote, or the whole of an unquoted field, are appended up to
            // the next comma or line break, so "ab"c reads as abc.
            while (m_nPos < m_text.size() && m_text[m_nPos] != ',' && m_text[m_nPos] != '\n' &&
                   m_text[m_nPos] != '\r')
                field += m_text[m_nPos++];
            fields.push_back(field);
            // A comma always means another field follows, so a record that ends in a comma gets an
            // empty last field.
            if (m_nPos < m_text.size() && m_text[m_nPos] == ',') {
                ++m_nPos;
                continue;
            }
            // A record ends at CR, at LF or at CR LF, and each of these counts as one line.
            if (m_nPos < m_text.size() && m_text[m_nPos] == '\r') ++m_nPos;
            if (m_nPos < m_text.size() && m_text[m_nPos] == '\n') ++m_nPos;
            ++m_nLine;
            return true;
        }
    }

private:
    const QByteArray& m_text;
    // Byte offset of the next unread character.
    qsizetype m_nPos = 0;
    int m_nLine = 1;
};

// One record as parsed: the take's identity and setting, which must agree across all rows of the
// same take, plus the graded note itself.
struct Row {
    QUuid take;
    QString singer, temperament, exercise;
    double baseHz = 0.0;
    GradedNote note;
};

// Where each column is in the file's records (-1: absent).
using Layout = std::array<int, kColumns>;

// Parses and range-checks one record against a header Layout. Read stores pointers to the fields
// and to the reason string so that Field, Fail, Number and Whole can reach them. Those pointers
// are valid only during that Read call.
class CRowReader {
public:
    CRowReader(const Layout& layout, int fieldCount) : m_layout(layout), m_nFields(fieldCount) {}

    // The row of `fields`, or false with the reason.
    bool Read(const std::vector<QByteArray>& fields, Row& row, QString* reason) {
        m_pFields = &fields;
        m_pReason = reason;
        row = Row();
        // Each record must have exactly as many fields as the header. This is checked before any
        // Field lookup, so every layout index is then in range.
        if (int(fields.size()) != m_nFields) {
            *reason =
                QCoreApplication::translate("History", "列の数が %1 で、見出しの %2 と合いません。")
                    .arg(fields.size())
                    .arg(m_nFields);
            return false;
        }
        // A take_id that QUuid cannot parse gives a null UUID and is refused here; Fail puts the
        // raw field into the message.
        row.take = QUuid::fromString(QString::fromUtf8(Field(kTakeId)));
        if (row.take.isNull())
            return Fail(
                QCoreApplication::translate("History", "take_id「%1」は UUID ではありません。"),
                kTakeId);
        // Names are trimmed so that surrounding spaces do not create a second singer, and a blank
        // name is refused.
        row.singer = QString::fromUtf8(Field(kSinger)).trimmed();
        if (row.singer.isEmpty())
            return Fail(QCoreApplication::translate("History", "singer が空です。"), kSinger);
        // Temperament and exercise are kept untrimmed and may be empty. Exercise is empty when the
        // header has no such column.
        row.temperament = QString::fromUtf8(Field(kTemperament));
        row.exercise = m_layout[kExercise] >= 0 ? QString::fromUtf8(Field(kExercise)) : QString();
        GradedNote& n = row.note;
        // run_start must be in ISO 8601 form. An offset written in the text stays in the
        // QDateTime, and later becomes the take's utc_offset_s.
        n.runStart = QDateTime::fromString(QString::fromUtf8(Field(kRunStart)), Qt::ISODate);
        if (!n.runStart.isValid())
            return Fail(QCoreApplication::translate(
                            "History", "run_start「%1」は日時 (ISO 8601) ではありません。"),
                        kRunStart);
        n.mode = QString::fromUtf8(Field(kMode));
        std::optional<double> v;
        // The checks stop at the first failing field, which has already written the reason. A
        // required number is read through the shared optional v, and the comma expressions store
        // it without breaking the chain. Ranges are inclusive: base_hz 300–600, target_hz 1–20000,
        // note numbers 0–127, counters 0–100000. For example, base_hz 442 passes and 299.5 fails.
        bool ok = Number(kBaseHz, 300.0, 600.0, false, &v) && (row.baseHz = *v, true) &&
                  Whole(kStep, 0, 100000, &n.step) && Whole(kStartNote, 0, 127, &n.startNote) &&
                  Whole(kRepetition, 0, 100000, &n.repetition) &&
                  Whole(kNoteIndex, 0, 100000, &n.noteIndex) &&
                  Whole(kTargetNote, 0, 127, &n.targetNote) &&
                  Number(kTargetHz, 1.0, 20000.0, false, &v) && (n.targetHz = *v, true) &&
                  Number(kMeanCents, -1200.0, 1200.0, true, &n.meanCents) &&
                  Number(kSpreadCents, 0.0, 1200.0, true, &n.spreadCents) &&
                  Number(kWithinGreen, 0.0, 1.0, true, &n.withinGreen) &&
                  Number(kSettleMs, 0.0, 1e9, true, &n.settleMs) &&
                  Number(kCoverage, 0.0, 1.0, false, &v) && (n.coverage = *v, true);
        if (!ok) return false;
        // After trimming, passed accepts only 1 or 0. An empty field leaves n.passed unset (the
        // row was reset above), marking an ungraded note. Anything else, such as "true", is an
        // error.
        const QByteArray passed = Field(kPassed).trimmed();
        if (passed == "1" || passed == "0") {
            n.passed = passed == "1";
        } else if (!passed.isEmpty()) {
            return Fail(QCoreApplication::translate(
                            "History", "passed の値「%1」は 1、0 または空のどれでもありません。"),
                        kPassed);
        }
        return true;
    }

private:
    // Called only for columns whose layout index is set. Exercise may be -1, so the caller checks
    // it first.
    QByteArray Field(Column c) const { return (*m_pFields)[size_t(m_layout[c])]; }
    // Puts the raw field text into the %1 of the message and reports failure.
    bool Fail(const QString& text, Column c) {
        *m_pReason = text.arg(QString::fromUtf8(Field(c)));
        return false;
    }
    // An empty field gives an unset out when allowed. Otherwise the trimmed text must parse as a
    // finite double within [low, high], so "nan" and "inf" are refused. out is reset first, so an
    // empty or failed field never leaves an earlier value behind.
    bool Number(Column c, double low, double high, bool mayBeEmpty, std::optional<double>* out) {
        const QByteArray text = Field(c).trimmed();
        out->reset();
        if (text.isEmpty()) {
            if (mayBeEmpty) return true;
            *m_pReason = QCoreApplication::translate("History", "%1 が空です。")
                             .arg(QLatin1String(kNames[c]));
            return false;
        }
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            *m_pReason = QCoreApplication::translate("History", "%1 の値「%2」は数ではありません。")
                             .arg(QLatin1String(kNames[c]), QString::fromUtf8(text));
            return false;
        }
        if (v < low || v > high) {
            *m_pReason = QCoreApplication::translate(
                             "History", "%1 の値 %2 が %3 から %4 までの範囲にありません。")
                             .arg(QLatin1String(kNames[c]), QString::fromUtf8(text))
                             .arg(low)
                             .arg(high);
            return false;
        }
        *out = v;
        return true;
    }
    // Integers have no empty case: an empty field fails toInt and is reported as not an integer.
    // For example, start_note 127 passes and 128 fails.
    bool Whole(Column c, int low, int high, int* out) {
        const QByteArray text = Field(c).trimmed();
        bool ok = false;
        const int v = text.toInt(&ok);
        if (!ok) {
            *m_pReason =
                QCoreApplication::translate("History", "%1 の値「%2」は整数ではありません。")
                    .arg(QLatin1String(kNames[c]), QString::fromUtf8(text));
            return false;
        }
        if (v < low || v > high) {
            *m_pReason = QCoreApplication::translate(
                             "History", "%1 の値 %2 が %3 から %4 までの範囲にありません。")
                             .arg(QLatin1String(kNames[c]), QString::fromUtf8(text))
                             .arg(low)
                             .arg(high);
            return false;
        }
        *out = v;
        return true;
    }

    Layout m_layout;
    int m_nFields;
    // Set by each Read call and used only until it returns.
    const std::vector<QByteArray>* m_pFields = nullptr;
    QString* m_pReason = nullptr;
};

// A take as the file gives it: the fields of its first row.
struct SeenTake {
    // Copied from the take's first row. Later rows are compared only on singer, temperament,
    // base_hz and exercise, so mode stays that of the first row.
    QString singer, temperament, exercise, mode;
    double baseHz = 0.0;
    QDateTime start;  // the earliest run_start of its rows
    // Set when the take_id is already in the database; the notes of such a take are skipped.
    bool present = false;
    // Row id of the newly inserted take, bound as graded_notes.take_id.
    qint64 id = 0;
};

}  // namespace

namespace HistoryCsv {

// The names joined in Column order with commas and ended with LF, matching the order of the
// exported rows.
QByteArray Header() {
    QByteArray header;
    for (int c = 0; c < kColumns; ++c) {
        if (c > 0) header += ',';
        header += kNames[c];
    }
    return header + '\n';
}

HistoryError Export(const CPracticeHistory& history, int64_t singerId, const Period& period,
                    QIODevice& out) {
    QSqlQuery q(history.Database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT t.uuid, s.name, t.temperament, t.base_hz, g.run_start, g.mode, g.step, "
        "g.start_note, g.repetition, g.note_index, g.target_note, g.target_hz, g.mean_cents, "
        "g.spread_cents, g.within_green, g.settle_ms, g.coverage, g.passed, t.exercise "
        "FROM takes t JOIN singers s ON s.id = t.singer_id "
        "JOIN graded_notes g ON g.take_id = t.id "
        "WHERE (? = 0 OR t.singer_id = ?) AND t.start_ms >= ? AND t.start_ms < ? "
        "ORDER BY t.start_ms, t.id, g.id"));
    // The singer id is bound twice for the "? = 0 OR t.singer_id = ?" test, so 0 selects every
    // singer.
    q.addBindValue(qint64(singerId));
    q.addBindValue(qint64(singerId));
    // An invalid bound leaves that end open. The period is half-open: start_ms >= from and < to.
    q.addBindValue(period.from.isValid() ? period.from.toMSecsSinceEpoch() : INT64_MIN);
    q.addBindValue(period.to.isValid() ? period.to.toMSecsSinceEpoch() : INT64_MAX);
    HistoryError error;
    if (!Exec(q, &error, HistoryErrorCode::ReadFailed)) return error;
    // A write failure reports the device's error text and, when the device is a file, its name as
    // the path.
    const auto failed = [&out] {
        return HistoryError(HistoryErrorCode::FileFailed, out.errorString(),
                            qobject_cast<QFileDevice*>(&out)
                                ? qobject_cast<QFileDevice*>(&out)->fileName()
                                : QString());
    };
    if (out.write(Header()) < 0) return failed();
    QByteArray row;
    while (q.next()) {
        row.clear();
        // Values are read by index in Column order. Hz and coverage always get fixed decimals, and
        // the optional measures and passed become empty fields when null. Text columns are quoted
        // as needed, while run_start and the integers are written as the database returns them.
        row += q.value(0).toByteArray() + ',' + CsvText(q.value(1).toString()) + ',' +
               CsvText(q.value(2).toString()) + ',' + Number(q.value(3).toDouble(), 3) + ',' +
               q.value(4).toByteArray() + ',' + CsvText(q.value(5).toString()) + ',' +
               q.value(6).toByteArray() + ',' + q.value(7).toByteArray() + ',' +
               q.value(8).toByteArray() + ',' + q.value(9).toByteArray() + ',' +
               q.value(10).toByteArray() + ',' + Number(q.value(11).toDouble(), 3) + ',' +
               Optional(q.value(12), 2) + ',' + Optional(q.value(13), 2) + ',' +
               Optional(q.value(14), 3) + ',' + Optional(q.value(15), 1) + ',' +
               Number(q.value(16).toDouble(), 3) + ',' +
               (q.value(17).isNull() ? QByteArray() : q.value(17).toByteArray()) + ',' +
               CsvText(q.value(18).toString()) + '\n';
        if (out.write(row) < 0) return failed();
    }
    // A failure while stepping through the results shows up only here, after the loop.
    if (q.lastError().isValid()) return ErrorOf(q.lastError(), HistoryErrorCode::ReadFailed);
    return error;
}

// Nothing is written until every row has passed its checks, and all writes happen in one
// transaction.
HistoryError Import(CPracticeHistory& history, const QByteArray& csv, ImportSummary* summary) {
    ImportSummary counts;
    std::vector<QByteArray> fields;
    int line = 0;
    bool unclosed = false;

    // The header: which column is where.
    CCsvRecords header(csv);
    // Empty input, or input with only line breaks, has no header; the error then names take_id as
    // the missing column.
    if (!header.Next(fields, &line, &unclosed))
        return HistoryError(HistoryErrorCode::ImportHeader, QLatin1String(kNames[kTakeId]));
    Layout layout;
    layout.fill(-1);
    // Header names match after trimming, and when a name repeats, the later position wins. Unknown
    // columns get no slot and are ignored.
    for (size_t i = 0; i < fields.size(); ++i)
        for (int c = 0; c < kColumns; ++c)
            if (fields[i].trimmed() == kNames[c]) layout[size_t(c)] = int(i);
    // Every column but exercise must be present; the first missing one in Column order is named.
    for (int c = 0; c < kColumns; ++c)
        if (layout[size_t(c)] < 0 && c != kExercise)
            return HistoryError(HistoryErrorCode::ImportHeader, QLatin1String(kNames[c]));
    // Every data record must match this field count.
    const int fieldCount = int(fields.size());

    // Every row checked before anything is written; the takes noted.
    std::map<QUuid, SeenTake> takes;
    // Take ids in order of first appearance, so takes are inserted in file order.
    std::vector<QUuid> order;
    {
        CCsvRecords records(csv);
        // Reads past the header record again.
        records.Next(fields, &line, &unclosed);
        CRowReader reader(layout, fieldCount);
        Row row;
        QString reason;
        while (records.Next(fields, &line, &unclosed)) {
            // An unclosed quote swallows the rest of the file, so it is reported at the line where
            // that record began.
            if (unclosed)
                return HistoryError(
                    HistoryErrorCode::ImportRow,
                    QCoreApplication::translate("History", "引用符 (\") が閉じていません。"),
                    QString(), line);
            if (!reader.Read(fields, row, &reason))
                return HistoryError(HistoryErrorCode::ImportRow, reason, QString(), line);
            auto [it, added] = takes.try_emplace(row.take);
            SeenTake& t = it->second;
            if (added) {
                t = {row.singer,    row.temperament, row.exercise,
                     row.note.mode, row.baseHz,      row.note.runStart};
                order.push_back(row.take);
                continue;
            }
            // base_hz is compared with a tolerance of 1e-6 Hz so that rounding in the text does
            // not split a take. The first differing field in this order is named.
            const char* differs = t.singer != row.singer                   ? "singer"
                                  : t.temperament != row.temperament       ? "temperament"
                                  : std::abs(t.baseHz - row.baseHz) > 1e-6 ? "base_hz"
                                  : t.exercise != row.exercise             ? "exercise"
                                                                           : nullptr;
            if (differs)
                return HistoryError(HistoryErrorCode::ImportRow,
                                    QCoreApplication::translate(
                                        "History", "同じ take_id の前の行と %1 が違います。")
                                        .arg(QLatin1String(differs)),
                                    QString(), line);
            // The take's start becomes the earliest run_start among its rows, whatever their order
            // in the file.
            if (row.note.runStart < t.start) t.start = row.note.runStart;
        }
    }

    const QSqlDatabase& db = history.Database();
    HistoryError error;
    CWriteTransaction transaction(db);
    // Every return after this point and before Commit leaves the transaction uncommitted.
    if ((error = transaction.Begin())) return error;
    QSqlQuery q(db);
    // Singer ids found or created during this import, keyed by trimmed name, so each name is
    // looked up or inserted only once.
    QHash<QString, qint64> singers;
    for (const QUuid& uuid : order) {
        SeenTake& t = takes[uuid];
        q.prepare(QStringLiteral("SELECT id FROM takes WHERE uuid = ?"));
        q.addBindValue(uuid.toString(QUuid::WithoutBraces));
        if (!Exec(q, &error, HistoryErrorCode::ReadFailed)) return error;
        // A take_id already in the database counts as present and its rows are skipped, so a
        // second import of the same file adds nothing.
        if (q.next()) {
            t.present = true;
            ++counts.takesPresent;
            continue;
        }
        if (!singers.contains(t.singer)) {
            q.prepare(QStringLiteral("SELECT id FROM singers WHERE name = ?"));
            q.addBindValue(HistorySql::Text(t.singer));
            if (!Exec(q, &error, HistoryErrorCode::ReadFailed)) return error;
            if (q.next()) {
                singers.insert(t.singer, q.value(0).toLongLong());
            } else {
                // An unknown name becomes a new singer, stamped with the current time.
                q.prepare(QStringLiteral("INSERT INTO singers (name, created_ms) VALUES (?, ?)"));
                q.addBindValue(HistorySql::Text(t.singer));
                q.addBindValue(QDateTime::currentMSecsSinceEpoch());
                if (!Exec(q, &error, HistoryErrorCode::WriteFailed)) return error;
                singers.insert(t.singer, q.lastInsertId().toLongLong());
                ++counts.singersAdded;
            }
        }
        // Imported takes are marked complete. start_ms and utc_offset_s come from the earliest
        // run_start, and the rest of the setting comes from the take's first row.
        q.prepare(QStringLiteral(
            "INSERT INTO takes (uuid, singer_id, start_ms, utc_offset_s, temperament, base_hz, "
            "exercise, mode, complete) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)"));
        q.addBindValue(uuid.toString(QUuid::WithoutBraces));
        q.addBindValue(singers.value(t.singer));
        q.addBindValue(t.start.toMSecsSinceEpoch());
        q.addBindValue(t.start.offsetFromUtc());
        q.addBindValue(HistorySql::Text(t.temperament));
        q.addBindValue(t.baseHz);
        q.addBindValue(HistorySql::Text(t.exercise));
        q.addBindValue(HistorySql::Text(t.mode));
        if (!Exec(q, &error, HistoryErrorCode::WriteFailed)) return error;
        // Kept for the note inserts below.
        t.id = q.lastInsertId().toLongLong();
        ++counts.takesAdded;
    }

    // The notes of the new takes, read again (they were checked above).
    q.prepare(QStringLiteral(
        "INSERT INTO graded_notes (take_id, run_start, mode, step, start_note, repetition, "
        "note_index, target_note, target_hz, mean_cents, spread_cents, within_green, settle_ms, "
        "coverage, passed) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The insert is prepared once and bound again for each note. Every row passed Read in the
    // check pass, so the Read in the loop condition succeeds on each of them.
    CCsvRecords records(csv);
    records.Next(fields, &line, &unclosed);
    CRowReader reader(layout, fieldCount);
    Row row;
    QString reason;
    while (records.Next(fields, &line, &unclosed) && reader.Read(fields, row, &reason)) {
        // Every take_id was recorded in the check pass, so this finds an existing entry.
        const SeenTake& t = takes[row.take];
        if (t.present) continue;
        const GradedNote& n = row.note;
        q.addBindValue(t.id);
        // run_start is stored as ISO text with its offset, and unset optional measures are bound
        // as NULL.
        q.addBindValue(IsoWithOffset(n.runStart));
        q.addBindValue(HistorySql::Text(n.mode));
        q.addBindValue(n.step);
        q.addBindValue(n.startNote);
        q.addBindValue(n.repetition);
        q.addBindValue(n.noteIndex);
        q.addBindValue(n.targetNote);
        q.addBindValue(n.targetHz);
        q.addBindValue(HistorySql::Optional(n.meanCents));
        q.addBindValue(HistorySql::Optional(n.spreadCents));
        q.addBindValue(HistorySql::Optional(n.withinGreen));
        q.addBindValue(HistorySql::Optional(n.settleMs));
        q.addBindValue(n.coverage);
        // An ungraded note stores NULL in passed, which the queries use to leave it out.
        q.addBindValue(n.passed ? QVariant(int(*n.passed)) : QVariant());
        if (!Exec(q, &error, HistoryErrorCode::WriteFailed)) return error;
        ++counts.notesAdded;
    }
    // summary is filled only after a successful commit; on any error it is not touched.
    if ((error = transaction.Commit())) return error;
    if (summary) *summary = counts;
    return error;
}

}  // namespace HistoryCsv
