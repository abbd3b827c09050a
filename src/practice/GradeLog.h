#pragma once
// The graded notes as CSV, one row per note, for --grade-log and the results
// window's save:
//
//   run_start,mode,step,start_note,repetition,note_index,target_note,target_hz,mean_cents,spread_cents,within_green,settle_ms,coverage,passed
//   2025-03-01T19:30:05+09:00,singalong,3,50,1,2,52,164.814,-2.31,4.10,0.842,135.0,0.977,1
//   2025-03-01T19:30:05+09:00,singalong,3,50,1,3,54,184.997,,,0.000,,0.040,
//
// run_start: when the run started, ISO 8601 with the offset from UTC (+00:00,
// never Z); mode: "singalong" (一緒に歌う) or "response" (後について歌う);
// step, repetition, note_index: counted from 1; start_note, target_note: MIDI
// numbers; target_hz: the target's exact frequency; mean_cents, spread_cents:
// over the frames that count (empty when none did); within_green, coverage:
// shares 0..1; settle_ms: empty when the voice never settled; passed: 1, 0,
// or empty when the note was not graded. Numbers always with a point,
// whatever the locale.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

#include "practice/NoteGrade.h"

enum class PracticeMode { SingAlong, Response };

// "2025-03-01T19:30:05+09:00" for that local time in Tokyo.
QByteArray IsoTimeWithOffset(const QDateTime& time);

// The header line and one row, each ending in "\n".
QByteArray GradeCsvHeader();
QByteArray GradeCsvRow(const QDateTime& runStart, PracticeMode mode, const NoteGrade& grade);

// Appends `grades` to the CSV file at `path`, the header first when the file
// is new or empty. False, with the file's own error text in `error`, when it
// cannot be opened or written.
bool AppendGradeLog(const QString& path, const QDateTime& runStart, PracticeMode mode,
                    const std::vector<NoteGrade>& grades, QString* error);
