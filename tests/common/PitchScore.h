#pragma once
// One scorer for every pitch tracker, the program's and the peers': their
// readings of a voice whose pitch is known, held against that pitch.
//
//  - A reading counts where the voice is settled: sung throughout `margin`
//    (50 ms) on either side of the reading's time and no legato step that
//    near. Gross error: more than 50 cents off; octave error: within 100
//    cents of 2, 3 or 4 times the pitch or a half, a third or a quarter of
//    it. Recall: the settled frames that have a reading.
//  - Breaths and silence: frames with nothing sung within `margin`; any
//    reading there is made up.
//  - Legato steps: from the step to the moment the first reading within 5
//    cents of the new note could be given (what the tracker must have heard
//    for it), looking no further than 300 ms.
// A voice whose truth is only nominal (a recorded key the partial meter
// could not follow) counts for gross and octave errors and recall only.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/SyntheticVoice.h"

struct TrackerReading {
    double time = 0.0;       // s: the centre of the stretch the reading describes
    double frequency = 0.0;  // Hz; 0: no pitch
    double available = 0.0;  // s of sound that had to be heard before it
};

struct PitchScore {
    size_t settled = 0, voiced = 0, gross = 0, octave = 0;
    size_t quiet = 0, quietVoiced = 0;  // frames in breaths and silence, readings among them
    std::vector<double> errors;         // |cents| of the voiced settled frames
    std::vector<double> stepDelays;     // s per legato step; below 0: not within 300 ms

    void Add(const PitchScore& o) {
        settled += o.settled;
        voiced += o.voiced;
        gross += o.gross;
        octave += o.octave;
        quiet += o.quiet;
        quietVoiced += o.quietVoiced;
        errors.insert(errors.end(), o.errors.begin(), o.errors.end());
        stepDelays.insert(stepDelays.end(), o.stepDelays.begin(), o.stepDelays.end());
    }
    static double Share(size_t part, size_t whole) { return whole ? double(part) / whole : 0.0; }
    double GrossShare() const { return Share(gross, voiced); }
    double OctaveShare() const { return Share(octave, voiced); }
    double Recall() const { return Share(voiced, settled); }
    double QuietShare() const { return Share(quietVoiced, quiet); }
    double MedianCents() const {
        if (errors.empty()) return 0.0;
        std::vector<double> e = errors;
        std::nth_element(e.begin(), e.begin() + std::ptrdiff_t(e.size() / 2), e.end());
        return e[e.size() / 2];
    }
    // Of the frames within 50 cents, the share within `cents`.
    double WithinShare(double cents) const {
        size_t fine = 0, within = 0;
        for (double e : errors)
            if (e <= 50.0) {
                ++fine;
                within += e <= cents ? 1 : 0;
            }
        return Share(within, fine);
    }
    // The median delay over the steps heard (s), and how many were not.
    double MedianStepDelay() const {
        std::vector<double> d;
        for (double x : stepDelays)
            if (x >= 0.0) d.push_back(x);
        if (d.empty()) return -1.0;
        std::sort(d.begin(), d.end());
        return d.size() % 2 ? d[d.size() / 2] : 0.5 * (d[d.size() / 2 - 1] + d[d.size() / 2]);
    }
    size_t MissedSteps() const {
        return size_t(
            std::count_if(stepDelays.begin(), stepDelays.end(), [](double x) { return x < 0.0; }));
    }
};

inline bool IsOctaveError(double cents) {
    for (double k : {2.0, 3.0, 4.0})
        if (std::abs(std::abs(cents) - 1200.0 * std::log2(k)) < 100.0) return true;
    return false;
}

// `readings` in order of time. `exact`: the voice's truth holds to the cent.
inline PitchScore ScoreReadings(const std::vector<TrackerReading>& readings,
                                const SyntheticVoice::Voice& voice, bool exact = true,
                                double margin = 0.05) {
    PitchScore s;
    auto nearStep = [&](double t) {
        for (double step : voice.steps)
            if (std::abs(t - step) < margin) return true;
        return false;
    };
    for (const TrackerReading& r : readings) {
        if (voice.SilentAround(r.time, margin)) {
            ++s.quiet;
            s.quietVoiced += r.frequency > 0.0 ? 1 : 0;
            continue;
        }
        if (!voice.SungAround(r.time, margin) || nearStep(r.time)) continue;
        ++s.settled;
        if (r.frequency <= 0.0) continue;
        ++s.voiced;
        const double cents = 1200.0 * std::log2(r.frequency / voice.FrequencyAt(r.time));
        s.gross += std::abs(cents) > 50.0 ? 1 : 0;
        s.octave += IsOctaveError(cents) ? 1 : 0;
        if (exact) s.errors.push_back(std::abs(cents));
    }
    if (!exact) return s;
    for (double step : voice.steps) {
        double delay = -1.0;
        for (const TrackerReading& r : readings) {
            if (r.available <= step || r.frequency <= 0.0) continue;
            if (r.available > step + 0.3) continue;
            const double truth = voice.FrequencyAt(std::max(r.time, step + 0.001));
            if (truth <= 0.0 || std::abs(1200.0 * std::log2(r.frequency / truth)) > 5.0) continue;
            if (delay < 0.0 || r.available - step < delay) delay = r.available - step;
        }
        s.stepDelays.push_back(delay);
    }
    return s;
}
