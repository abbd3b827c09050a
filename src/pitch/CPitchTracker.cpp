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
// The refinement: 2.5 periods, 16..25 ms (at least 2 periods).
constexpr double kSteadyPeriods = 2.5;
constexpr double kSteadyMinSeconds = 0.016;
constexpr double kSteadyMaxSeconds = 0.025;
constexpr double kSteadyMaxMinPeriods = 2.0;
// The change-of-note refinement: 1.75 periods, at least 12 ms (also the
// shortest search window), and where it wins.
constexpr double kQuickPeriods = 1.75;
constexpr double kQuickMinSeconds = 0.012;
constexpr double kChangeCents = 6.0;
// The octave check's window: at least 25 ms, since what it looks at is
// mostly noise, and a short stretch of noise can look periodic by chance.
constexpr double kOctaveMinSeconds = 0.025;
// The left-over must repeat after the multiple at least this well, and this
// much better than after the period (noise alone gives about 0 and -0.5,
// odd harmonics 1 and -1). Once the longer period is taken, it is kept on
// weaker evidence, so the choice does not flicker from frame to frame.
constexpr double kOctaveRepeat = 0.5;
constexpr double kOctaveGap = 0.8;
constexpr double kOctaveRepeatHeld = 0.2;
constexpr double kOctaveGapHeld = 0.6;
// The octave check's whole window must repeat after the period at least this
// well.
constexpr double kOctaveSteady = 0.9;
// ... and leave at most this share of its energy over (MPM takes half the
// period only where the odd harmonics hold under 5 % of the energy; the
// difference then holds twice that).
constexpr double kOctaveLeftOver = 0.25;
// ... but at least this share: a clean tone (the built-in synthesizer) leaves
// only rounding, which has no pitch to speak of.
constexpr double kOctaveLeftOverMin = 0.001;
// A frame an octave or a twelfth below the frame before must be this clear.
constexpr double kOctaveJumpClear = 0.9;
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

}  // namespace

