/*
 * Formats pitch readings as CSV text with fixed decimals; an empty field means there are no cents
 * or no target.
 */
#include "pitch/PitchReading.h"

QByteArray CsvNumber(double v, int decimals) {
    QByteArray text = QByteArray::number(v, 'f', decimals);
    // -0.001 would print as "-0.00".
    if (text.startsWith('-') && text.count('0') == text.size() - 2) text.remove(0, 1);
    return text;
}

QByteArray PitchCsvHeader() { return "time_ms,frequency_hz,cents,target_note,confidence\n"; }

QByteArray PitchCsvRow(const PitchReading& r) {
    QByteArray row = CsvNumber(r.timeMs, 1);
    row += ',';
    // An unvoiced reading writes a bare 0 rather than 0.000.
    row += r.Voiced() ? CsvNumber(r.frequency, 3) : QByteArray("0");
    row += ',';
    if (r.Voiced() && r.HasTarget()) row += CsvNumber(r.cents, 2);
    row += ',';
    if (r.HasTarget()) row += QByteArray::number(r.targetNote);
    row += ',';
    row += CsvNumber(r.confidence, 3);
    row += '\n';
    return row;
}
