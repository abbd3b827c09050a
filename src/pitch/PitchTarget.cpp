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
    // Every pitch class, each in the octave nearest to the voice: a
    // temperament may move a note by up to 1200 cents (tuning.txt and Scala
    // files allow it), so the equal-tempered guess says little. With D
    // lowered by 180 cents, a voice on that D is 20 cents from C, and D is
    // still the nearest note. The notes of one pitch class lie whole
    // octaves apart, so its nearest is found by rounding.
    const double voice = std::log2(frequency);
    int best = 0;
    double bestOctaves = 1e300;
    for (int pc = 0; pc < 12; ++pc) {
        const double c4 = std::log2(Frequency(60 + pc, inputs));
        int note = 60 + pc + 12 * int(std::clamp(std::lround(voice - c4), -6L, 6L));
        while (note > 127) note -= 12;
        while (note < 0) note += 12;
        const double octaves = std::abs(voice - std::log2(Frequency(note, inputs)));
        if (octaves < bestOctaves) {
            bestOctaves = octaves;
            best = note;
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
