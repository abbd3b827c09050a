#include "pitch/CPitchTracker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Search windows hold 2.5 periods of the longest lag they serve, and bands
// are half an octave apart.
constexpr double kSearchPeriods = 2.5;
constexpr double kBandRatio = 1.41421356;
// Long lags are searched at a lower rate, one sample in `lo / 48` (at most
// 4): a band's shortest lag still spans 48 of its samples.
constexpr int kLagsPerDecimation = 48;
constexpr int kMaxDecimation = 4;
// The refinement of a clean voice: 2.5 periods, 16..25 ms (at least 2
// periods).
constexpr double kSteadyPeriods = 2.5;
constexpr double kSteadyMinSeconds = 0.016;
constexpr double kSteadyMaxSeconds = 0.025;
constexpr double kSteadyMaxMinPeriods = 2.0;
// ... and of a rough one: 4 periods and 40 ms (at least 3 periods), which
// average a jitter of 1 % (17 cents a cycle) down to about 4 cents at 220 Hz.
constexpr double kRoughPeriods = 4.0;
constexpr double kRoughSeconds = 0.040;
constexpr double kRoughMinPeriods = 3.0;
// Rough: over the note, the short window's correlation falls short of 1 by
// more than this on average (a clean voice with 20 dB of white breath:
// 0.002; a voice with 0.5 % jitter and breath 25 dB down through its
// formants: 0.005 and more), once 8 frames (20 ms) have been heard.
constexpr double kRoughLeftOver = 0.0035;
constexpr int kRoughFrames = 8;
constexpr double kRoughSmoothing = 0.03;  // per frame: a time constant of 83 ms
// The change-of-note refinement: 1.75 periods, at least 12 ms (also the
// shortest search window), and where it wins: more than 6 cents from the
// steady window, or for a rough voice more than 4 times their recent
// disagreement (at least 10 cents): a jittery voice's short window wanders
// by 10 cents and more from cycle to cycle without changing note.
constexpr double kQuickPeriods = 1.75;
constexpr double kQuickMinSeconds = 0.012;
constexpr double kChangeCents = 6.0;
constexpr double kRoughChangeShare = 4.0;
constexpr double kRoughChangeCents = 10.0;
constexpr double kDisagreementStart = 10.0;  // cents, at the start of a note
constexpr double kDisagreementSeconds = 0.1;
// The refinement walks to the peak in its own window up to 7 % of the lag
// away (at least 16 lags): a semitone is 6 %.
constexpr double kReachShare = 0.07;
constexpr int kMinReach = 16;
// The octave choice looks at 1..4 times the period over at least 40 ms (and
// 6 periods), on every second pair of samples.
constexpr double kOctaveSeconds = 0.040;
constexpr double kOctavePeriods = 6.0;
// A young note is looked at over what was heard since it began and 12 ms.
constexpr double kYoungExtraSeconds = 0.012;
// What is left over at each multiple is remembered per period as a running
// mean of its logarithm (time constant 50 ms) once the period has been heard
// in 8 frames (before, the latest frame counts alone: a note's first frames
// hold its onset); a period not heard for 50 ms is forgotten.
constexpr double kOctaveSeconds50 = 0.050;
constexpr int kSettleFrames = 8;
// A period is the one remembered when within a quarter tone of it (the
// memory follows a vibrato or a glide from frame to frame).
constexpr double kSameCents = 50.0;
// A frame's look counts where the sound repeats at one of the multiples
// at least this well.
constexpr double kOctaveSteady = 0.8;
// k P is the period where it leaves under 0.6 of what P leaves and at least
// 0.003 less: a clean tone leaves next to nothing at every lag.
constexpr double kOctaveShare = 0.6;
constexpr double kOctaveGap = 0.003;
// A clean voice (P leaves under 0.8 %, the steady window repeats to 0.9)
// whose odd harmonics are too weak to outweigh a vibrato's drift: what is
// left after one period, r(t) = x(t) - x(t + P), must repeat after the
// multiple at least 0.5 (0.2 once taken) and 0.8 (0.6) better than after P,
// over 2.5 periods of the multiple and at least 25 ms; and P's left-over at
// the multiple may be at most 1.35 (2 once taken) times that at P.
constexpr double kCleanLeftOver = 0.008;
constexpr double kCleanClear = 0.9;
constexpr double kTurnRepeat = 0.5, kTurnRepeatHeld = 0.2;
constexpr double kTurnGap = 0.8, kTurnGapHeld = 0.6;
constexpr double kTurnSeconds = 0.025, kTurnPeriods = 2.5;
constexpr double kTurnRatio = 1.35, kTurnRatioHeld = 2.0;
// ... and the left-over itself between 0.1 % (a clean tone leaves rounding,
// which has no pitch to speak of) and 25 % of the sound.
constexpr double kTurnLeftOverMin = 0.001, kTurnLeftOverMax = 0.25;
// A frame an octave or more below the frame before must be this clear.
constexpr double kOctaveJumpClear = 0.9;
constexpr double kLeapShare = 1.9;
// The first key maximum within this share of the highest one is the period.
constexpr double kPeakShare = 0.9;
// Where that one refines too poorly to be voiced, up to three later peaks of
// at least half the highest are tried ...
constexpr double kOtherPeakShare = 0.5;
constexpr int kMaxOtherPeaks = 3;
// ... up to an octave below the first: further out lie the lags at which the
// old note repeats many times over.
constexpr double kOtherPeakReach = 2.05;
// ... and taken only when clearly periodic: in the sound of a change of note
// a lag between the two may seem periodic enough for a frame or two.
constexpr double kOtherPeakClear = 0.85;
constexpr size_t kMaxPeaks = 64;
// Voicing: the correlation needed to start a note and to go on with one
// (within a semitone of it), and the quietest sound that counts (-60 dBFS).
constexpr double kVoicedOn = 0.75;
constexpr double kVoicedOff = 0.5;
constexpr double kSilence = 0.001;
constexpr double kGoingOnCents = 100.0;
// After 50 ms without a reading, 6 voiced frames in a row (15 ms) begin a
// note.
constexpr double kBreakSeconds = 0.050;
constexpr int kStartFrames = 6;
// The low-pass: 4 kHz, a Blackman-windowed sinc of 0.7 ms each side (63 taps
// at 44.1 kHz). Most of the breath noise lies above it; the pitch does not.
constexpr double kLowPassHz = 4000.0;
constexpr double kLowPassHalfSeconds = 0.7e-3;
// A vibrato of +-50 cents at 6 Hz moves about 5 cents between frames.
constexpr double kOutlierCents = 20.0;
// Of a frame and its two neighbours, at least two are voiced for it to be.
constexpr int kMinVoicedInSpan = 2;