CPitchTracker::CPitchTracker(double sampleRate) : m_dSampleRate(sampleRate) {
    m_nHop = size_t(std::max(1.0, std::floor(sampleRate / kUpdatesPerSecond)));
    m_nMinLag = std::max(2, int(std::floor(sampleRate / kMaxFrequency)));
    m_nMaxLag = int(std::ceil(sampleRate / kMinFrequency));
    m_nQuickWindow = Samples(kQuickMinSeconds, sampleRate);
    m_nSteadyWindow = Samples(kSteadyMinSeconds, sampleRate);
    m_nLongestSteady = Samples(kSteadyMaxSeconds, sampleRate);
    m_nOctaveWindow = Samples(kOctaveMinSeconds, sampleRate);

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
    m_nKeep = std::max({longest, size_t(SteadyWindow(lastLag)), size_t(m_nOctaveWindow),
                        size_t(WindowFor(lastLag, kQuickPeriods, m_nQuickWindow))}) +
              1;
    m_history.assign(m_nKeep * 2 + m_nHop, 0.0f);
    m_residual.assign(m_nKeep, 0.0f);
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

double CPitchTracker::Nsdf(const float* end, int window, double mean, int lag,
                           double* centre) const {
    const float* x = end - window;
    double r = 0.0, m = 0.0, mt = 0.0;
    for (int j = 0; j + lag < window; ++j) {
        const double a = x[j] - mean, b = x[j + lag] - mean;
        r += a * b;
        m += a * a + b * b;
        mt += j * (a * a + b * b);
    }
    if (centre) *centre = m > 1e-12 ? mt / m + 0.5 * lag : 0.5 * window;
    return m > 1e-12 ? 2.0 * r / m : 0.0;
}

int CPitchTracker::WindowFor(double lag, double periods, int minimum) const {
    return std::max(int(std::ceil(periods * (lag + 1))), minimum);
}

int CPitchTracker::SteadyWindow(double lag) const {
    // A low voice's window stays short of 2.5 periods: a vibrato bends the
    // pitch inside a long window (at the top of a +-50 cent vibrato a 31 ms
    // window reads 1.3 cents flat).
    const int w = WindowFor(lag, kSteadyPeriods, m_nSteadyWindow);
    const int cap = std::max(m_nLongestSteady, WindowFor(lag, kSteadyMaxMinPeriods, 0));
    return std::min(w, cap);
}

bool CPitchTracker::Refine(int lag, const float* end, int w, Estimate* e) {
    if (lag < m_nMinLag || lag > m_nMaxLag || w > int(m_nKeep)) return false;
    const float* x = end - w;
    double mean = 0.0;
    for (int j = 0; j < w; ++j) mean += x[j];
    mean /= w;
    // n at lags start - 16 .. start + 16, computed once each as the walk
    // climbs (NaN: not yet).
    constexpr int kReach = 16;
    std::array<double, 2 * kReach + 3> known;
    known.fill(std::nan(""));
    const int start = lag;
    auto at = [&](int t) {
        double& v = known[size_t(t - start + kReach + 1)];
        if (std::isnan(v)) v = Nsdf(end, w, mean, t);
        return v;
    };
    for (;;) {
        if (lag - 1 < m_nMinLag - 1 || lag + 1 > m_nMaxLag + 1 || std::abs(lag - start) > kReach)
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
        Nsdf(end, w, mean, lag, &e->centre);
        e->period = lag + d;
        e->clarity = std::min(1.0, b - 0.25 * (a - c) * d);
        e->window = w;
        return true;
    }
}

void CPitchTracker::CheckOctave(const float* end, Estimate* e) {
    // A voice whose second (or third) harmonic outweighs the others, or that
    // has no fundamental at all, repeats almost exactly after a half (or a
    // third) of its period; only the weaker harmonics in between tell. Take
    // away what repeats after the period found, r(t) = x(t) - x(t + P): what
    // is left of a true period P is noise, but the left-over harmonics of a
    // voice at 2P (3P) repeat after 2P (3P) and turn over after P.
    const double p = e->period;
    for (int k = 2; k <= 3; ++k) {
        const double multiple = k * p;
        if (multiple + 2 > m_nMaxLag) break;
        const int w = std::max(SteadyWindow(multiple), m_nOctaveWindow);
        if (w > int(m_nKeep)) break;
        const float* x = end - w;
        // x(t + P) between samples, linearly: the 4 kHz sound is smooth
        // enough at 44.1 kHz.
        const int whole = int(p);
        const double f = p - whole;
        const int n = w - whole - 1;
        double left = 0.0, all = 0.0, mean = 0.0;
        for (int j = 0; j < w; ++j) mean += x[j];
        mean /= w;
        for (int j = 0; j < n; ++j) {
            const double later = x[j + whole] + f * (x[j + whole + 1] - x[j + whole]);
            const double d = x[j] - later;
            m_residual[size_t(j)] = float(d);
            left += d * d;
            all += (x[j] - mean) * (x[j] - mean);
        }
        // Only over a stretch that holds one note, and only where little (but
        // not next to nothing) is left over: the odd harmonics that MPM
        // passed over are weak, or it would not have passed over them. While
        // the note changes, the left-over is the other note, which repeats
        // where both do.
        if (left > kOctaveLeftOver * all || left < kOctaveLeftOverMin * all) return;
        if (Nsdf(end, w, mean, int(std::lround(p))) < kOctaveSteady) return;
        const float* r = m_residual.data() + n;
        const double atPeriod = Nsdf(r, n, 0.0, int(std::lround(p)));
        double atMultiple = -1.0;
        for (int t = int(std::lround(multiple)) - 2; t <= int(std::lround(multiple)) + 2; ++t)
            if (t < n) atMultiple = std::max(atMultiple, Nsdf(r, n, 0.0, t));
        const bool held = m_dLastPeriod > 0.0 && std::abs(Cents(m_dLastPeriod / multiple)) < 50.0;
        const double repeat = held ? kOctaveRepeatHeld : kOctaveRepeat;
        const double gap = held ? kOctaveGapHeld : kOctaveGap;
        if (atMultiple > repeat && atMultiple - atPeriod > gap) {
            Estimate again;
            if (Refine(int(std::lround(multiple)), end, SteadyWindow(multiple), &again) &&
                std::abs(Cents(again.period / multiple)) < 50.0)
                *e = again;
            return;
        }
    }
}

double CPitchTracker::Later(const Estimate& a, const Estimate& b) const {
    return ((a.centre - a.window) - (b.centre - b.window)) / m_dSampleRate;
}

bool CPitchTracker::Follow(int lag, const float* end, Estimate* e) {
    Estimate steady;
    if (!Refine(lag, end, SteadyWindow(lag), &steady)) return false;
    CheckOctave(end, &steady);
    // A shorter window hears a change of note sooner; where the two disagree
    // by more than noise could make them, the note is changing and the
    // shorter one is right. (The shorter window's sound lies a little later:
    // what the pitch's recent slope explains of the difference, a vibrato
    // say, is no change of note.) Either one clear enough will do.
    Estimate quick;
    const int quickWindow = WindowFor(steady.period, kQuickPeriods, m_nQuickWindow);
    *e = steady;
    if (steady.window > quickWindow &&
        Refine(int(std::lround(steady.period)), end, quickWindow, &quick) &&
        std::abs(Cents(steady.period / quick.period) - m_dSlope * Later(quick, steady)) >
            kChangeCents) {
        *e = quick;
        e->clarity = std::max(quick.clarity, steady.clarity);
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
        // An octave (or a twelfth) straight down from the frame before is
        // what a change of note looks like half-way; a real one is clear.
        for (int k = 2; k <= 3 && m_dLastPeriod > 0.0; ++k)
            if (std::abs(Cents(e.period / (k * m_dLastPeriod))) < 50.0)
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
    raw.voiced = m_bVoiced;
    raw.time = time;
    Emit(raw, frames);
}

void CPitchTracker::Emit(const Raw& raw, std::vector<PitchFrame>& frames) {
    constexpr int span = kMedianSpan;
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
    if (mid.voiced) {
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
    frames.push_back(f);
}
