#include "pitch/PitchTarget.h"

#include <algorithm>
#include <cmath>

#include "tuning/PitchRule.h"

namespace {

double CentsBetween(double a, double b) { return 1200.0 * std::log2(a / b); }

double Frequency(int note, const PitchInputs& inputs) {
    return NoteFrequency(note, inputs.baseFrequency, inputs.cents.data(), inputs.shift);
}

}  // namespace

int NearestNote(double frequency, const PitchInputs& inputs) {
    // The equal-tempered guess, then its neighbours: a temperament moves a
    // note by 32 cents at most (just intonation's D sharp), so the nearest
    // is among the three.
    const double guess = 69.0 + 12.0 * std::log2(frequency / inputs.baseFrequency);
    const int centre = int(std::clamp(std::lround(guess), 0L, 127L));
    int best = centre;
    double bestCents = 1e9;
    for (int n = std::max(0, centre - 1); n <= std::min(127, centre + 1); ++n) {
        const double c = std::abs(CentsBetween(frequency, Frequency(n, inputs)));
        if (c < bestCents) {
            bestCents = c;
            best = n;
        }
    }
    return best;
}

PitchTarget FindTarget(double frequency, const PitchInputs& inputs, const PlayedNote& played,
                       uint32_t nowMs, uint32_t holdMs) {
    PitchTarget t;
    // Unsigned difference: right across the clock's wrap-around.
    const bool held =
        played.note >= 0 && (played.sounding || uint32_t(nowMs - played.releasedMs) <= holdMs);
    if (held) {
        t.note = played.note;
        t.played = true;
    } else if (frequency > 0.0) {
        t.note = NearestNote(frequency, inputs);
    } else {
        return t;
    }
    t.valid = true;
    t.frequency = Frequency(t.note, inputs);
    if (frequency > 0.0) {
        const double d = CentsBetween(frequency, t.frequency);
        t.octave = int(std::lround(d / 1200.0));
        t.cents = d - 1200.0 * t.octave;
    }
    return t;
}