double Cents(double ratio) { return 1200.0 * std::log2(ratio); }

int Samples(double seconds, double rate) { return int(std::lround(seconds * rate)); }

// n(lag) over every second pair of the w samples before `end` (their mean
// already taken off): the 4 kHz sound holds nothing that every second pair
// misses, and the octave choice needs no more. Two sums side by side: each
// addition waits only for the one before in its own sum.
double SparseNsdf(const float* end, int w, int lag) {
    const float* x = end - w;
    const int pairs = w - lag;
    double r1 = 0.0, r2 = 0.0, m1 = 0.0, m2 = 0.0;
    int j = 0;
    for (; j + 2 < pairs; j += 4) {
        const double a0 = x[j], b0 = x[j + lag], a1 = x[j + 2], b1 = x[j + 2 + lag];
        r1 += a0 * b0;
        m1 += a0 * a0 + b0 * b0;
        r2 += a1 * b1;
        m2 += a1 * a1 + b1 * b1;
    }
    for (; j < pairs; j += 2) {
        const double a0 = x[j], b0 = x[j + lag];
        r1 += a0 * b0;
        m1 += a0 * a0 + b0 * b0;
    }
    const double m = m1 + m2;
    return m > 1e-12 ? 2.0 * (r1 + r2) / m : 0.0;
}

}  // namespace

