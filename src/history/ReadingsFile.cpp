/*
 * Writes and reads a take's pitch readings as a fixed header followed by fixed-size little-endian
 * records. Append adds records after whatever the buffer already holds, so a caller writes Header
 * once and then appends batches. Parse and Read turn bytes back into readings, appending to the
 * vector they are given.
 */
#include "history/ReadingsFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace {

constexpr char kMagic[] = "KVXRDG1\n";
constexpr int kMagicBytes = 8;

// The float's IEEE bits are stored in little-endian order, so the file reads the same on any byte
// order. Narrowing to float keeps about seven significant digits.
void PutFloat(char* at, double v) {
    const float f = float(v);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    qToLittleEndian(bits, at);
}

double GetFloat(const char* at) {
    const uint32_t bits = qFromLittleEndian<uint32_t>(at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

}  // namespace

namespace ReadingsFile {

QByteArray Header() { return QByteArray(kMagic, kMagicBytes); }

void Append(const std::vector<PitchReading>& readings, double originMs, QByteArray& out) {
    const qsizetype start = out.size();
    // The buffer grows once for the whole batch, and the records are then written in place.
    out.resize(start + qsizetype(readings.size()) * kRecordBytes);
    char* at = out.data() + start;
    for (const PitchReading& r : readings) {
        // Rounded to tenths of a millisecond: a reading at 2234.5 ms with origin 1000 ms is stored
        // as 12345. An int32 of tenths spans about ±59 hours.
        qToLittleEndian(int32_t(std::lround((r.timeMs - originMs) * 10.0)), at);
        PutFloat(at + 4, r.frequency);
        PutFloat(at + 8, r.confidence);
        PutFloat(at + 12, r.targetFrequency);
        PutFloat(at + 16, r.cents);
        at[20] = char(int8_t(r.targetNote));
        at[21] = char(int8_t(r.octave));
        at[22] = r.played ? 1 : 0;
        at[23] = 0;
        at += kRecordBytes;
    }
}

bool Parse(const QByteArray& bytes, std::vector<PitchReading>& out) {
    if (!bytes.startsWith(Header())) return false;
    // Integer division drops a trailing partial record: 90 bytes give (90 - 8) / 24 = 3 records,
    // and the last 10 bytes are ignored. Bytes shorter than the header already failed the check
    // above.
    const qsizetype count = (bytes.size() - kMagicBytes) / kRecordBytes;
    out.reserve(out.size() + size_t(count));
    const char* at = bytes.constData() + kMagicBytes;
    for (qsizetype i = 0; i < count; ++i, at += kRecordBytes) {
        PitchReading r;
        r.timeMs = qFromLittleEndian<int32_t>(at) / 10.0;
        r.frequency = GetFloat(at + 4);
        r.confidence = GetFloat(at + 8);
        r.targetFrequency = GetFloat(at + 12);
        r.cents = GetFloat(at + 16);
        r.targetNote = int8_t(at[20]);
        r.octave = int8_t(at[21]);
        r.played = at[22] != 0;
        out.push_back(r);
    }
    return true;
}

bool Read(const QString& path, std::vector<PitchReading>& out, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    if (!Parse(file.readAll(), out)) {
        if (error)
            *error = QCoreApplication::translate("History", "音程の記録のファイルではありません。");
        return false;
    }
    return true;
}

}  // namespace ReadingsFile
