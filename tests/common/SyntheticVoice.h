#pragma once
// Voices made to order for the pitch tracker's tests and benchmarks: a
// harmonic source whose pitch follows a known curve, shaped by the formants
// of a vowel, with vibrato, a slow random wander (jitter), shimmer, breath
// noise and, on request, no fundamental at all. The exact frequency at every
// sample is kept, so a tracker's frame can be checked against the pitch at
// the centre of the stretch it analysed.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace SyntheticVoice {

struct Formant {
    double frequency;  // Hz
    double bandwidth;  // Hz
};

// Formants of an adult /a/, /i/ and /u/ (Peterson and Barney's averages).
// /u/ sung at 150 Hz puts its first formant on the second harmonic, which
// then outweighs the fundamental: the classic trap for an octave error.
inline const std::vector<Formant> kVowelA = {{730, 90}, {1090, 110}, {2440, 170}};
inline const std::vector<Formant> kVowelI = {{270, 60}, {2290, 100}, {3010, 150}};
inline const std::vector<Formant> kVowelU = {{300, 50}, {870, 90}, {2240, 150}};

struct Recipe {
    double sampleRate = 44100.0;
    double seconds = 2.0;
    // The sung pitch without vibrato and jitter, Hz at time t (seconds).
    std::function<double(double t)> pitch = [](double) { return 220.0; };
    double vibratoHz = 0.0;     // 5..6 for a trained voice
    double vibratoCents = 0.0;  // half the swing: 50 = +-50 cents
    double jitterCents = 0.0;   // rms of a slow random wander (2..15 Hz)
    double shimmer = 0.0;       // rms of a slow random level change (0.1 = 10 %)
    double snrDb = 200.0;       // breath noise (white) below the voice
    bool missingFundamental = false;
    std::vector<Formant> formants = kVowelA;
    double level = 0.3;  // peak of the voice before noise
    // Sung from `onset` to `offset` seconds (soft edges of 20 ms); silence
    // (or the noise alone) around. offset <= 0: to the end.
    double onset = 0.0;
    double offset = 0.0;
    uint32_t seed = 1;
};

struct Voice {
    double sampleRate = 44100.0;
    std::vector<float> samples;
    std::vector<double> frequency;  // Hz at each sample; 0 where nothing is sung

    // The true pitch at `t` seconds (linear between samples); 0 when silent
    // or outside the signal.
    double FrequencyAt(double t) const {
        const double x = t * sampleRate;
        if (x < 0.0 || x >= double(frequency.size() - 1)) return 0.0;
        const size_t i = size_t(x);
        const double a = frequency[i], b = frequency[i + 1];
        if (a <= 0.0 || b <= 0.0) return 0.0;
        return a + (b - a) * (x - double(i));
    }
    // True when every sample within `margin` seconds of `t` is sung.
    bool SungAround(double t, double margin) const {
        const double lo = (t - margin) * sampleRate, hi = (t + margin) * sampleRate;
        if (lo < 0.0 || hi >= double(frequency.size())) return false;
        for (size_t i = size_t(lo); i <= size_t(hi); i += 16)
            if (frequency[i] <= 0.0) return false;
        return frequency[size_t(hi)] > 0.0;
    }
};

// A slow random function of time with the given rms: a sum of eight
// sinusoids between 2 and 15 Hz at random phases.
class Wander {
public:
    Wander(std::mt19937& rng, double rms) {
        std::uniform_real_distribution<double> hz(2.0, 15.0), phase(0.0, 2.0 * M_PI);
        for (auto& p : m_parts) p = {hz(rng), phase(rng)};
        m_dScale = rms * std::sqrt(2.0 / double(m_parts.size()));
    }
    double operator()(double t) const {
        double v = 0.0;
        for (const auto& p : m_parts) v += std::sin(2.0 * M_PI * p.first * t + p.second);
        return v * m_dScale;
    }

private:
    std::array<std::pair<double, double>, 8> m_parts;
    double m_dScale;
};

inline double Envelope(const std::vector<Formant>& formants, double f) {
    // A cascade of two-pole resonances, unity at 0 Hz.
    double g = 1.0;
    for (const Formant& k : formants) {
        const double f2 = k.frequency * k.frequency;
        g *= f2 / std::sqrt((f2 - f * f) * (f2 - f * f) + (k.bandwidth * f) * (k.bandwidth * f));
    }
    return g;
}

