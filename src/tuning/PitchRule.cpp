#include "tuning/PitchRule.h"

#include <cmath>

double NoteFrequency(int note, double baseFrequency, const double cents[12], int shift) {
    const int p = ((note - shift) % 12 + 12) % 12;
    // Two separate powers, the base multiplied by the first and the product by
    // the second: the same rounding steps on every platform, so a rendered
    // pitch can be compared to the last bit.
    const double octaves = std::pow(2.0, (note - 69) / 12.0);
    const double deviation = std::pow(2.0, cents[p] / 1200.0);
    const double equal = baseFrequency * octaves;
    return equal * deviation;
}

int TuningShift(int startNote, int firstPitchClass) {
    return ((startNote - firstPitchClass) % 12 + 12) % 12;
}
