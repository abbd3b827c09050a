/*
 * Writes graded notes as CSV text. IsoTimeWithOffset formats the run's start, GradeCsvRow turns
 * one grade into a line, and AppendGradeLog adds the header when the file is empty, followed by
 * the rows. Non-finite measures and ungraded verdicts are left as empty fields.
 */
#include "practice/GradeLog.h"

#include <QFile>
#include <cmath>
#include <cstdlib>

#include "pitch/PitchReading.h"

namespace {

// NaN or infinite values give an empty field instead of a number.
QByteArray Optional(double v, int decimals) {
    return std::isfinite(v) ? CsvNumber(v, decimals) : QByteArray();
}

}  // namespace

QByteArray IsoTimeWithOffset(const QDateTime& time) {
    const QDate d = time.date();
    const QTime t = time.time();
    // Seconds to minutes, with the sign written separately: an offset of -5 h 30 min is -330
    // minutes and gives "-05:30", and UTC gives "+00:00".
    const int offset = time.offsetFromUtc() / 60;  // minutes
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", d.year(), d.month(),
                             d.day(), t.hour(), t.minute(), t.second(), offset < 0 ? '-' : '+',
                             std::abs(offset) / 60, std::abs(offset) % 60)
        .toLatin1();
}

QByteArray GradeCsvHeader() {
    return "run_start,mode,step,start_note,repetition,note_index,target_note,target_hz,"
           "mean_cents,spread_cents,within_green,settle_ms,coverage,passed\n";
}

QByteArray GradeCsvRow(const QDateTime& runStart, PracticeMode mode, const NoteGrade& g) {
    const TargetNote& t = g.target;
    QByteArray row = IsoTimeWithOffset(runStart);
    row += mode == PracticeMode::Response ? ",response," : ",singalong,";
    row += QByteArray::number(t.step) + ',' + QByteArray::number(t.startNote) + ',' +
           QByteArray::number(t.repetition) + ',' + QByteArray::number(t.noteIndex) + ',' +
           QByteArray::number(t.note) + ',';
    row += CsvNumber(t.frequency, 3) + ',';
    row += Optional(g.meanCents, 2) + ',' + Optional(g.spreadCents, 2) + ',';
    row += CsvNumber(g.withinGreen, 3) + ',';
    row += Optional(g.settleMs, 1) + ',';
    row += CsvNumber(g.coverage, 3) + ',';
    // An ungraded note leaves the last field empty, so the row ends with a bare comma.
    if (g.verdict != GradeVerdict::Ungraded) row += g.verdict == GradeVerdict::Passed ? '1' : '0';
    row += '\n';
    return row;
}

bool AppendGradeLog(const QString& path, const QDateTime& runStart, PracticeMode mode,
                    const std::vector<NoteGrade>& grades, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error) *error = file.errorString();
        return false;
    }
    QByteArray text;
    // The size is checked after opening for append, so an existing file that is empty also gets
    // the header.
    if (file.size() == 0) text = GradeCsvHeader();
    for (const NoteGrade& g : grades) text += GradeCsvRow(runStart, mode, g);
    // All rows go out in one write; a short write or a failed flush counts as failure, though part
    // of the text may already be in the file.
    if (file.write(text) != text.size() || !file.flush()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}