CPitchTracker::CPitchTracker(double sampleRate) : m_dSampleRate(sampleRate) {
    m_nHop = size_t(std::max(1.0, std::floor(sampleRate / kUpdatesPerSecond)));
    m_nMinLag = std::max(2, int(std::floor(sampleRate / kMaxFrequency)));
    m_nMaxLag = int(std::ceil(sampleRate / kMinFrequency));
    m_nQuickWindow = Samples(kQuickMinSeconds, sampleRate);
    m_nSteadyWindow = Samples(kSteadyMinSeconds, sampleRate);
    m_nLongestSteady = Samples(kSteadyMaxSeconds, sampleRate);
    m_nRoughWindow = Samples(kRoughSeconds, sampleRate);
    m_nOctaveWindow = Samples(kOctaveSeconds, sampleRate);
    m_dSmoothing = std::exp(-1.0 / (kOctaveSeconds50 * kUpdatesPerSecond));
    m_dDisagreementSmoothing = std::exp(-1.0 / (kDisagreementSeconds * kUpdatesPerSecond));

    // Bands from the longest lags down until the window reaches its
    // minimum: that band takes every shorter lag.
    int hi = m_nMaxLag;
    size_t longest = 0;
    for (;;) {
        Band b;
        b.hi = hi;
        const int window = std::max(int(std::ceil(kSearchPeriods * hi)), m_nQuickWindow);
        const int next = int(hi / kBandRatio);
        const bool last = window == m_nQuickWindow || next <= m_nMinLag;
        b.lo = last ? 1 : next + 1;
        b.decim = std::clamp(b.lo / kLagsPerDecimation, 1, kMaxDecimation);
        b.points = (window + b.decim - 1) / b.decim;
        b.lags = (b.hi + 1) / b.decim + 2;
        // Linear (not circular) correlation up to the last lag needs
        // points + lags + 1 points; KissFFT's fast sizes are products of 2, 3, 5.
        b.nfft = kiss_fftr_next_fast_size_real(b.points + b.lags + 1);
        b.forward = kiss_fftr_alloc(b.nfft, 0, nullptr, nullptr);
        b.inverse = kiss_fftr_alloc(b.nfft, 1, nullptr, nullptr);
        b.time.assign(size_t(b.nfft), 0.0f);
        b.spectrum.assign(size_t(b.nfft / 2 + 1), kiss_fft_cpx{0.0f, 0.0f});
        b.nsdf.assign(size_t(b.lags + 2), 0.0);
        longest = std::max(longest, size_t(b.points * b.decim));
        m_bands.push_back(std::move(b));
        if (last) break;
        hi = next;
    }
    const int lastLag = m_nMaxLag + 2;
    m_bRough = true;
    const size_t roughKeep = size_t(SteadyWindow(lastLag));
    m_bRough = false;
    m_nKeep =
        std::max({longest, size_t(SteadyWindow(lastLag)), roughKeep,
                  size_t(WindowFor(lastLag, kQuickPeriods, m_nQuickWindow)),
                  size_t(m_nOctaveWindow),
                  size_t(WindowFor(lastLag, kTurnPeriods, Samples(kTurnSeconds, sampleRate)))}) +
        1;
    m_history.assign(m_nKeep * 2 + m_nHop, 0.0f);
    m_octave.assign(m_nKeep, 0.0f);
    m_leftOver.assign(m_nKeep, 0.0f);
    m_taper.assign(m_nKeep, 0.0);
    m_nsdf.assign(size_t(m_nMaxLag) + 2, 0.0);
    m_energy.assign(size_t(m_nMaxLag) + 2, 0.0);
    m_peaks.reserve(kMaxPeaks);

    const int half = Samples(kLowPassHalfSeconds, sampleRate);
    const int taps = 2 * half + 1;
    const double cut = 2.0 * std::min(kLowPassHz, 0.4 * sampleRate) / sampleRate;
    m_fir.assign(size_t(taps), 0.0);
    double sum = 0.0;
    for (int k = 0; k < taps; ++k) {
        const double n = k - half;
        const double phase = 2.0 * M_PI * k / (taps - 1);
        const double window = 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2.0 * phase);
        const double sinc = n == 0 ? cut : std::sin(M_PI * cut * n) / (M_PI * n);
        m_fir[size_t(k)] = sinc * window;
        sum += sinc * window;
    }
    for (double& c : m_fir) c /= sum;  // unity at 0 Hz
    m_firLine.assign(size_t(2 * taps), 0.0f);
    m_dDelay = half;
    Reset();
}

CPitchTracker::~CPitchTracker() {
    for (Band& b : m_bands) {
        kiss_fftr_free(b.forward);
        kiss_fftr_free(b.inverse);
    }
}

void CPitchTracker::Reset() {
    std::fill(m_history.begin(), m_history.end(), 0.0f);
    m_nFilled = m_nKeep;  // a stretch of silence before the first sample
    m_nSinceHop = 0;
    m_nTotal = 0;
    std::fill(m_firLine.begin(), m_firLine.end(), 0.0f);
    m_nFirAt = 0;
    m_bVoiced = false;
    m_dLastPeriod = 0.0;
    m_dLastTime = 0.0;
    m_dEmittedTime = -1e300;
    m_dSlope = 0.0;
    m_nRecent = 0;
    m_nVoicedRun = 0;
    m_bEmittedVoiced = false;
    m_dLastVoicedTime = -1e300;
    EndNote();
}

void CPitchTracker::EndNote() {
    m_candidates = {};
    m_nVoicedSince = 0;
    m_nNoteStart = 0;
    m_bRough = false;
    m_nRoughFrames = 0;
    m_dRoughness = 0.0;
    m_dDisagreement = kDisagreementStart;
}

void CPitchTracker::Process(const float* samples, size_t count, std::vector<PitchFrame>& frames) {
    const size_t taps = m_fir.size();
    for (size_t i = 0; i < count; ++i) {
        // The low-pass: a symmetric FIR, so every frequency is delayed alike.
        m_firLine[m_nFirAt] = m_firLine[m_nFirAt + taps] = samples[i];
        m_nFirAt = m_nFirAt + 1 == taps ? 0 : m_nFirAt + 1;
        const float* line = m_firLine.data() + m_nFirAt;  // oldest first
        double y = 0.0;
        for (size_t k = 0; k < taps; ++k) y += m_fir[k] * line[k];
        if (m_nFilled == m_history.size()) {
            std::memmove(m_history.data(), m_history.data() + m_nFilled - m_nKeep,
                         m_nKeep * sizeof(float));
            m_nFilled = m_nKeep;
        }
        m_history[m_nFilled++] = float(y);
        ++m_nTotal;
        if (++m_nSinceHop == m_nHop) {
            m_nSinceHop = 0;
            Analyse(frames);
        }
    }
}

