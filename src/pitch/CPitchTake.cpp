/*
 * Records a take's pitch readings as compact records in a deque capped at kMaxReadings, and builds
 * per-target-note summary rows from running sums as readings arrive. Add both stores the frame and
 * advances the open stretch in m_open. Close turns a stretch's sums into a mean and a standard
 * deviation, and Summary appends the open stretch without closing it. At and PointAt expand stored
 * records back into readings or trace points, and the CSV writers feed Save through SaveWholeFile.
 */
#include "pitch/CPitchTake.h"

#include <algorithm>
#include <cmath>

#include "base/WholeFile.h"
#include "base/NoteName.h"
#include "pitch/PitchTarget.h"

void CPitchTake::Add(const PitchReading& r) {
    Stored s;
    // Time is kept in tenths of a millisecond: 1204.94 ms becomes 12049 and reads back as 1204.9.
    s.tenthsMs = int32_t(std::lround(r.timeMs * 10.0));
    s.frequency = float(r.frequency);
    s.confidence = float(r.confidence);
    s.targetFrequency = float(r.targetFrequency);
    s.cents = float(r.cents);
    s.targetNote = int8_t(r.targetNote);
    s.octave = int8_t(std::clamp(r.octave, -8, 8));
    s.played = r.played;
    // log2 of the frequency is computed once here for the trace; NaN marks an unvoiced frame or
    // one with no target.
    s.voicePitch = r.Voiced() ? float(std::log2(r.frequency)) : std::nanf("");
    s.targetPitch = r.HasTarget() ? float(std::log2(r.targetFrequency)) : std::nanf("");
    // The oldest frame is dropped once the deque is full, while the summary, accumulated
    // separately, keeps covering the whole take.
    if (m_readings.size() == kMaxReadings) m_readings.pop_front();
    m_readings.push_back(s);

    if (!r.HasTarget()) return;
    // With lastMs at 2000, a reading for the same note at 3100 is 1100 ms later, so it starts a
    // new stretch.
    const bool sameStretch =
        r.targetNote == m_open.note && r.timeMs - m_open.lastMs <= kSummaryGapMs;
    if (!sameStretch) {
        // The finished stretch becomes a row only if it counted at least kMinSummaryFrames frames.
        if (m_open.frames >= kMinSummaryFrames) m_summary.push_back(Close(m_open));
        m_open = Open();
        m_open.note = r.targetNote;
        m_open.lastMs = r.timeMs;
    }
    if (r.Voiced()) {
        // Any voiced frame keeps the stretch alive, but only frames within kSummaryCents of the
        // target add to the sums.
        m_open.lastMs = r.timeMs;
        if (std::abs(r.cents) <= kSummaryCents) {
            // startMs is the first counted frame, not the stretch's start, so an out-of-range
            // glide into the note is excluded.
            if (m_open.frames == 0) m_open.startMs = r.timeMs;
            m_open.endMs = r.timeMs;
            ++m_open.frames;
            m_open.sum += r.cents;
            m_open.sumSquares += r.cents * r.cents;
        }
    }
}

void CPitchTake::Clear() {
    m_readings.clear();
    m_summary.clear();
    m_open = Open();
}

PitchReading CPitchTake::At(size_t i) const {
    const Stored& s = m_readings[i];
    PitchReading r;
    r.timeMs = s.tenthsMs / 10.0;
    r.frequency = s.frequency;
    r.confidence = s.confidence;
    r.targetFrequency = s.targetFrequency;
    r.cents = s.cents;
    r.targetNote = s.targetNote;
    r.octave = s.octave;
    r.played = s.played;
    return r;
}

TracePoint CPitchTake::PointAt(size_t i) const {
    const Stored& s = m_readings[i];
    TracePoint p;
    p.timeMs = s.tenthsMs / 10.0;
    p.voice = s.voicePitch;
    p.target = s.targetPitch;
    p.targetNote = s.targetNote;
    p.played = s.played;
    return p;
}

size_t CPitchTake::FirstAtOrAfter(double timeMs) const {
    // The time is rounded up in tenths, so a stored 1000 (100.0 ms) is not returned for 100.04 ms.
    // The binary search assumes readings were added in non-decreasing time.
    const int32_t t = int32_t(std::ceil(timeMs * 10.0));
    auto it = std::lower_bound(m_readings.begin(), m_readings.end(), t,
                               [](const Stored& s, int32_t v) { return s.tenthsMs < v; });
    return size_t(it - m_readings.begin());
}

double CPitchTake::LastTimeMs() const {
    return m_readings.empty() ? 0.0 : m_readings.back().tenthsMs / 10.0;
}

PitchNoteSummary CPitchTake::Close(const Open& o) {
    PitchNoteSummary s;
    s.note = o.note;
    s.startMs = o.startMs;
    s.endMs = o.endMs;
    s.frames = o.frames;
    // Callers close only stretches with at least kMinSummaryFrames frames, so frames is never zero
    // here.
    s.meanCents = o.sum / o.frames;
    // The variance is taken as E[x²] minus the squared mean, clamped at zero against rounding. For
    // cents -3 and -1: mean -2, E[x²] 5, variance 1, spread 1.
    s.spreadCents = std::sqrt(std::max(0.0, o.sumSquares / o.frames - s.meanCents * s.meanCents));
    return s;
}

std::vector<PitchNoteSummary> CPitchTake::Summary() const {
    std::vector<PitchNoteSummary> all = m_summary;
    if (m_open.frames >= kMinSummaryFrames) all.push_back(Close(m_open));
    return all;
}

bool CPitchTake::WriteTrace(QIODevice& out) const {
    QByteArray chunk = PitchCsvHeader();
    for (size_t i = 0; i < m_readings.size(); ++i) {
        chunk += PitchCsvRow(At(i));
        // The trace goes out in chunks of about 64 KB; a short write stops it and returns false.
        if (chunk.size() > 65536) {
            if (out.write(chunk) != chunk.size()) return false;
            chunk.clear();
        }
    }
    return out.write(chunk) == chunk.size();
}

QByteArray CPitchTake::SummaryHeader() {
    return "target_note,note,start_ms,end_ms,frames,mean_cents,spread_cents\n";
}

QByteArray CPitchTake::SummaryRow(const PitchNoteSummary& s) {
    QByteArray row = QByteArray::number(s.note) + ',' + NoteName(s.note).toLatin1() + ',';
    row += QByteArray::number(s.startMs, 'f', 1) + ',' + QByteArray::number(s.endMs, 'f', 1) + ',';
    row += QByteArray::number(s.frames) + ',';
    row +=
        QByteArray::number(s.meanCents, 'f', 2) + ',' + QByteArray::number(s.spreadCents, 'f', 2);
    return row + '\n';
}

bool CPitchTake::WriteSummary(QIODevice& out) const {
    QByteArray all = SummaryHeader();
    for (const PitchNoteSummary& s : Summary()) all += SummaryRow(s);
    return out.write(all) == all.size();
}

bool CPitchTake::Save(const QString& path, Csv which, QString* error) const {
    return SaveWholeFile(
        path,
        [this, which](QIODevice& out) {
            // Any value other than Csv::Summary writes the trace.
            return which == Csv::Summary ? WriteSummary(out) : WriteTrace(out);
        },
        error);
}
