#pragma once
// Voices made to order for the pitch tracker's tests and benchmarks: a
// harmonic source whose pitch follows a known curve, shaped by the formants
// of a vowel, with vibrato, a slow random wander, shimmer, breath noise and,
// on request, a weak or no fundamental at all. The exact frequency at every
// sample is kept, so a tracker's frame can be checked against the pitch at
// the centre of the stretch it analysed.
//
// Two kinds of voice. The plain one (the defaults): harmonics falling 6 dB an
// octave at random phases, white noise. The sung one, as a voice is: a
// glottal pulse (Rosenberg's shape, open 60 % of the cycle) whose every cycle
// is a little longer or shorter than the last (jitter) and a little louder or
// softer (shimmer), and breath noise that comes in puffs with the opening of
// the glottis and sounds through the same formants as the voice. The truth
// is the pitch the singer aims at (with vibrato and wander): a cycle's jitter
// is a wobble around it, heard as roughness rather than as pitch.
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <random>
#include <utility>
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
// Five formants, a man's and a woman's (the first three as above, the fourth
// and fifth where voices commonly have them). A bass's /u/ at 100 to 150 Hz
// has its first formant on the second or third harmonic.
inline const std::vector<Formant> kMaleA = {
    {730, 80}, {1090, 90}, {2440, 120}, {3400, 180}, {4000, 250}};
inline const std::vector<Formant> kMaleI = {
    {270, 50}, {2290, 100}, {3010, 150}, {3500, 200}, {4200, 250}};
inline const std::vector<Formant> kMaleU = {
    {300, 50}, {870, 80}, {2240, 120}, {3300, 180}, {4000, 250}};
inline const std::vector<Formant> kFemaleA = {
    {850, 90}, {1220, 100}, {2810, 150}, {3800, 200}, {4600, 250}};
inline const std::vector<Formant> kFemaleI = {
    {310, 50}, {2790, 110}, {3310, 150}, {4100, 200}, {4800, 250}};
inline const std::vector<Formant> kFemaleU = {
    {370, 60}, {950, 90}, {2670, 140}, {3700, 200}, {4500, 250}};

enum class Source {
    Harmonics,  // falling 6 dB an octave, random phases
    Glottal,    // the glottal pulse's harmonics, in its phases and the formants'
};
enum class Breath {
    White,   // steady white noise
    Shaped,  // puffs with each glottal opening through the vowel's formants; in breaths
             // steady, through the wider formants of an open glottis
};

struct Recipe {
    double sampleRate = 44100.0;
    double seconds = 2.0;
    // The sung pitch without vibrato and wander, Hz at time t (seconds).
    std::function<double(double t)> pitch = [](double) { return 220.0; };
    double vibratoHz = 0.0;     // 5..6.5 for a trained voice
    double vibratoCents = 0.0;  // half the swing: 50 = +-50 cents
    double jitterCents = 0.0;   // rms of a slow random wander (2..15 Hz)
    double shimmer = 0.0;       // rms of a slow random level change (0.1 = 10 %)
    double snrDb = 200.0;       // breath noise below the voice (power while sung)
    Source source = Source::Harmonics;
    Breath breath = Breath::White;
    // From cycle to cycle, the mean change of the period against the period
    // (jitter, 0.01 = 1 %: about 17 cents) and of the level against the level
    // (shimmer, 0.06 = 6 %). A voice has 0.5..1 % and 4..8 %.
    double cycleJitter = 0.0;
    double cycleShimmer = 0.0;
    // The fundamental's level against the source's, dB: -20 is a weak one.
    double fundamentalDb = 0.0;
    bool missingFundamental = false;
    std::vector<Formant> formants = kVowelA;
    double level = 0.3;  // peak of the voice before noise
    // Sung from `onset` to `offset` seconds (soft edges of 20 ms); silence
    // (or the noise alone) around. offset <= 0: to the end.
    double onset = 0.0;
    double offset = 0.0;
    // Breaths in between, [from, to) seconds: the voice stops (with soft
    // edges), the noise goes on, steady and as loud.
    std::vector<std::pair<double, double>> rests;
    // Where the pitch steps from one note to the next without a break,
    // seconds: the scorer's legato steps (pitch() makes them).
    std::vector<double> steps;
    uint32_t seed = 1;
};