void CPitchTracker::SearchBand(Band& b, const float* end) {
    const int n = b.points, d = b.decim;
    // Every d-th sample, the newest last.
    const float* x = end - 1 - (n - 1) * d;
    double mean = 0.0;
    for (int j = 0; j < n; ++j) mean += x[j * d];
    mean /= n;
    float* c = b.time.data();
    for (int j = 0; j < n; ++j) c[j] = float(x[j * d] - mean);
    std::fill(b.time.begin() + n, b.time.end(), 0.0f);

    // m(t) from m(0) = 2 sum c^2, dropping the samples that leave the
    // overlap, before the transform overwrites the window.
    double m = 0.0;
    for (int j = 0; j < n; ++j) m += double(c[j]) * c[j];
    m *= 2.0;
    const int lags = std::min(b.lags, n - 1);
    for (int t = 1; t <= lags; ++t) {
        m -= double(c[t - 1]) * c[t - 1] + double(c[n - t]) * c[n - t];
        m_energy[size_t(t)] = m;
    }

    kiss_fftr(b.forward, b.time.data(), b.spectrum.data());
    for (kiss_fft_cpx& z : b.spectrum) {
        z.r = z.r * z.r + z.i * z.i;
        z.i = 0.0f;
    }
    kiss_fftri(b.inverse, b.spectrum.data(), b.time.data());  // nfft x r(t)
    const double scale = 1.0 / b.nfft;
    b.nsdf[0] = 1.0;
    for (int t = 1; t <= lags; ++t) {
        const double e = m_energy[size_t(t)];
        b.nsdf[size_t(t)] = e > 1e-12 ? 2.0 * b.time[size_t(t)] * scale / e : 0.0;
    }
    for (int t = lags + 1; t <= b.lags; ++t) b.nsdf[size_t(t)] = 0.0;

    // The band's lags at full rate, between its own points.
    const int last = std::min(b.hi + 1, m_nMaxLag + 1);
    for (int t = b.lo; t <= last; ++t) {
        const int k = t / d;
        const double f = double(t - k * d) / d;
        m_nsdf[size_t(t)] = b.nsdf[size_t(k)] + f * (b.nsdf[size_t(k + 1)] - b.nsdf[size_t(k)]);
    }
}

double CPitchTracker::Nsdf(const float* end, int window, double mean, int lag, double* centre,
                           const double* weights) const {
    const float* x = end - window;
    const int pairs = window - lag;
    if (pairs <= 0) return 0.0;
    double r = 0.0, m = 0.0;
    if (centre) {
        double mt = 0.0;
        for (int j = 0; j < pairs; ++j) {
            const double v = weights ? weights[j] : 1.0;
            const double a = x[j] - mean, b = x[j + lag] - mean;
            r += v * a * b;
            m += v * (a * a + b * b);
            mt += v * j * (a * a + b * b);
        }
        *centre = m > 1e-12 ? mt / m + 0.5 * lag : 0.5 * window;
        return m > 1e-12 ? 2.0 * r / m : 0.0;
    }
    // Two sums side by side: each addition waits only for the one before in
    // its own sum (the refinement is most of the tracker's time).
    double r1 = 0.0, r2 = 0.0, m1 = 0.0, m2 = 0.0;
    int j = 0;
    if (weights) {
        for (; j + 1 < pairs; j += 2) {
            const double a0 = x[j] - mean, b0 = x[j + lag] - mean;
            const double a1 = x[j + 1] - mean, b1 = x[j + 1 + lag] - mean;
            r1 += weights[j] * a0 * b0;
            m1 += weights[j] * (a0 * a0 + b0 * b0);
            r2 += weights[j + 1] * a1 * b1;
            m2 += weights[j + 1] * (a1 * a1 + b1 * b1);
        }
        for (; j < pairs; ++j) {
            const double a0 = x[j] - mean, b0 = x[j + lag] - mean;
            r1 += weights[j] * a0 * b0;
            m1 += weights[j] * (a0 * a0 + b0 * b0);
        }
    } else {
        for (; j + 1 < pairs; j += 2) {
            const double a0 = x[j] - mean, b0 = x[j + lag] - mean;
            const double a1 = x[j + 1] - mean, b1 = x[j + 1 + lag] - mean;
            r1 += a0 * b0;
            m1 += a0 * a0 + b0 * b0;
            r2 += a1 * b1;
            m2 += a1 * a1 + b1 * b1;
        }
        for (; j < pairs; ++j) {
            const double a0 = x[j] - mean, b0 = x[j + lag] - mean;
            r1 += a0 * b0;
            m1 += a0 * a0 + b0 * b0;
        }
    }
    r = r1 + r2;
    m = m1 + m2;
    return m > 1e-12 ? 2.0 * r / m : 0.0;
}

int CPitchTracker::WindowFor(double lag, double periods, int minimum) const {
    return std::max(int(std::ceil(periods * (lag + 1))), minimum);
}

int CPitchTracker::SteadyWindow(double lag) const {
    // A low voice's window stays short of 2.5 (4) periods: a vibrato bends
    // the pitch inside a long window (at the top of a +-50 cent vibrato a
    // 31 ms window reads 1.3 cents flat).
    if (m_bRough)
        return std::min(WindowFor(lag, kRoughPeriods, m_nRoughWindow),
                        std::max(m_nRoughWindow, WindowFor(lag, kRoughMinPeriods, 0)));
    const int w = WindowFor(lag, kSteadyPeriods, m_nSteadyWindow);
    const int cap = std::max(m_nLongestSteady, WindowFor(lag, kSteadyMaxMinPeriods, 0));
    return std::min(w, cap);
}

