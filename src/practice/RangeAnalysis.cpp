#include "practice/RangeAnalysis.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "memory/CPhrase.h"
#include "midi/NoteEvent.h"
#include "practice/SlidingMean.h"

namespace {

constexpr double kSmoothingMs = 180.0;
constexpr double kHoldMs = 500.0;
constexpr double kMaxBreakMs = 50.0;
constexpr double kSlipWindowMs = 100.0;
constexpr double kSlipCents = 600.0;  // nearer an octave than the note itself
constexpr double kOctaveNeighbourMs = 1000.0;
constexpr double kOctaveToleranceCents = 100.0;
constexpr double kWobbleReachMs = 100.0;
constexpr size_t kMinJudgedFrames = 40;  // 100 ms of the meter's frames
constexpr double kSteadyCents = 1.0, kSteadyShare = 0.25;

struct RangeFrame {
    double timeMs;
    double frequency;
    double cents;  // 1200 log2(frequency / 440)
};

double Hz(double cents) { return 440.0 * std::exp2(cents / 1200.0); }

// Runs of frames without a break longer than kMaxBreakMs.
std::vector<std::vector<RangeFrame>> Segments(const std::vector<RangeFrame>& frames) {
    std::vector<std::vector<RangeFrame>> out;
    for (const RangeFrame& f : frames) {
        if (out.empty() || f.timeMs - out.back().back().timeMs > kMaxBreakMs) out.emplace_back();
        out.back().push_back(f);
    }
    return out;
}

// The frames without those an octave or more from the median around them.
std::vector<RangeFrame> WithoutSlips(const std::vector<RangeFrame>& frames) {
    std::vector<RangeFrame> kept;
    std::vector<double> around;
    size_t lo = 0, hi = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const double t = frames[i].timeMs;
        while (frames[lo].timeMs < t - kSlipWindowMs / 2) ++lo;
        while (hi < frames.size() && frames[hi].timeMs <= t + kSlipWindowMs / 2) ++hi;
        around.clear();
        for (size_t j = lo; j < hi; ++j) around.push_back(frames[j].cents);
        std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
        if (std::abs(frames[i].cents - around[around.size() / 2]) < kSlipCents)
            kept.push_back(frames[i]);
    }
    return kept;
}

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// True when `a` and `b` lie an octave, a twelfth or two octaves apart.
bool OctaveApart(const RangeHold& a, const RangeHold& b) {
    const double d = std::abs(1200.0 * std::log2(a.frequency / b.frequency));
    for (double interval : {1200.0, 1902.0, 2400.0})
        if (std::abs(d - interval) <= kOctaveToleranceCents) return true;
    return false;
}

double Apart(const RangeHold& a, const RangeHold& b) {
    return std::max({0.0, b.startMs - a.endMs, a.startMs - b.endMs});
}

}  // namespace