// A sung line for Recipe: notes one after the other from `start` seconds. A
// note of 0 Hz is a breath; a note with `toHz` glides there (evenly in cents)
// over its length. Between two sung notes the pitch steps at once.
struct Note {
    double seconds;
    double hz;
    double toHz = 0.0;
};

inline void SetMelody(Recipe& s, double start, const std::vector<Note>& notes) {
    struct Span {
        double from, to, hz, toHz;
    };
    std::vector<Span> spans;
    s.rests.clear();
    s.steps.clear();
    double t = start;
    for (size_t i = 0; i < notes.size(); ++i) {
        const Note& n = notes[i];
        if (n.hz <= 0.0)
            s.rests.push_back({t, t + n.seconds});
        else
            spans.push_back({t, t + n.seconds, n.hz, n.toHz > 0.0 ? n.toHz : n.hz});
        const bool legato = i > 0 && n.hz > 0.0 && notes[i - 1].hz > 0.0;
        if (legato) {
            const Note& before = notes[i - 1];
            const double last = before.toHz > 0.0 ? before.toHz : before.hz;
            if (std::abs(1200.0 * std::log2(n.hz / last)) > 1.0) s.steps.push_back(t);
        }
        t += n.seconds;
    }
    s.onset = start;
    s.offset = t;
    s.pitch = [spans](double at) {
        for (const Span& p : spans)
            if (at < p.to) {
                const double u = std::clamp((at - p.from) / (p.to - p.from), 0.0, 1.0);
                return p.hz * std::pow(p.toHz / p.hz, u);
            }
        return spans.empty() ? 0.0 : spans.back().toHz;
    };
}