int CPitchTracker::NoteWindow(double lag) const {
    // A rough voice's long window reaches back no further than the note: a
    // change of note starts it afresh from the quick window's length.
    const int w = SteadyWindow(lag);
    if (!m_bRough || m_nNoteStart == 0) return w;
    const int since = int(std::min<uint64_t>(m_nTotal - m_nNoteStart, uint64_t(m_nKeep)));
    return std::min(w, std::max(WindowFor(lag, kQuickPeriods, m_nQuickWindow), since));
}

bool CPitchTracker::Refine(int lag, const float* end, int w, Estimate* e, bool quick) {
    if (lag < m_nMinLag || lag > m_nMaxLag || w > int(m_nKeep)) return false;
    const float* x = end - w;
    double mean = 0.0;
    for (int j = 0; j < w; ++j) mean += x[j];
    mean /= w;
    // A rough voice's steady window weighs its pairs by a raised cosine over
    // where they lie (those of the starting lag; the few more or fewer pairs
    // of the lags next to it hardly weigh): its middle counts most, so a
    // vibrato bends it less for its length. The quick window hears the
    // newest sound with full weight.
    const double* weights = nullptr;
    if (m_bRough && !quick) {
        const int pairs = w - lag;
        std::fill(m_taper.begin(), m_taper.end(), 0.0);
        for (int j = 0; j < pairs; ++j)
            m_taper[size_t(j)] = 0.5 - 0.5 * std::cos(2.0 * M_PI * (j + 0.5) / pairs);
        weights = m_taper.data();
    }
    // n near the starting lag, computed once each as the walk climbs (NaN:
    // not yet).
    constexpr int kMostReach = 64;
    const int reach = std::min(kMostReach, std::max(kMinReach, int(std::ceil(kReachShare * lag))));
    std::array<double, 2 * kMostReach + 3> known;
    known.fill(std::nan(""));
    const int start = lag;
    auto at = [&](int t) {
        double& v = known[size_t(t - start + kMostReach + 1)];
        if (std::isnan(v)) v = Nsdf(end, w, mean, t, nullptr, weights);
        return v;
    };
    for (;;) {
        if (lag - 1 < m_nMinLag - 1 || lag + 1 > m_nMaxLag + 1 || std::abs(lag - start) > reach)
            return false;
        const double a = at(lag - 1), b = at(lag), c = at(lag + 1);
        // The search's window differs from this one: walk to the peak here.
        if (a > b && a >= c) {
            --lag;
            continue;
        }
        if (c > b) {
            ++lag;
            continue;
        }
        const double curve = a - 2.0 * b + c;
        const double d = curve < 0.0 ? std::clamp(0.5 * (a - c) / curve, -0.5, 0.5) : 0.0;
        Nsdf(end, w, mean, lag, &e->centre, weights);
        e->period = lag + d;
        e->clarity = std::min(1.0, b - 0.25 * (a - c) * d);
        e->window = w;
        return true;
    }
}

double CPitchTracker::RepeatNear(const float* end, int w, double lag) const {
    int t = int(std::lround(lag));
    if (t + 2 >= w || t < 2) return -1.0;
    const int reach = 2 + int(0.03 * lag);
    double b = SparseNsdf(end, w, t);
    double a = SparseNsdf(end, w, t - 1), c = SparseNsdf(end, w, t + 1);
    for (int step = 0; step < reach; ++step) {
        if (c > b && t + 3 < w) {
            a = b;
            b = c;
            c = SparseNsdf(end, w, ++t + 1);
        } else if (a > b && t > 2) {
            c = b;
            b = a;
            a = SparseNsdf(end, w, --t - 1);
        } else {
            break;
        }
    }
    const double curve = a - 2.0 * b + c;
    const double d = curve < 0.0 ? std::clamp(0.5 * (a - c) / curve, -0.5, 0.5) : 0.0;
    return std::min(1.0, b - 0.25 * (a - c) * d);
}

bool CPitchTracker::LeftOverTurns(const float* end, double p, int k) {
    const double multiple = k * p;
    const int w = WindowFor(multiple, kTurnPeriods, Samples(kTurnSeconds, m_dSampleRate));
    if (w > int(m_nKeep) || multiple + 2 > m_nMaxLag) return false;
    const float* x = end - w;
    // x(t + P) between samples, linearly: the 4 kHz sound is smooth enough
    // at 44.1 kHz.
    const int whole = int(p);
    const double f = p - whole;
    const int n = w - whole - 1;
    double left = 0.0, all = 0.0, mean = 0.0;
    for (int j = 0; j < w; ++j) mean += x[j];
    mean /= w;
    float* r = m_leftOver.data();
    for (int j = 0; j < n; ++j) {
        const double later = x[j + whole] + f * (x[j + whole + 1] - x[j + whole]);
        const double d = x[j] - later;
        r[j] = float(d);
        left += d * d;
        all += (x[j] - mean) * (x[j] - mean);
    }
    if (left > kTurnLeftOverMax * all || left < kTurnLeftOverMin * all) return false;
    const double atPeriod = Nsdf(r + n, n, 0.0, int(std::lround(p)));
    double atMultiple = -1.0;
    for (int t = int(std::lround(multiple)) - 2; t <= int(std::lround(multiple)) + 2; ++t)
        if (t < n) atMultiple = std::max(atMultiple, Nsdf(r + n, n, 0.0, t));
    const bool held = m_dLastPeriod > 0.0 && std::abs(Cents(m_dLastPeriod / multiple)) < 50.0;
    return atMultiple > (held ? kTurnRepeatHeld : kTurnRepeat) &&
           atMultiple - atPeriod > (held ? kTurnGapHeld : kTurnGap);
}