inline Voice Make(const Recipe& s) {
    Voice v;
    v.sampleRate = s.sampleRate;
    const size_t n = size_t(std::lround(s.seconds * s.sampleRate));
    v.samples.assign(n, 0.0f);
    v.frequency.assign(n, 0.0);
    std::mt19937 rng(s.seed);
    const Wander jitter(rng, s.jitterCents);
    const Wander shimmer(rng, s.shimmer);
    const double offset = s.offset > 0.0 ? s.offset : s.seconds;
    const double limit = std::min(8000.0, 0.45 * s.sampleRate);

    std::vector<double> voice(n, 0.0);
    std::vector<double> amplitude;
    std::uniform_real_distribution<double> phase(0.0, 2.0 * M_PI);
    std::vector<double> offsets(400);
    for (double& o : offsets) o = phase(rng);
    std::vector<double> cosOffset(offsets.size()), sinOffset(offsets.size());
    for (size_t h = 0; h < offsets.size(); ++h) {
        cosOffset[h] = std::cos(offsets[h]);
        sinOffset[h] = std::sin(offsets[h]);
    }
    double phi = 0.0;  // the fundamental's phase, radians
    double peak = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / s.sampleRate;
        if (t < s.onset || t >= offset) {
            phi = 0.0;
            continue;
        }
        const double cents =
            s.vibratoCents * std::sin(2.0 * M_PI * s.vibratoHz * (t - s.onset)) + jitter(t);
        const double f = s.pitch(t) * std::pow(2.0, cents / 1200.0);
        v.frequency[i] = f;
        // Amplitudes follow the pitch every 32 samples (0.7 ms).
        if (i % 32 == 0 || amplitude.empty()) {
            amplitude.clear();
            double power = 0.0;
            for (int h = 1; h * f < limit && h < 400; ++h) {
                // A source falling 12 dB an octave, lips raising 6 dB.
                double a = Envelope(s.formants, h * f) / h;
                if (h == 1 && s.missingFundamental) a = 0.0;
                amplitude.push_back(a);
                power += 0.5 * a * a;
            }
            // The same loudness at every pitch (a singer evens it out): the
            // breath noise stays 20 dB down on a high note as on a low one.
            for (double& a : amplitude) a /= std::sqrt(power);
        }
        // sum a_h sin(h phi + o_h) = Im sum a_h e^(i o_h) z^h with z = e^(i phi).
        const double zr = std::cos(phi), zi = std::sin(phi);
        double pr = 1.0, pi = 0.0, x = 0.0;
        for (size_t h = 0; h < amplitude.size(); ++h) {
            const double r = pr * zr - pi * zi;
            pi = pr * zi + pi * zr;
            pr = r;
            x += amplitude[h] * (pi * cosOffset[h] + pr * sinOffset[h]);
        }
        // Soft edges of 20 ms.
        const double edge = std::min({1.0, (t - s.onset) / 0.02, (offset - t) / 0.02});
        x *= edge * (1.0 + shimmer(t));
        voice[i] = x;
        peak = std::max(peak, std::abs(x));
        phi += 2.0 * M_PI * f / s.sampleRate;
        if (phi > 2.0 * M_PI * 1e6) phi = std::fmod(phi, 2.0 * M_PI);
    }
    const double gain = peak > 0.0 ? s.level / peak : 0.0;
    double power = 0.0;
    size_t sung = 0;
    for (size_t i = 0; i < n; ++i) {
        voice[i] *= gain;
        if (v.frequency[i] > 0.0) {
            power += voice[i] * voice[i];
            ++sung;
        }
    }
    const double noiseRms =
        sung ? std::sqrt(power / double(sung)) * std::pow(10.0, -s.snrDb / 20.0) : 0.0;
    std::normal_distribution<double> noise(0.0, 1.0);
    for (size_t i = 0; i < n; ++i) v.samples[i] = float(voice[i] + noiseRms * noise(rng));
    return v;
}

// White noise of the given rms, or silence for 0.
inline Voice Noise(double sampleRate, double seconds, double rms, uint32_t seed = 7) {
    Voice v;
    v.sampleRate = sampleRate;
    const size_t n = size_t(std::lround(seconds * sampleRate));
    v.samples.assign(n, 0.0f);
    v.frequency.assign(n, 0.0);
    if (rms <= 0.0) return v;
    // A normal distribution needs a spread above 0 (the library's assertions
    // stop at one of 0).
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, rms);
    for (float& x : v.samples) x = float(noise(rng));
    return v;
}

}  // namespace SyntheticVoice
