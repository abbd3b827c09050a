#pragma once
// A voice against a held drone, read as an interval from the drone's root:
// folded into one octave with the octaves counted, named, and held against
// both the just ratio and the same interval in the current temperament.
//
// The voice's interval is the just ratio nearest to it, an octave up or down
// as needed: 330 Hz over A3 (220 Hz) is 3/2, 完全5度, octave 0; 660 Hz is
// 完全5度, octave 1; 165 Hz (under the root) 完全5度, octave -1 (a fifth over
// the A an octave down). At the root itself it is 完全1度, an octave above
// it 完全8度 (not 完全1度 an octave up), and the same below the root.
//
// The tempered interval is the temperament's own: from the root's pitch to
// that of the note the interval's semitones above it, by the pitch rule
// (tuning/PitchRule.h), so an unequal temperament gives each root its own
// thirds. Example, equal temperament at any base: a just major third over
// C4 (261.63 Hz) is 327.03 Hz and reads 長3度, just +0.0, tempered -13.7
// (386.3 against 400 cents); in Pythagorean tuning -21.5 (against 407.8).
#include <QString>
#include <array>

#include "pitch/PitchTarget.h"

struct JustInterval {
    int semitones;  // 0..12
    int numerator;
    int denominator;
    const char* name;  // UTF-8, marked for translation (context "Intervals")

    double Cents() const;         // 5/4 -> 386.31
    QString DisplayName() const;  // in the user's language
};

// 1/1 (the root itself) and the twelve ratios from 16/15 to 2/1, by semitones.
const std::array<JustInterval, 13>& JustIntervals();

struct IntervalReading {
    bool valid = false;          // false without a voice (or without a root)
    double cents = 0.0;          // the voice over the root; negative below it
    int interval = 0;            // index into JustIntervals()
    int octaves = 0;             // added to the interval
    double justCents = 0.0;      // the voice against the just ratio, in that octave
    double temperedCents = 0.0;  // against the same interval in the temperament
    int Semitones() const { return 12 * octaves + JustIntervals()[size_t(interval)].semitones; }
};

// The voice at `voiceHz` (0: none) against the drone's root `rootNote`
// (MIDI) tuned by `inputs` (base frequency, the temperament's cents, its
// turn).
IntervalReading ReadInterval(double voiceHz, int rootNote, const PitchInputs& inputs);