void CPitchTracker::ChooseOctave(const float* end, Estimate* e) {
    const double p = e->period;
    OctaveLook& look = e->octave;
    look = OctaveLook();
    int w =
        std::min(int(m_nKeep) - 1, std::max(m_nOctaveWindow, int(std::ceil(kOctavePeriods * p))));
    // A young note: what was heard since it began, and a little before.
    const int since = m_nVoicedSince > 0
                          ? int(std::min<uint64_t>(m_nTotal - m_nVoicedSince, uint64_t(m_nKeep)))
                          : 0;
    w = std::min(w, std::max(int(std::ceil(2.0 * p)) + 2,
                             since + Samples(kYoungExtraSeconds, m_dSampleRate)));
    const float* x = end - w;
    double mean = 0.0;
    for (int j = 0; j < w; ++j) mean += x[j];
    mean /= w;
    float* y = m_octave.data();
    for (int j = 0; j < w; ++j) y[j] = float(x[j] - mean);
    const float* yEnd = y + w;

    std::array<double, kMultiples> n{};
    double best = -1.0;
    int count = 0;
    for (int k = 1; k <= kMultiples; ++k) {
        const double lag = k * p;
        if (lag + 2 > m_nMaxLag || lag + 2 >= w) break;
        n[size_t(k - 1)] = RepeatNear(yEnd, w, lag);
        best = std::max(best, n[size_t(k - 1)]);
        count = k;
    }
    if (count == 0) return;
    // Only a stretch that one of the multiples explains says anything; else
    // what was remembered stands.
    const bool steady = best >= kOctaveSteady;
    for (int k = 1; k <= count; ++k) {
        const double lag = k * p;
        const double now = std::log(std::clamp(1.0 - n[size_t(k - 1)], 1e-4, 1.0));
        const Candidate* known = nullptr;
        for (const Candidate& c : m_candidates)
            if (c.period > 0.0 && std::abs(Cents(c.period / lag)) < kSameCents) known = &c;
        double a = now;
        if (known) {
            const double weight = known->seen < kSettleFrames ? 1.0 : 1.0 - m_dSmoothing;
            a = steady ? (1.0 - weight) * known->aperiodic + weight * now : known->aperiodic;
        } else if (!steady) {
            break;
        }
        look.period[size_t(k - 1)] = lag;
        look.aperiodic[size_t(k - 1)] = a;
        look.count = k;
    }
    if (look.count == 0) return;

    int multiple = 1;
    const double a1 = look.aperiodic[0];
    for (int k = 2; k <= look.count; ++k) {
        const double ak = look.aperiodic[size_t(k - 1)];
        if (ak < a1 + std::log(kOctaveShare) && std::exp(a1) - std::exp(ak) > kOctaveGap &&
            ak < look.aperiodic[size_t(multiple - 1)])
            multiple = k;
    }
    if (multiple == 1 && std::exp(a1) < kCleanLeftOver && e->clarity >= kCleanClear) {
        for (int k = 2; k <= std::min(3, look.count) && multiple == 1; ++k) {
            const bool held =
                m_dLastPeriod > 0.0 && std::abs(Cents(m_dLastPeriod / (k * p))) < 50.0;
            if (look.aperiodic[size_t(k - 1)] - a1 < std::log(held ? kTurnRatioHeld : kTurnRatio) &&
                LeftOverTurns(end, p, k))
                multiple = k;
        }
    }
    if (multiple > 1) {
        Estimate again;
        const double lag = multiple * p;
        if (Refine(int(std::lround(lag)), end, NoteWindow(lag), &again) &&
            std::abs(Cents(again.period / lag)) < 50.0) {
            again.octave = look;
            *e = again;
        }
    }
}

void CPitchTracker::Remember(const OctaveLook& look) {
    // What this frame heard at each multiple of its period; what it did not
    // hear ages, and after 50 ms is forgotten.
    for (Candidate& c : m_candidates) ++c.age;
    for (int k = 0; k < look.count; ++k) {
        const double lag = look.period[size_t(k)];
        Candidate* slot = nullptr;
        for (Candidate& c : m_candidates)
            if (c.period > 0.0 && std::abs(Cents(c.period / lag)) < kSameCents) slot = &c;
        if (!slot)
            for (Candidate& c : m_candidates)
                if (c.period <= 0.0 || c.age > kCandidateAge) slot = &c;
        if (!slot) continue;
        if (slot->period <= 0.0 || std::abs(Cents(slot->period / lag)) >= kSameCents)
            slot->seen = 0;
        slot->period = lag;
        slot->aperiodic = look.aperiodic[size_t(k)];
        slot->age = 0;
        ++slot->seen;
    }
    for (Candidate& c : m_candidates)
        if (c.age > kCandidateAge) c = Candidate();
}