struct Voice {
    double sampleRate = 44100.0;
    std::vector<float> samples;
    // Hz at each sample; 0 where nothing is sung; below 0 where a scorer is to
    // count nothing at all (a recorded note's release, say).
    std::vector<double> frequency;
    std::vector<double> steps;  // legato steps, seconds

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
    // True when no sample within `margin` seconds of `t` is sung or
    // excluded: a breath or silence.
    bool SilentAround(double t, double margin) const {
        const double lo = std::max(0.0, (t - margin) * sampleRate);
        const double hi = std::min(double(frequency.size()) - 1.0, (t + margin) * sampleRate);
        if (hi < lo) return false;
        for (size_t i = size_t(lo); i <= size_t(hi); ++i)
            if (frequency[i] != 0.0) return false;
        return true;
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

// The same cascade with its phase: F^2 / (F^2 - f^2 + i B f) per formant.
inline std::complex<double> Response(const std::vector<Formant>& formants, double f) {
    std::complex<double> g = 1.0;
    for (const Formant& k : formants) {
        const double f2 = k.frequency * k.frequency;
        g *= f2 / std::complex<double>(f2 - f * f, k.bandwidth * f);
    }
    return g;
}

// Rosenberg's glottal flow over one cycle, u = 0..1: opening for 40 % of it,
// closing for 20 %, shut for the rest; 1 at its widest.
inline double GlottalFlow(double u) {
    if (u < 0.4) return 0.5 - 0.5 * std::cos(M_PI * u / 0.4);
    if (u < 0.6) return std::cos(0.5 * M_PI * (u - 0.4) / 0.2);
    return 0.0;
}

// The flow's derivative (what the lips radiate) as harmonics: the complex
// amplitude of harmonic h (1..count) of one cycle, from a DFT of 4096 points.
inline std::vector<std::complex<double>> GlottalHarmonics(int count) {
    constexpr int n = 4096;
    std::vector<double> flow(n);
    for (int j = 0; j < n; ++j) flow[size_t(j)] = GlottalFlow(double(j) / n);
    std::vector<std::complex<double>> c(size_t(count) + 1, 0.0);
    for (int h = 1; h <= count; ++h) {
        std::complex<double> sum = 0.0;
        const std::complex<double> step = std::polar(1.0, -2.0 * M_PI * h / n);
        std::complex<double> w = 1.0;
        for (int j = 0; j < n; ++j) {
            sum += flow[size_t(j)] * w;
            w *= step;
        }
        c[size_t(h)] = std::complex<double>(0.0, double(h)) * sum / double(n);  // d/dt
    }
    return c;
}

// Noise through the formants: two-pole resonators, unity at 0 Hz.
class FormantFilter {
public:
    FormantFilter(const std::vector<Formant>& formants, double rate) {
        for (const Formant& k : formants) {
            const double r = std::exp(-M_PI * k.bandwidth / rate);
            const double a1 = 2.0 * r * std::cos(2.0 * M_PI * k.frequency / rate), a2 = -r * r;
            m_stages.push_back({1.0 - a1 - a2, a1, a2, 0.0, 0.0});
        }
    }
    double operator()(double x) {
        for (Stage& s : m_stages) {
            const double y = s.b0 * x + s.a1 * s.y1 + s.a2 * s.y2;
            s.y2 = s.y1;
            s.y1 = y;
            x = y;
        }
        return x;
    }

private:
    struct Stage {
        double b0, a1, a2, y1, y2;
    };
    std::vector<Stage> m_stages;
};

inline Voice Make(const Recipe& s) {
    Voice v;
    v.sampleRate = s.sampleRate;
    v.steps = s.steps;
    const size_t n = size_t(std::lround(s.seconds * s.sampleRate));
    v.samples.assign(n, 0.0f);
    v.frequency.assign(n, 0.0);
    std::mt19937 rng(s.seed);
    const Wander jitter(rng, s.jitterCents);
    const Wander shimmer(rng, s.shimmer);
    const double offset = s.offset > 0.0 ? s.offset : s.seconds;
    const double limit = std::min(8000.0, 0.45 * s.sampleRate);
    // What the sung voice adds draws on numbers of its own, so that a plain
    // voice stays what it always was.
    std::mt19937 cycles(s.seed * 2654435761u + 12345u);
    std::normal_distribution<double> gauss(0.0, 1.0);
    // |a - b| of two normal numbers averages 1.128 of their deviation.
    const double periodSpread = s.cycleJitter / 1.128, levelSpread = s.cycleShimmer / 1.128;
    const bool glottal = s.source == Source::Glottal;
    const std::vector<std::complex<double>> pulse =
        glottal ? GlottalHarmonics(400) : std::vector<std::complex<double>>();
    const double fundamental = s.missingFundamental ? 0.0 : std::pow(10.0, s.fundamentalDb / 20.0);

    std::vector<double> voice(n, 0.0);
    // The breath noise's envelope: puffs while sung, else steady at the
    // puffs' rms (the breath goes on as loud as it was).
    std::vector<double> envelope(n, 0.0);
    std::vector<double> voicing(n, 0.0);  // 1 while sung, 0 else, across the soft edges
    double steady = 0.0;
    for (int j = 0; j < 1000; ++j) steady += std::pow(0.2 + 0.8 * GlottalFlow(j / 1000.0), 2.0);
    steady = std::sqrt(steady / 1000.0);
    std::vector<std::complex<double>> amplitude;
    std::uniform_real_distribution<double> phase(0.0, 2.0 * M_PI);
    std::vector<double> offsets(400);
    for (double& o : offsets) o = phase(rng);
    std::vector<double> cosOffset(offsets.size()), sinOffset(offsets.size());
    for (size_t h = 0; h < offsets.size(); ++h) {
        cosOffset[h] = std::cos(offsets[h]);
        sinOffset[h] = std::sin(offsets[h]);
    }
    auto resting = [&](double t) {
        for (const auto& r : s.rests)
            if (t >= r.first && t < r.second) return true;
        return false;
    };
    // Soft edges of 20 ms at the onset, the end and around every breath.
    auto edge = [&](double t) {
        double e = std::min({1.0, (t - s.onset) / 0.02, (offset - t) / 0.02});
        for (const auto& r : s.rests)
            e = std::min(e, std::max((r.first - t), (t - r.second)) / 0.02);
        return std::max(0.0, e);
    };
    double phi = 0.0;                        // the fundamental's phase, radians
    double stretch = 1.0;                    // this cycle's period against the aimed one
    double levelNow = 1.0, levelNext = 1.0;  // at this cycle's start and the next's
    long cycle = 0;
    double peak = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / s.sampleRate;
        envelope[i] = steady;
        if (t < s.onset || t >= offset || resting(t)) {
            phi = 0.0;
            cycle = 0;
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
                std::complex<double> a;
                if (glottal) {
                    a = std::complex<double>(0.0, 1.0) * pulse[size_t(h)] *
                        Response(s.formants, h * f);
                } else {
                    // A source falling 12 dB an octave, lips raising 6 dB.
                    const double m = Envelope(s.formants, h * f) / h;
                    a = {m * cosOffset[size_t(h - 1)], m * sinOffset[size_t(h - 1)]};
                }
                if (h == 1) a *= fundamental;
                amplitude.push_back(a);
                power += 0.5 * std::norm(a);
            }
            // The same loudness at every pitch (a singer evens it out): the
            // breath noise stays 20 dB down on a high note as on a low one.
            for (auto& a : amplitude) a /= std::sqrt(power);
        }
        // sum Im(a_h z^h) with z = e^(i phi): a_h = m e^(i o_h) gives m sin(h phi + o_h).
        const double zr = std::cos(phi), zi = std::sin(phi);
        double pr = 1.0, pi = 0.0, x = 0.0;
        for (size_t h = 0; h < amplitude.size(); ++h) {
            const double r = pr * zr - pi * zi;
            pi = pr * zi + pi * zr;
            pr = r;
            x += amplitude[h].real() * pi + amplitude[h].imag() * pr;
        }
        const double within = phi / (2.0 * M_PI) - double(cycle);  // 0..1 of the cycle
        voicing[i] = edge(t);
        x *= voicing[i] * (1.0 + shimmer(t)) * (levelNow + (levelNext - levelNow) * within);
        voice[i] = x;
        envelope[i] = 0.2 + 0.8 * GlottalFlow(within);
        peak = std::max(peak, std::abs(x));
        phi += 2.0 * M_PI * f / stretch / s.sampleRate;
        if (phi >= 2.0 * M_PI * double(cycle + 1)) {
            // A new cycle: its own length and where its level heads.
            ++cycle;
            stretch = std::max(0.5, 1.0 + periodSpread * gauss(cycles));
            levelNow = levelNext;
            levelNext = std::max(0.1, 1.0 + levelSpread * gauss(cycles));
        }
        if (cycle > 1000000) {
            phi -= 2.0 * M_PI * double(cycle);
            cycle = 0;
        }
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
    if (s.breath == Breath::White) {
        std::normal_distribution<double> noise(0.0, 1.0);
        for (size_t i = 0; i < n; ++i) v.samples[i] = float(voice[i] + noiseRms * noise(rng));
        return v;
    }
    // While sung, puffs through the vowel's formants; in a breath and in
    // silence, steady noise through the formants of an open glottis, which
    // damps them: bandwidths three times as wide. Both as loud, crossing
    // over in the voice's soft edges.
    std::vector<Formant> open = s.formants;
    for (Formant& k : open) k.bandwidth *= 3.0;
    FormantFilter tract(s.formants, s.sampleRate), openTract(open, s.sampleRate);
    std::vector<double> puffs(n), steadyNoise(n);
    double puffPower = 0.0, steadyPower = 0.0;
    for (size_t i = 0; i < n; ++i) {
        puffs[i] = tract(envelope[i] * gauss(cycles));
        steadyNoise[i] = openTract(gauss(cycles));
        if (v.frequency[i] > 0.0) puffPower += puffs[i] * puffs[i];
        steadyPower += steadyNoise[i] * steadyNoise[i];
    }
    const double puffScale = puffPower > 0.0 ? noiseRms / std::sqrt(puffPower / double(sung)) : 0.0;
    const double steadyScale =
        steadyPower > 0.0 ? noiseRms / std::sqrt(steadyPower / double(n)) : 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double w = voicing[i];
        v.samples[i] =
            float(voice[i] + w * puffScale * puffs[i] + (1.0 - w) * steadyScale * steadyNoise[i]);
    }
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
