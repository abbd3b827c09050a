#pragma once
// Pitch of a note on the built-in synthesizer.
//   p = (note - shift) mod 12 in 0..11
//   f = base * 2^((note - 69) / 12) * 2^(cents[p] / 1200)
// Example: base 440, all cents 0: note 69 -> 440 Hz, note 60 -> 261.6256 Hz;
// cents[9] = -15.6, shift 0: note 69 -> 436.0530 Hz.
double NoteFrequency(int note, double baseFrequency, const double cents[12], int shift);

// (s - f) mod 12 taken into 0..11: the semitones by which the temperament is
// turned when a phrase whose first pitch class is f is played from note s.
int TuningShift(int startNote, int firstPitchClass);
