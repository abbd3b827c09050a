#pragma once
// A take: what the meter heard since it started listening (or since the
// user cleared it), kept for the trace and for saving as CSV, and the
// summary per target note.
//
// The summary: one row per stretch of singing against one target note (a
// new row when the target changes, or after more than a second without a
// voiced frame), over the voiced frames within 100 cents of the target in
// the octave sung, so that the glide from the note before does not count.
// A stretch of under 40 such frames (0.1 s) gives no row.
//
//   target_note,note,start_ms,end_ms,frames,mean_cents,spread_cents
//   57,A3,1204.9,2980.0,711,-3.42,4.10
//
// mean_cents is the average deviation, spread_cents its standard deviation.
// The take keeps the last hour of frames (about 46 MB); the summary covers
// the whole take.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <deque>
#include <vector>

#include "pitch/PitchReading.h"

// What the trace draws of a reading, ready to draw: pitches in log2 Hz.
struct TracePoint {
    double timeMs = 0.0;
    float voice = 0.0f;   // where it is, not folded to its target; NaN when unvoiced
    float target = 0.0f;  // NaN without target
    int targetNote = -1;
    bool played = false;
};

struct PitchNoteSummary {
    int note = -1;
    double startMs = 0.0, endMs = 0.0;
    int frames = 0;
    double meanCents = 0.0;
    double spreadCents = 0.0;
};

class CPitchTake {
public:
    static constexpr size_t kMaxReadings = 400 * 3600;  // an hour at 400 a second
    static constexpr int kMinSummaryFrames = 40;
    static constexpr double kSummaryCents = 100.0;
    static constexpr double kSummaryGapMs = 1000.0;

    void Add(const PitchReading& r);
    void Clear();

    size_t Size() const { return m_readings.size(); }
    bool Empty() const { return m_readings.empty(); }
    PitchReading At(size_t i) const;
    TracePoint PointAt(size_t i) const;
    // The index of the first reading at or after `timeMs`.
    size_t FirstAtOrAfter(double timeMs) const;
    double LastTimeMs() const;

    // Closed rows plus the stretch in progress (if long enough).
    std::vector<PitchNoteSummary> Summary() const;

    // The whole take / the summary as CSV, header first. False if the
    // device would not take it all.
    bool WriteTrace(QIODevice& out) const;
    bool WriteSummary(QIODevice& out) const;
    // One of them as the file `path`, written whole or not at all
    // (base/WholeFile.h); false with the system's words in `error`.
    enum class Csv { Trace, Summary };
    bool Save(const QString& path, Csv which, QString* error) const;
    static QByteArray SummaryHeader();
    static QByteArray SummaryRow(const PitchNoteSummary& s);

private:
    // 32 bytes a frame: an hour of frames in 46 MB.
    struct Stored {
        int32_t tenthsMs;
        float frequency, confidence, targetFrequency, cents;
        float voicePitch, targetPitch;  // log2 Hz, for the trace (NaN: none)
        int8_t targetNote, octave;
        bool played;
    };
    struct Open {
        int note = -1;
        double lastMs = -1e300;  // of the last voiced frame or the target's start
        double startMs = 0.0, endMs = 0.0;
        int frames = 0;
        double sum = 0.0, sumSquares = 0.0;
    };
    static PitchNoteSummary Close(const Open& o);

    std::deque<Stored> m_readings;
    std::vector<PitchNoteSummary> m_summary;
    Open m_open;
};
