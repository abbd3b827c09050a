/*
 * Grades notes as readings arrive. Add stores each reading as a time and a frequency, advances the
 * heard time and calls HeardUntil, which decides every target whose decision time has been reached
 * and then prunes old readings. Decide moves those targets out of the pending list and queues
 * their grades for TakeGrades in decision-time order. Grade judges one target on its own, on the
 * readings in its delayed window, and so does not depend on any other target. GradeNotes calls
 * Grade on a grader that holds a whole run's readings. Readings must come oldest first, because
 * Grade finds each window by binary search.
 */
#include "practice/CNoteGrader.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "practice/SlidingMean.h"

namespace {

// Readings further apart than this break a settled stretch: the input missed
// sound there (the meter gives one every 2.5 ms).
constexpr double kMaxGapMs = 20.0;

// One reading inside a note's window; unvoiced readings are kept as frames, so that coverage, the
// graded-frame count and the gap check still see them.
struct Frame {
    double timeMs;
    bool usable;   // voiced, within kFarCents
    double cents;  // folded; meaningful when usable
};

}  // namespace

CNoteGrader::CNoteGrader(const GradeSettings& settings) : m_settings(settings) {}

void CNoteGrader::AddTarget(const TargetNote& target) { m_targets.push_back(target); }

void CNoteGrader::DropTargetsFrom(double ms) {
    // Only pending targets are dropped; grades already decided stay queued for TakeGrades.
    std::erase_if(m_targets, [ms](const TargetNote& t) { return t.startMs >= ms; });
}

// A NaN, infinite, zero or negative frequency is stored as 0, which Grade treats as unvoiced.
void CNoteGrader::Add(const PitchReading& reading) {
    const bool voiced = std::isfinite(reading.frequency) && reading.frequency > 0.0;
    m_heard.push_back({reading.timeMs, voiced ? reading.frequency : 0.0});
    HeardUntil(reading.timeMs);
}

void CNoteGrader::Add(const PitchFrame& frame) {
    PitchReading r;
    // The tracker's seconds become milliseconds, and an unvoiced frame is passed on with frequency
    // 0 whatever it measured.
    r.timeMs = frame.time * 1000.0;
    r.frequency = frame.voiced ? frame.frequency : 0.0;
    Add(r);
}

void CNoteGrader::HeardUntil(double ms) {
    // The heard time never moves back, so an earlier `ms` decides nothing new; pruning runs after
    // deciding, so the readings a due target needs are still there when it is graded.
    if (ms > m_dHeardMs) m_dHeardMs = ms;
    Decide();
    Prune();
}

void CNoteGrader::Decide() {
    std::vector<TargetNote> due;
    // A target is due once its decision time is no later than the heard time: end 1600, delay 120
    // gives 1870.
    std::erase_if(m_targets, [&](const TargetNote& t) {
        if (DecisionMs(t, m_settings) > m_dHeardMs) return false;
        due.push_back(t);
        return true;
    });
    if (due.empty()) return;
    // A stable sort keeps targets with equal decision times in the order they were added.
    std::stable_sort(due.begin(), due.end(), [this](const TargetNote& a, const TargetNote& b) {
        return DecisionMs(a, m_settings) < DecisionMs(b, m_settings);
    });
    for (const TargetNote& t : due) m_grades.push_back(Grade(t));
}

void CNoteGrader::FinishAll() {
    // Every target is graded whether or not its window was heard, so `complete` may be false here.
    std::stable_sort(m_targets.begin(), m_targets.end(),
                     [this](const TargetNote& a, const TargetNote& b) {
                         return DecisionMs(a, m_settings) < DecisionMs(b, m_settings);
                     });
    for (const TargetNote& t : m_targets) m_grades.push_back(Grade(t));
    m_targets.clear();
    Prune();
}

std::vector<NoteGrade> CNoteGrader::TakeGrades() {
    std::vector<NoteGrade> out;
    out.swap(m_grades);
    return out;
}

void CNoteGrader::Prune() {
    // Readings are kept from 10 s before the heard time, or from the earliest pending target's
    // delayed start if that is older: heard 30000 ms, a pending target at 15000 ms and a delay of
    // 120 ms keep everything from 15120 ms.
    double keepFrom = m_dHeardMs - kHistoryMs;
    for (const TargetNote& t : m_targets)
        keepFrom = std::min(keepFrom, t.startMs + m_settings.delayMs);
    while (!m_heard.empty() && m_heard.front().timeMs < keepFrom) m_heard.pop_front();
}

