#pragma once
// Pitch measurement for the General MIDI synthesizer's tests: the frequency of
// one partial of a recorded tone, to a few thousandths of a cent.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace gmtest {

constexpr double kRate = 44100.0;
constexpr const char* kTimGm6mb = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// Ocarina: a steady, nearly sinusoidal tone without vibrato, so the
// fundamental's phase advances evenly.
constexpr int kClearProgram = 79;

inline double NominalFrequency(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }
inline double Cents(double f, double reference) { return 1200.0 * std::log2(f / reference); }

// Hann-windowed DFT of x[start, start + n) at f Hz, with the phase measured
// from frame 0 of x, so that two windows of one steady tone compare. A
// rotating phasor instead of a sine per frame: over a window its rounding
// drifts by far less than a thousandth of a cent.
inline std::complex<double> WindowedDft(const std::vector<float>& x, size_t start, size_t n,
                                        double f) {
    std::complex<double> sum = 0;
    const std::complex<double> step = std::polar(1.0, -2.0 * M_PI * f / kRate);
    std::complex<double> w = std::polar(1.0, -2.0 * M_PI * f / kRate * double(start));
    for (size_t i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n));
        sum += double(x[start + i]) * hann * w;
        w *= step;
    }
    return sum;
}

// The synthesizer's dither (see CFluidSynthOut) is a triangle at FluidSynth's
// default vibrato rate, 8.176 Hz: one cycle every 5394 frames. A measurement
// whose last lag spans whole cycles averages it out exactly.
constexpr size_t kDitherCycle = 5394;

// Frequency of the partial nearest `guess` Hz (within `span` cents).
// First the strongest DFT bin on a grid of `gridCents` (3: about ±1.5 cents), then the
// phase advance of that partial between two windows, at growing distances:
// a lag of L frames resolves 44100 / L Hz without ambiguity, and 1 s of tone
// gives the frequency to about 0.001 Hz (0.005 cent at 440 Hz). The last
// lag is the longest the tone allows, or `lastLag` when given.
inline double MeasureFrequency(const std::vector<float>& x, double guess, int span = 150,
                               size_t lastLag = 0, int gridCents = 3) {
    const size_t n = 8192;
    if (x.size() < n + 2048) return 0.0;
    double best = -1.0, f = guess;
    for (int c = -span; c <= span; c += gridCents) {
        const double trial = guess * std::pow(2.0, c / 1200.0);
        const double m = std::abs(WindowedDft(x, 0, n, trial));
        if (m > best) {
            best = m;
            f = trial;
        }
    }
    const size_t longest = lastLag && lastLag <= x.size() - n ? lastLag : x.size() - n;
    for (size_t lag : {size_t(1024), size_t(4096), size_t(16384), longest}) {
        if (lag > longest) continue;
        const std::complex<double> a = WindowedDft(x, 0, n, f);
        const std::complex<double> b = WindowedDft(x, lag, n, f);
        f += std::arg(b / a) / (2.0 * M_PI * double(lag) / kRate);
    }
    return f;
}

// Largest magnitude in x[from, to).
inline float Peak(const std::vector<float>& x, size_t from = 0, size_t to = size_t(-1)) {
    float peak = 0.0f;
    for (size_t i = from; i < x.size() && i < to; ++i) peak = std::max(peak, std::fabs(x[i]));
    return peak;
}

}  // namespace gmtest
