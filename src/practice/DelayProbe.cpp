#include "practice/DelayProbe.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace DelayProbe {

namespace {

double HighHz(double sampleRate) { return std::min(kHighHz, 0.45 * sampleRate); }

// A real FFT configuration that frees itself.
struct Fft {
    kiss_fftr_cfg cfg;
    Fft(int n, bool inverse) : cfg(kiss_fftr_alloc(n, inverse ? 1 : 0, nullptr, nullptr)) {}
    ~Fft() { kiss_fftr_free(cfg); }
    Fft(const Fft&) = delete;
    Fft& operator=(const Fft&) = delete;
};

std::vector<kiss_fft_cpx> Spectrum(const float* x, size_t count, int n) {
    std::vector<float> padded(size_t(n), 0.0f);
    std::copy(x, x + std::min(count, size_t(n)), padded.begin());
    std::vector<kiss_fft_cpx> out(size_t(n / 2 + 1));
    Fft fft(n, false);
    kiss_fftr(fft.cfg, padded.data(), out.data());
    return out;
}

}  // namespace

std::vector<float> Signal(double sampleRate) {
    const size_t n = size_t(std::lround(kSeconds * sampleRate));
    const double f1 = kLowHz, f2 = HighHz(sampleRate), rate = std::log(f2 / f1);
    const size_t fade = size_t(std::lround(0.005 * sampleRate));
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / sampleRate;
        // The phase whose derivative is 2 pi f1 e^(rate t / T): the frequency
        // doubles in equal times (every 38 ms here).
        const double phase =
            2.0 * M_PI * f1 * kSeconds / rate * (std::exp(rate * t / kSeconds) - 1.0);
        double gain = kLevel;
        const size_t edge = std::min(i, n - 1 - i);
        if (edge < fade) gain *= 0.5 - 0.5 * std::cos(M_PI * double(edge) / double(fade));
        s[i] = float(gain * std::sin(phase));
    }
    return s;
}

size_t CaptureFrames(double sampleRate, double maxDelayMs) {
    return size_t(std::lround((kSeconds + maxDelayMs / 1000.0 + 0.1) * sampleRate));
}

Finding Find(const float* captured, size_t count, double sampleRate, double maxDelayMs) {
    Finding result;
    const std::vector<float> probe = Signal(sampleRate);
    if (count < probe.size() / 2) return result;
    // Long enough that no delay searched wraps around onto another.
    const int n = kiss_fftr_next_fast_size_real(int(count + probe.size()));
    const std::vector<kiss_fft_cpx> x = Spectrum(probe.data(), probe.size(), n);
    std::vector<kiss_fft_cpx> cross = Spectrum(captured, count, n);

    // conj(X) Y, each bin of the probe's band brought to unit magnitude; the
    // rest of the spectrum holds no probe, only noise, and is left out.
    const size_t lo = size_t(std::ceil(kLowHz * n / sampleRate));
    const size_t hi = size_t(std::floor(HighHz(sampleRate) * n / sampleRate));
    for (size_t k = 0; k < cross.size(); ++k) {
        const std::complex<double> p = std::conj(std::complex<double>(x[k].r, x[k].i)) *
                                       std::complex<double>(cross[k].r, cross[k].i);
        const double m = std::abs(p);
        const bool keep = k >= lo && k <= hi && m > 1e-30;
        cross[k].r = keep ? float(p.real() / m) : 0.0f;
        cross[k].i = keep ? float(p.imag() / m) : 0.0f;
    }
    std::vector<float> r(static_cast<size_t>(n));
    {
        Fft inverse(n, true);
        kiss_fftri(inverse.cfg, cross.data(), r.data());
    }

    // The peak (either sign: a microphone may turn the sound over) among the
    // delays searched, and how far it stands above the rest.
    const size_t maxLag = std::min(size_t(n - 1), size_t(maxDelayMs / 1000.0 * sampleRate));
    size_t peak = 0;
    for (size_t lag = 1; lag <= maxLag; ++lag)
        if (std::abs(r[lag]) > std::abs(r[peak])) peak = lag;
    const size_t guard = size_t(0.001 * sampleRate);
    double squares = 0.0;
    size_t others = 0;
    for (size_t lag = 0; lag <= maxLag; ++lag) {
        if (lag + guard >= peak && lag <= peak + guard) continue;
        squares += double(r[lag]) * r[lag];
        ++others;
    }
    const double rms = others ? std::sqrt(squares / double(others)) : 0.0;
    if (rms <= 0.0) return result;
    result.clarity = std::abs(r[peak]) / rms;

    // Between the samples by a parabola through the peak and its neighbours.
    double offset = 0.0;
    if (peak > 0 && peak < maxLag) {
        const double a = std::abs(r[peak - 1]), b = std::abs(r[peak]), c = std::abs(r[peak + 1]);
        const double d = a - 2.0 * b + c;
        if (d < 0.0) offset = std::clamp(0.5 * (a - c) / d, -0.5, 0.5);
    }
    result.delayMs = (double(peak) + offset) / sampleRate * 1000.0;
    result.found = result.clarity >= kMinClarity;
    return result;
}

Verdict Combine(const std::vector<Finding>& tries, double maxSpreadMs) {
    Verdict v;
    v.tries = int(tries.size());
    std::vector<double> delays;
    for (const Finding& f : tries)
        if (f.found) delays.push_back(f.delayMs);
    v.found = int(delays.size());
    if (!delays.empty()) {
        std::sort(delays.begin(), delays.end());
        const size_t m = delays.size() / 2;
        v.medianMs = delays.size() % 2 ? delays[m] : 0.5 * (delays[m - 1] + delays[m]);
        v.spreadMs = delays.back() - delays.front();
    }
    if (tries.empty())
        v.refusal = Refusal::NoTries;
    else if (v.found < v.tries)
        v.refusal = Refusal::NotFound;
    else if (v.spreadMs > maxSpreadMs)
        v.refusal = Refusal::TooSpread;
    else
        v.refusal = Refusal::None;
    return v;
}

}  // namespace DelayProbe
