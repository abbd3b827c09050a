#pragma once
// The practice history's values: what the window and the report read, and
// what the recording side hands in. Times are local with their UTC offset,
// as the singer lived them; notes are MIDI numbers (60 = C4).
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QUuid>
#include <array>
#include <cstdint>
#include <optional>

#include "history/HistoryError.h"

struct Singer {
    int64_t id = 0;
    QString name;
};

// The singer's range as measured: the lowest and highest notes held steady
// and the comfortable middle, with when.
struct SingerRange {
    int lowNote = -1, highNote = -1, middleNote = -1;
    QDateTime measured;
};

// One row of the grade log: one target note of a graded run. Empty values
// (std::nullopt) are those the grader leaves empty: a note without voice has
// no mean, spread, share within green or pass.
struct GradedNote {
    QDateTime runStart;  // with its UTC offset
    QString mode;        // as the grade log writes it
    int step = 0;
    int startNote = 0;
    int repetition = 0;
    int noteIndex = 0;
    int targetNote = 0;
    double targetHz = 0.0;
    std::optional<double> meanCents, spreadCents;
    std::optional<double> withinGreen;  // 0..1
    std::optional<double> settleMs;     // empty: never settled
    double coverage = 0.0;              // 0..1
    std::optional<bool> passed;         // empty: ungraded
};

// What is known of a take when it begins.
struct TakeInfo {
    QUuid uuid;
    int64_t singerId = 0;
    int64_t sessionId = 0;  // 0: none
    QDateTime start;
    QString audioPath;  // relative to the data folder; empty: no audio
    int sampleRate = 0;
    QString temperament;
    std::optional<std::array<double, 12>> temperamentCents;  // C, C♯, ..., B
    double baseHz = 440.0;
    QString exercise;
    QString mode;
};

// How a take ended.
enum class TakeEndReason {
    Stopped = 0,      // the singer stopped it
    Error = 1,        // TakeError in stopReason
    Interrupted = 2,  // the program ended in the middle (found at the next start)
};

// A row of the history window's list.
struct TakeRow {
    int64_t id = 0;
    QUuid uuid;
    QDateTime start;
    double seconds = -1.0;  // -1: unknown (no audio)
    QString exercise, temperament, mode;
    std::optional<std::array<double, 12>> temperamentCents;
    double baseHz = 440.0;
    int sampleRate = 0;     // of its audio
    int64_t sessionId = 0;  // 0: none
    int gradedNotes = 0;    // notes with a pass or fail
    int passedNotes = 0;
    bool complete = false;      // ended (by the singer, an error or found interrupted)
    bool hasAudio = false;      // recorded with audio (an imported take has none)
    bool audioMissing = false;  // its audio file is gone from the disk
    TakeEndReason endReason = TakeEndReason::Stopped;
    TakeError stopError;  // endReason Error
    uint64_t droppedSamples = 0;
    QString audioPath;  // absolute; empty without audio

    double PassShare() const { return gradedNotes > 0 ? double(passedNotes) / gradedNotes : 0.0; }
};

// A stretch of time: [from, to). An invalid end is open.
struct Period {
    QDateTime from, to;
    static Period All() { return {}; }
    // The last `days` days up to `now`: 7 days, 30 days.
    static Period LastDays(int days, const QDateTime& now) {
        return {now.addDays(-days), QDateTime()};
    }
};

// One key over a period: its graded notes taken together.
struct KeyProgress {
    int note = 0;
    int notes = 0;              // graded (passed or failed)
    double meanCents = 0.0;     // mean of the notes' mean deviations
    double spreadCents = 0.0;   // mean of the notes' spreads: how steadily it is held
    double scatterCents = 0.0;  // standard deviation of the notes' means: how alike the tries are
    double passRate = 0.0;      // 0..1
};

// One key on one day (the singer's local day).
struct KeyDay {
    QDate day;
    int notes = 0;
    double meanCents = 0.0;
    double spreadCents = 0.0;
    double passRate = 0.0;
};