VoiceRange AnalyseRange(const std::vector<PitchReading>& readings, const PitchInputs& inputs) {
    VoiceRange range;
    std::vector<RangeFrame> voiced;
    for (const PitchReading& r : readings)
        if (std::isfinite(r.frequency) && r.frequency > 0.0)
            voiced.push_back({r.timeMs, r.frequency, 1200.0 * std::log2(r.frequency / 440.0)});
    if (voiced.empty()) return range;

    std::vector<RangeHold> holds;
    std::map<int, std::pair<double, size_t>> wobble;  // note -> sum, frames
    for (const std::vector<RangeFrame>& raw : Segments(voiced)) {
        for (const std::vector<RangeFrame>& segment : Segments(WithoutSlips(raw))) {
            std::vector<double> times, cents;
            for (const RangeFrame& f : segment) {
                times.push_back(f.timeMs);
                cents.push_back(f.cents);
            }
            const std::vector<double> averaged = SlidingMean(times, cents, kSmoothingMs);
            std::vector<int> notes(segment.size());
            for (size_t i = 0; i < segment.size(); ++i)
                notes[i] = NearestNote(Hz(averaged[i]), inputs);

            // Holds: runs of one note.
            for (size_t i = 0; i < segment.size();) {
                size_t j = i;
                while (j + 1 < segment.size() && notes[j + 1] == notes[i]) ++j;
                if (times[j] - times[i] >= kHoldMs - 1e-9) {
                    std::vector<double> hz;
                    for (size_t k = i; k <= j; ++k) hz.push_back(segment[k].frequency);
                    holds.push_back({notes[i], Median(hz), times[i], times[j]});
                }
                i = j + 1;
            }

            // Wobble: the averaged voice against the straight line through it
            // 100 ms either side.
            for (size_t i = 0; i < segment.size(); ++i) {
                const auto before =
                    std::lower_bound(times.begin(), times.end(), times[i] - kWobbleReachMs - 1e-9);
                const auto after =
                    std::lower_bound(times.begin(), times.end(), times[i] + kWobbleReachMs - 1e-9);
                if (after == times.end() || *before > times[i] - kWobbleReachMs + 5.0 ||
                    *after > times[i] + kWobbleReachMs + 5.0)
                    continue;
                const double line = 0.5 * (averaged[size_t(before - times.begin())] +
                                           averaged[size_t(after - times.begin())]);
                auto& [sum, count] = wobble[notes[i]];
                sum += std::abs(averaged[i] - line);
                ++count;
            }
        }
    }

    // The tracker's octave errors: a hold an octave from a longer one nearby.
    std::vector<size_t> order(holds.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return holds[a].endMs - holds[a].startMs > holds[b].endMs - holds[b].startMs;
    });
    std::vector<bool> kept(holds.size(), false);
    for (size_t i : order) {
        bool error = false;
        for (size_t j = 0; j < holds.size(); ++j)
            if (kept[j] && Apart(holds[i], holds[j]) < kOctaveNeighbourMs &&
                OctaveApart(holds[i], holds[j]))
                error = true;
        kept[i] = !error;
    }
    for (size_t i = 0; i < holds.size(); ++i)
        if (kept[i]) range.holds.push_back(holds[i]);
    if (range.holds.empty()) {
        range.failure = RangeFailure::NoHold;
        return range;
    }

    range.failure = RangeFailure::None;
    range.lowest = range.highest = range.holds.front();
    for (const RangeHold& h : range.holds) {
        if (h.note < range.lowest.note) range.lowest = h;
        if (h.note > range.highest.note) range.highest = h;
    }

    // The comfortable middle.
    double best = 1e300;
    for (int n = range.lowest.note; n <= range.highest.note; ++n) {
        const auto it = wobble.find(n);
        if (it != wobble.end() && it->second.second >= kMinJudgedFrames)
            best = std::min(best, it->second.first / double(it->second.second));
    }
    std::vector<int> steady;
    for (int n = range.lowest.note; n <= range.highest.note; ++n) {
        const auto it = wobble.find(n);
        if (it == wobble.end() || it->second.second < kMinJudgedFrames) continue;
        const double w = it->second.first / double(it->second.second);
        if (w <= best + std::max(kSteadyCents, kSteadyShare * best)) steady.push_back(n);
    }
    range.middleNote = steady.empty() ? (range.lowest.note + range.highest.note) / 2
                                      : steady[(steady.size() - 1) / 2];
    return range;
}

ExerciseSpan SpanOf(const CPhrase& phrase) {
    ExerciseSpan span;
    const int n = std::clamp(phrase.m_nCount, 0, phrase.m_nCapacity);
    for (int i = 0; i < n; ++i) {
        const uint32_t w = phrase.m_events[size_t(i)];
        if (!NoteEvent::IsNoteOn(w)) continue;
        const int offset = int8_t(NoteEvent::Data1(w));
        span.rises = std::max(span.rises, offset);
        span.falls = std::max(span.falls, -offset);
    }
    return span;
}

WarmUpRange ProposeWarmUpRange(const VoiceRange& range, const ExerciseSpan& span) {
    WarmUpRange w;
    if (!range.Found()) return w;
    w.lowNote = range.lowest.note + span.falls;
    w.highNote = range.highest.note - span.rises;
    w.valid = w.lowNote <= w.highNote;
    return w;
}