double CPitchTracker::Later(const Estimate& a, const Estimate& b) const {
    return ((a.centre - a.window) - (b.centre - b.window)) / m_dSampleRate;
}

bool CPitchTracker::Follow(int lag, const float* end, Estimate* e) {
    Estimate steady;
    if (!Refine(lag, end, NoteWindow(lag), &steady)) return false;
    ChooseOctave(end, &steady);
    // A shorter window hears a change of note sooner; where the two disagree
    // by more than noise could make them, the note is changing and the
    // shorter one is right. (The shorter window's sound lies a little later:
    // what the pitch's recent slope explains of the difference, a vibrato
    // say, is no change of note.) Either one clear enough will do.
    Estimate quick;
    const int quickWindow = WindowFor(steady.period, kQuickPeriods, m_nQuickWindow);
    *e = steady;
    if (steady.window > quickWindow &&
        Refine(int(std::lround(steady.period)), end, quickWindow, &quick, true)) {
        const double d =
            std::abs(Cents(steady.period / quick.period) - m_dSlope * Later(quick, steady));
        const double limit = m_bRough
                                 ? std::max(kRoughChangeCents, kRoughChangeShare * m_dDisagreement)
                                 : kChangeCents;
        e->disagreement = d;
        e->quickClarity = quick.clarity;
        if (d > limit) {
            *e = quick;
            e->clarity = std::max(quick.clarity, steady.clarity);
            e->octave = steady.octave;
            e->changed = true;
            e->disagreement = d;
            e->quickClarity = quick.clarity;
        }
    }
    return true;
}

void CPitchTracker::Analyse(std::vector<PitchFrame>& frames) {
    const float* end = End();
    for (Band& b : m_bands) SearchBand(b, end);

    // Key maxima: the highest point of each stretch where n is positive,
    // after the first zero crossing (the lobe around lag 0 says nothing).
    m_peaks.clear();
    int t = 1;
    const int top = m_nMaxLag;
    while (t <= top && m_nsdf[size_t(t)] > 0.0) ++t;
    while (t <= top && m_peaks.size() < kMaxPeaks) {
        while (t <= top && m_nsdf[size_t(t)] <= 0.0) ++t;
        if (t > top) break;
        int best = t;
        while (t <= top && m_nsdf[size_t(t)] > 0.0) {
            if (m_nsdf[size_t(t)] > m_nsdf[size_t(best)]) best = t;
            ++t;
        }
        // A stretch cut off at the longest lag counts only with a true peak.
        if (best >= m_nMinLag && best < top) m_peaks.push_back({best, m_nsdf[size_t(best)]});
    }

    Raw raw;
    Estimate chosen;
    chosen.window = m_nQuickWindow;
    chosen.centre = 0.5 * m_nQuickWindow;
    double highest = 0.0;
    for (const Peak& p : m_peaks) highest = std::max(highest, p.value);
    // The first peak near the highest is the period. During a change of
    // note the search's long windows still hear the old one, and that peak
    // may refine poorly in the shorter windows that end now: then the next
    // strong peaks get their turn, shortest first, and last the period of
    // the frame before; the first that is clear enough is taken (not the
    // clearest: a lag at which both the old and the new note repeat is
    // clearest of all while both are heard).
    int firstLag = 0;
    int tried = 0;
    auto consider = [&](int lag, double clear) {
        Estimate e;
        if (!Follow(lag, end, &e)) return false;
        // A leap down of an octave or more from the frame before is what a
        // change of note looks like half-way (the long windows still hear a
        // multiple of the old period); a real one is clear.
        if (m_dLastPeriod > 0.0 && e.period > kLeapShare * m_dLastPeriod)
            clear = std::max(clear, kOctaveJumpClear);
        if (raw.frequency == 0.0 || e.clarity >= clear) {
            chosen = e;
            raw.frequency = m_dSampleRate / e.period;
            raw.confidence = std::max(0.0, e.clarity);
        }
        return e.clarity >= clear;
    };
    bool found = false;
    for (const Peak& p : m_peaks) {
        const bool first = firstLag == 0;
        if (p.value < (first ? kPeakShare : kOtherPeakShare) * highest) continue;
        if (!first && (tried >= kMaxOtherPeaks || p.lag > kOtherPeakReach * firstLag)) break;
        if (first)
            firstLag = p.lag;
        else
            ++tried;
        if ((found = consider(p.lag, first ? kVoicedOn : kOtherPeakClear))) break;
    }
    if (!found && m_dLastPeriod > 0.0)
        found = consider(int(std::lround(m_dLastPeriod)), kOtherPeakClear);
    const int window = chosen.window;
    const double centre = chosen.centre;

    double energy = 0.0;
    const float* x = end - window;
    for (int j = 0; j < window; ++j) energy += double(x[j]) * x[j];
    const bool loud = std::sqrt(energy / window) >= kSilence;
    // A note in progress goes on through a weaker frame, if the frame stays
    // near it; a new note needs a clear frame.
    const bool goingOn =
        m_bVoiced && raw.frequency > 0.0 &&
        std::abs(Cents(m_dSampleRate / m_dLastPeriod / raw.frequency)) < kGoingOnCents;
    m_bVoiced = loud && raw.frequency > 0.0 && (found || (goingOn && raw.confidence >= kVoicedOff));
    const double time = (double(m_nTotal) - m_dDelay - window + centre) / m_dSampleRate;
    // The slope of a note in progress, cents a second, from frame to frame.
    if (m_bVoiced && goingOn && time > m_dLastTime)
        m_dSlope = Cents(raw.frequency * m_dLastPeriod / m_dSampleRate) / (time - m_dLastTime);
    else
        m_dSlope = 0.0;
    m_dLastTime = time;
    m_dLastPeriod = m_bVoiced ? chosen.period : 0.0;
    if (m_bVoiced)
        FollowNote(chosen);
    else
        EndNote();
    raw.voiced = m_bVoiced;
    raw.time = time;
    Emit(raw, frames);
}