NoteGrade CNoteGrader::Grade(const TargetNote& target) const {
    NoteGrade g;
    g.target = target;
    const double from = target.startMs + m_settings.delayMs;
    const double to = target.endMs + m_settings.delayMs;
    const double countFrom = from + kLeadInMs;
    g.complete = m_dHeardMs >= to;

    auto byTime = [](const Heard& h, double ms) { return h.timeMs < ms; };
    // The window holds readings with from <= time < to; a reading exactly at `to` is left out.
    const auto first = std::lower_bound(m_heard.begin(), m_heard.end(), from, byTime);
    const auto last = std::lower_bound(first, m_heard.end(), to, byTime);

    // Each voiced frame folded into the octave nearest the target.
    std::vector<Frame> frames;
    frames.reserve(size_t(last - first));
    std::map<int, int> octaves;
    size_t voiced = 0;
    for (auto h = first; h != last; ++h) {
        Frame f{h->timeMs, false, 0.0};
        if (h->frequency > 0.0 && target.frequency > 0.0) {
            ++voiced;
            // Example: 450 Hz against 220 Hz gives d = 1238.9, octave 1, folded +38.9 cents,
            // usable. Every voiced frame counts toward its octave, usable or not.
            const double d = 1200.0 * std::log2(h->frequency / target.frequency);
            const long octave = std::lround(d / 1200.0);
            f.cents = d - 1200.0 * double(octave);
            f.usable = std::abs(f.cents) <= kFarCents;
            ++octaves[int(octave)];
        }
        frames.push_back(f);
    }
    // No reading in the window: the grade comes back with only the target and `complete` set.
    if (frames.empty()) {
        g.why = UngradedReason::NotHeard;
        return g;
    }
    g.coverage = double(voiced) / double(frames.size());
    int most = 0;
    for (const auto& [octave, count] : octaves)
        if (count > most || (count == most && std::abs(octave) < std::abs(g.octave))) {
            most = count;
            g.octave = octave;
        }

    // Mean and spread over the frames that count, as they are.
    std::vector<double> countedTimes, countedCents;
    size_t gradedFrames = 0;
    for (const Frame& f : frames) {
        // Frames in the lead-in count for nothing; after it, every frame, voiced or not, adds to
        // the within-green denominator.
        if (f.timeMs < countFrom) continue;
        ++gradedFrames;
        if (!f.usable) continue;
        countedTimes.push_back(f.timeMs);
        countedCents.push_back(f.cents);
    }
    if (!countedCents.empty()) {
        double sum = 0.0;
        for (double c : countedCents) sum += c;
        g.meanCents = sum / double(countedCents.size());
        double squares = 0.0;
        for (double c : countedCents) squares += (c - g.meanCents) * (c - g.meanCents);
        // This spread is the population standard deviation: it divides by n, not n - 1.
        g.spreadCents = std::sqrt(squares / double(countedCents.size()));

        size_t green = 0;
        // Unvoiced or far-off frames lower the share: 100 graded frames, of which 80 average
        // within green, give 0.8.
        for (double s : SlidingMean(countedTimes, countedCents, kSmoothingMs))
            if (std::abs(s) <= m_settings.greenCents) ++green;
        g.withinGreen = double(green) / double(gradedFrames);
    }

    // Settle: on the averaged voice over the whole note, glide included.
    std::vector<double> usableTimes, usableCents;
    // Settling is judged on every usable frame, the lead-in included, so a glide into the note
    // delays it.
    for (const Frame& f : frames)
        if (f.usable) {
            usableTimes.push_back(f.timeMs);
            usableCents.push_back(f.cents);
        }
    if (!usableTimes.empty()) {
        const std::vector<double> averaged = SlidingMean(usableTimes, usableCents, kSmoothingMs);
        size_t u = 0;
        double runStart = 0.0, previous = frames.front().timeMs;
        bool running = false;
        for (const Frame& f : frames) {
            // The short-circuit advances `u` only on usable frames, which keeps it in step with
            // `averaged`, built from the usable frames alone.
            const bool inAmber = f.usable && std::abs(averaged[u++]) <= m_settings.amberCents;
            // `previous` moves on every frame, so a stretch of unvoiced readings breaks the run
            // only through the frames that are not in amber.
            if (!inAmber || f.timeMs - previous > kMaxGapMs) running = false;
            previous = f.timeMs;
            if (!inAmber) continue;
            if (!running) {
                running = true;
                runStart = f.timeMs;
            }
            // The 1e-9 absorbs rounding in the 2.5 ms steps. Example: from = 1120 and a run within
            // amber from 1150 to 1250 gives settleMs = 30; with no such run, settleMs is left as
            // it was.
            if (f.timeMs - runStart >= kSettleMs - 1e-9) {
                g.settleMs = runStart - from;
                break;
            }
        }
    }

    // A note that is too short is marked so even if it is also silent; only notes that pass both
    // checks get a verdict.
    if (target.endMs - target.startMs < kMinNoteMs)
        g.why = UngradedReason::TooShort;
    else if (g.coverage < kMinCoverage)
        g.why = UngradedReason::Silent;
    else {
        g.why = UngradedReason::None;
        g.verdict =
            g.withinGreen >= m_settings.passShare ? GradeVerdict::Passed : GradeVerdict::Failed;
    }
    return g;
}

std::vector<NoteGrade> GradeNotes(const std::vector<PitchReading>& readings,
                                  const std::vector<TargetNote>& targets,
                                  const GradeSettings& settings) {
    // The grades in the targets' order: each target alone through a grader
    // that keeps every reading.
    CNoteGrader grader(settings);
    for (const PitchReading& r : readings) {
        const bool voiced = std::isfinite(r.frequency) && r.frequency > 0.0;
        // Readings go in directly, not through Add, so nothing is pruned and no target is decided
        // early; `complete` then depends on the latest reading's time.
        grader.m_heard.push_back({r.timeMs, voiced ? r.frequency : 0.0});
        grader.m_dHeardMs = std::max(grader.m_dHeardMs, r.timeMs);
    }
    std::vector<NoteGrade> grades;
    grades.reserve(targets.size());
    for (const TargetNote& t : targets) grades.push_back(grader.Grade(t));
    return grades;
}
