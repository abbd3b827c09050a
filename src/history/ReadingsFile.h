#pragma once
// A take's readings, in a file beside its audio (<uuid>.readings), rather
// than in the database: the meter gives 400 readings a second, 720,000 in a
// half-hour take; as rows they would make a year's database gigabytes big and
// its integrity check minutes long, while the history's questions only ever
// ask for the graded notes. Beside the audio, a take's readings are one
// sequential read for replay (17 MB for half an hour, about 20 ms) and go
// when the take goes.
//
//   bytes 0..7   "KVXRDG1\n"
//   then one 24-byte record per reading, little-endian:
//     int32   time in tenths of a millisecond from the take's first sample
//             (1234.5 ms: 12345; earlier readings are negative)
//     float32 frequency in Hz (0: unvoiced), confidence 0..1,
//             target frequency in Hz, cents against the target
//     int8    target note (-1: none), int8 octave of the voice against it,
//     uint8   1 when the target was played on the keyboard, uint8 0
//
// Only whole records count: a file cut short in the middle of one (the
// program ended while writing) reads up to the last whole record.
#include <QByteArray>
#include <QString>
#include <vector>

#include "pitch/PitchReading.h"

namespace ReadingsFile {

constexpr int kRecordBytes = 24;
QByteArray Header();
// Appends the records of `readings` to `out`, their times taken from
// `originMs` (the meter's time of the take's first sample).
void Append(const std::vector<PitchReading>& readings, double originMs, QByteArray& out);
// The readings in `bytes`; false when they do not begin with the header.
bool Parse(const QByteArray& bytes, std::vector<PitchReading>& out);
// The readings of the file at `path`. False with the system's words (or a
// short reason) in `error`.
bool Read(const QString& path, std::vector<PitchReading>& out, QString* error);

}  // namespace ReadingsFile