void CPitchTracker::FollowNote(const Estimate& chosen) {
    Remember(chosen.octave);
    if (m_nVoicedSince == 0) m_nVoicedSince = m_nTotal;
    // Where the note began: at its first frame, the start of that frame's
    // window; at a change of note, now (the quick window that heard the
    // change still holds some of the old note).
    if (m_nNoteStart == 0)
        m_nNoteStart = m_nTotal > uint64_t(chosen.window) ? m_nTotal - uint64_t(chosen.window) : 1;
    else if (chosen.changed)
        m_nNoteStart = m_nTotal;
    // How much the two windows disagree while the note is held; and how
    // rough the voice is, from the short window's correlation, over frames
    // where the two agree (not over a change of note).
    if (chosen.changed) {
        m_dDisagreement = kDisagreementStart;
        m_nRoughFrames = 0;
    } else if (chosen.disagreement >= 0.0) {
        const double k = m_dDisagreementSmoothing;
        m_dDisagreement =
            k * m_dDisagreement + (1.0 - k) * std::min(chosen.disagreement, 2.0 * m_dDisagreement);
    }
    if (chosen.quickClarity >= 0.0 && !chosen.changed &&
        chosen.disagreement < std::max(kRoughChangeCents, 2.0 * m_dDisagreement)) {
        const double now = 1.0 - chosen.quickClarity;
        m_dRoughness = m_nRoughFrames == 0
                           ? now
                           : (1.0 - kRoughSmoothing) * m_dRoughness + kRoughSmoothing * now;
        ++m_nRoughFrames;
    }
    m_bRough = m_nRoughFrames >= kRoughFrames && m_dRoughness > kRoughLeftOver;
}

void CPitchTracker::Emit(const Raw& raw, std::vector<PitchFrame>& frames) {
    constexpr int span = kMedianSpan;
    m_nVoicedRun = raw.voiced ? m_nVoicedRun + 1 : 0;
    if (m_nRecent < span) {
        m_recent[size_t(m_nRecent++)] = raw;
        if (m_nRecent < span) return;
    } else {
        std::move(m_recent.begin() + 1, m_recent.begin() + span, m_recent.begin());
        m_recent[size_t(span - 1)] = raw;
    }
    const Raw& mid = m_recent[size_t(span / 2)];
    PitchFrame f;
    // Frames keep their order in time: where the window changes between two
    // frames, the later one's sound could lie a little before the earlier.
    f.time = std::max(mid.time, m_dEmittedTime);
    m_dEmittedTime = f.time;
    f.confidence = mid.confidence;
    f.voiced = mid.voiced;
    // After a break, a note begins only once it has been heard for 15 ms: a
    // breath's noise resembles a pitch now and then, for a few frames. (A
    // legato step that goes unvoiced for a frame or two goes on at once.)
    const bool afterBreak = f.time - m_dLastVoicedTime > kBreakSeconds;
    if (f.voiced && !m_bEmittedVoiced && afterBreak && m_nVoicedRun < kStartFrames)
        f.voiced = false;
    if (f.voiced) {
        std::array<double, span> v{};
        int n = 0;
        for (int i = 0; i < span; ++i)
            if (m_recent[size_t(i)].voiced) v[size_t(n++)] = m_recent[size_t(i)].frequency;
        if (n < kMinVoicedInSpan) {
            // A blip of a frame or two between unvoiced ones is no note.
            f.voiced = false;
        } else {
            for (int i = 1; i < n; ++i)  // a handful of values: insertion sort
                for (int j = i; j > 0 && v[size_t(j - 1)] > v[size_t(j)]; --j)
                    std::swap(v[size_t(j - 1)], v[size_t(j)]);
            // The middle frame stands unless it sticks out of its neighbours:
            // the top of a vibrato is a real extreme, an octave slip is not.
            const double median = v[size_t(n / 2)];
            f.frequency =
                std::abs(Cents(mid.frequency / median)) > kOutlierCents ? median : mid.frequency;
        }
    }
    m_bEmittedVoiced = f.voiced;
    if (f.voiced) m_dLastVoicedTime = f.time;
    frames.push_back(f);
}
