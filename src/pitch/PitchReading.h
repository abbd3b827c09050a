#pragma once
// One update of the meter: the tracker's frame with the target it was held
// against. Also one row of the take's CSV:
//
//   time_ms,frequency_hz,cents,target_note,confidence
//   1234.5,219.012,-7.86,57,0.987       (A3 sung 7.86 cents flat)
//   1237.0,0,,57,0.412                  (unvoiced while A3 is held)
//   1239.5,0,,,0.101                    (unvoiced, nothing to aim at)
//
// time: milliseconds of sound since the meter started listening, at the
// centre of what the tracker analysed; frequency 0 when unvoiced; cents
// against the target in the octave the voice sings, empty when unvoiced or
// without target; target_note the MIDI number of the target (the played
// note itself, not its octave), empty without target; confidence 0..1.
#include <QByteArray>
#include <cmath>

struct PitchReading {
    double timeMs = 0.0;
    double frequency = 0.0;  // Hz; 0: unvoiced
    double confidence = 0.0;
    int targetNote = -1;  // -1: no target
    double targetFrequency = 0.0;
    bool played = false;  // the target came from the keyboard
    int octave = 0;       // of the voice against the target
    double cents = 0.0;   // meaningful when Voiced() and HasTarget()

    bool Voiced() const { return frequency > 0.0; }
    bool HasTarget() const { return targetNote >= 0; }
};

// The header line and one row, each ending in "\n"; numbers always with a
// point, whatever the locale.
// A number in a CSV file, fixed to `decimals` places, "0.000" rather than
// "-0.000" for a value that rounds to zero (-0.0004 with 3 places).
QByteArray CsvNumber(double v, int decimals);
QByteArray PitchCsvHeader();
QByteArray PitchCsvRow(const PitchReading& r);
