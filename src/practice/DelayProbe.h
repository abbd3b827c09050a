#pragma once
// The room's delay, measured: the program plays a short sweep, the input
// records it, and the sweep is found in the recording by cross-correlation.
// The delay is from the moment the sweep's first sample is handed to the
// output to the moment it is captured, so it holds the output's and the
// input's buffers, the converters, and the way through the air.
//
// The probe: a sine sweeping exponentially from 150 Hz to 8 kHz in 300 ms,
// with 5 ms raised-cosine ends, peaking at 0.5 (-6 dBFS). A sweep has a
// correlation as sharp as its band is wide (8 kHz: a tenth of a
// millisecond), sounds like a short chirp rather than a hiss, and its energy
// falls 3 dB an octave, as a room's noise does, so no part of its band is
// drowned first; a laptop's speaker loses the lowest octave and leaves the
// rest.
//
// The finder: the generalised cross-correlation with phase transform
// (GCC-PHAT) over the probe's band: every frequency of the cross-spectrum
// keeps its phase and gets the same weight, so the peak stays a single
// sample wide whatever the speaker's and the room's colouring. Its clarity
// is the peak's height over the root mean square of the correlation at the
// other delays searched: 4 to 5 for noise alone (the largest of some fifty
// thousand random values), about 90 for the probe in noise as loud as itself
// and 1000 or more for a clean one. 8 or more counts as found. Example at 48 kHz: the probe
// captured 7200 frames late reads 150.0 ms.
#include <cstddef>
#include <vector>

namespace DelayProbe {

constexpr double kLowHz = 150.0, kHighHz = 8000.0;
constexpr double kSeconds = 0.3;
constexpr double kLevel = 0.5;
constexpr double kMaxDelayMs = 1000.0;  // the longest delay searched
constexpr double kMinClarity = 8.0;
// Tries that disagree by more than this are refused: 5 ms is a hop of the
// meter's trace and a third of the time a voice needs to start a note.
constexpr double kMaxSpreadMs = 5.0;

// The probe at `sampleRate` Hz: 14400 samples at 48 kHz.
std::vector<float> Signal(double sampleRate);
// How much to record from the probe's start to catch it at any delay up to
// `maxDelayMs`: the probe, the delay and 100 ms of the room's echo.
size_t CaptureFrames(double sampleRate, double maxDelayMs = kMaxDelayMs);

struct Finding {
    bool found = false;
    double delayMs = 0.0;  // where the probe begins in the recording
    double clarity = 0.0;  // see the top of this file
};

// Looks for the probe in `captured` (`count` samples at `sampleRate`, the
// first captured as the probe's first sample was handed to the output), at
// delays from 0 to `maxDelayMs`.
Finding Find(const float* captured, size_t count, double sampleRate,
             double maxDelayMs = kMaxDelayMs);

enum class Refusal {
    None,
    NoTries,
    NotFound,   // the probe was not heard in one of the tries or more
    TooSpread,  // the tries disagree by more than kMaxSpreadMs
};

struct Verdict {
    Refusal refusal = Refusal::NoTries;
    double medianMs = 0.0;  // of the tries that found the probe
    double spreadMs = 0.0;  // their highest less their lowest
    int found = 0;
    int tries = 0;
    bool Accepted() const { return refusal == Refusal::None; }
};

// The delay from several tries: their median, accepted when every try found
// the probe and they lie within `maxSpreadMs` of each other. Example: 151.2,
// 150.8, 153.0, 150.9 ms -> median 151.05, spread 2.2, accepted; with a
// fifth at 157.0 the spread is 6.2: refused.
Verdict Combine(const std::vector<Finding>& tries, double maxSpreadMs = kMaxSpreadMs);

}  // namespace DelayProbe
