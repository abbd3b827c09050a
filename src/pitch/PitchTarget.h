#pragma once
// The note the singer aims at, and how far the voice is from it.
//
// The target is the note played last (keyboard, MIDI In or a memory's
// playback) while it sounds and for a while after its release (2 s unless
// the profile says otherwise); otherwise the note of the current temperament
// nearest to the voice. Its frequency comes from the same rule as the
// built-in synthesizer's (tuning/PitchRule.h): base frequency, the
// temperament's twelve cents and the tuning shift of a playing memory.
//
// A voice may sing the target in another octave: the deviation is taken to
// the nearest octave of the target, and that octave is reported. Example:
// target A4 = 440 Hz, voice 219 Hz: octave -1, deviation -7.9 cents.
#include <QString>
#include <array>
#include <cstdint>

struct PitchInputs {
    double baseFrequency = 440.0;    // Hz, of A4
    std::array<double, 12> cents{};  // C..B
    int shift = 0;                   // 0..11, the turned temperament of a playback
};

// The last note played, as the performance marks keys.
struct PlayedNote {
    int note = -1;  // -1: none played yet
    bool sounding = false;
    uint32_t releasedMs = 0;  // the clock's milliseconds at its release
};

struct PitchTarget {
    bool valid = false;
    int note = -1;           // MIDI number of the target
    double frequency = 0.0;  // Hz, of the target note itself
    bool played = false;     // from the keyboard; false: the nearest note
    int octave = 0;          // octaves from the target to where the voice sings
    double cents = 0.0;      // the voice against the target in that octave
    int SungNote() const { return note + 12 * octave; }
};

// The note of the current temperament nearest to `frequency` (Hz > 0),
// clamped to 0..127.
int NearestNote(double frequency, const PitchInputs& inputs);

// The target for a voice at `frequency` Hz (0: no voice) at `nowMs` on the
// same clock as `played`. Without a played note in force and without a
// voice there is no target (valid = false). A played note without a voice
// gives the target with no deviation (cents 0, octave 0).
PitchTarget FindTarget(double frequency, const PitchInputs& inputs, const PlayedNote& played,
                       uint32_t nowMs, uint32_t holdMs);
