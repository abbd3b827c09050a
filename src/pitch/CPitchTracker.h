#pragma once
// The pitch tracker: a function of sample blocks that hands out 400 frames a
// second, each saying whether a voice sings and at which frequency, from
// 60 Hz (a bass's low B) to 1500 Hz (a soprano's whistle notes).
//
// Method: the McLeod pitch method. For a stretch x of W samples,
//   r(t) = sum x[j] x[j+t],  m(t) = sum (x[j]^2 + x[j+t]^2),  j = 0 .. W-1-t
//   n(t) = 2 r(t) / m(t)      (1 where the sound repeats exactly after t)
// and the period is the first peak of n that comes within 90 % of the highest
// peak: the shortest period that explains the sound.
//
// Per frame, on the sound low-passed at 4 kHz (a symmetric FIR: every
// frequency is delayed alike, and the delay is taken out of the times):
//  1. Search: n over every lag from 0.67 ms to 16.7 ms through KissFFT. Each
//     half octave of lags has a window of its own, 2.5 of its longest periods
//     long (never under 12 ms), so a high note is found in a short window and
//     heard at once; long lags are searched on every 2nd to 4th sample, which
//     the low-pass allows. At 44.1 kHz: lags 520..735 in 1838 samples,
//     368..519 in 1300, ... 1..129 in 529.
//  2. Refinement: n at the peak and its neighbours, in double precision over a
//     window that ends with the newest sample: 2.5 periods, at least 16 ms and
//     at most 25 ms (but 2 periods), placed between the lags by a parabola.
//     The frame's time is where the correlated energy of that window lies
//     (the window's centre for an even sound), so a swelling note does not
//     shift the pitch in time.
//  3. Octaves: a voice whose second harmonic outweighs the rest (or that has
//     no fundamental) repeats almost exactly after half its period, and MPM
//     may take P = T/2 (or T/3, T/4). At P and at 2P, 3P, 4P the tracker
//     measures what the sound leaves over after that lag (1 - n, over 40 ms
//     or 6 P) and remembers it per period, a running mean of its logarithm
//     over 50 ms: a note's evidence adds up frame by frame, also while MPM
//     takes T/2 in one frame and T in the next. k P wins where it leaves
//     under 0.6 of what P leaves (and 0.003 less): a true period leaves about
//     as much at its multiples (noise) or more (jitter and vibrato grow with
//     the lag), a half period leaves the odd harmonics besides. One frame's
//     left-over can look periodic by chance when it is breath through the
//     vowel's formants (narrow-band noise); frame after frame it does not.
//     A clean voice whose odd harmonics are too weak to outweigh a vibrato's
//     drift is told by the shape of what P leaves: it repeats after k P and
//     turns over after P.
//  4. Change of note: a second refinement in a shorter window (1.75 periods,
//     at least 12 ms) wins where the two differ by more than 6 cents beyond
//     what the pitch's recent slope explains (a vibrato is no change of note).
//     While a note changes, the search's long windows still hear the old one;
//     where its peak refines poorly, the next peaks (up to an octave lower)
//     and the period of the frame before get their turn. A rough voice
//     (jitter, breath: the short window's correlation averages under 0.9965)
//     is refined over 4 periods and 40 ms, weighted to the middle and never
//     reaching back before the note began, and changes note only where the
//     two windows differ by 4 times their recent disagreement (at least 10
//     cents): a jitter of 1 % is 17 cents from one cycle to the next.
//  5. Voicing: voiced when the peak reaches 0.75 (0.9 for a leap down of an
//     octave or more) and the sound is above -60 dBFS; a note in progress
//     goes on down to 0.5 while it stays within a semitone (hysteresis: a
//     breath or a consonant does not chop a note up). After 50 ms without a
//     reading, a note begins only after 6 voiced frames (15 ms) in a row.
//  6. A median guard over three frames: a frame more than 20 cents from the
//     median of it and its neighbours is replaced by the median (an octave
//     slip never shows; the top of a vibrato is left alone), and a single
//     voiced frame between unvoiced ones is dropped. Frames therefore come out
//     one update (2.5 ms) after their analysis.
//
// Cost: about 3 % of one core at 44.1 kHz (bench/bench_pitch). Process never
// allocates once the tracker is built, provided `frames` has room for the
// frames it adds.
#include <kiss_fftr.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pitch/PitchFrame.h"

class CPitchTracker {
public:
    static constexpr int kUpdatesPerSecond = 400;
    static constexpr double kMinFrequency = 60.0;
    static constexpr double kMaxFrequency = 1500.0;

    // `sampleRate` in Hz: 44100 and 48000 are what the capture gives; any
    // rate from 16 kHz to 192 kHz works.
    explicit CPitchTracker(double sampleRate);
    ~CPitchTracker();
    CPitchTracker(const CPitchTracker&) = delete;
    CPitchTracker& operator=(const CPitchTracker&) = delete;

    // Feeds `count` samples (any block size) and appends one frame to
    // `frames` for every update completed by them.
    void Process(const float* samples, size_t count, std::vector<PitchFrame>& frames);
    // Forgets everything heard; the next sample is time 0 again.
    void Reset();

    double SampleRate() const { return m_dSampleRate; }
    // Samples between updates: 110 at 44.1 kHz, 120 at 48 kHz.
    size_t HopFrames() const { return m_nHop; }

private:
    static constexpr int kMultiples = 4;      // the octave choice looks at P .. 4 P
    static constexpr int kCandidateAge = 20;  // frames: 50 ms
    struct Band {
        int lo = 0, hi = 0;  // the lags this band answers for
        int decim = 1;       // searched on every decim-th sample
        int points = 0;      // samples in the window at that rate
        int lags = 0;        // the longest lag at that rate
        int nfft = 0;
        kiss_fftr_cfg forward = nullptr;
        kiss_fftr_cfg inverse = nullptr;
        std::vector<float> time;
        std::vector<kiss_fft_cpx> spectrum;
        std::vector<double> nsdf;  // n at this band's rate, lags 0..lags
    };
    // One frame's look at the multiples 1..count of its period: what each
    // leaves over (log of 1 - n), with what the frames before heard there.
    struct OctaveLook {
        std::array<double, kMultiples> period{};  // samples
        std::array<double, kMultiples> aperiodic{};
        int count = 0;
    };
    // A period the octave choice remembers.
    struct Candidate {
        double period = 0.0;     // samples
        double aperiodic = 0.0;  // running mean of log(1 - n)
        int age = 0;             // frames since it was last heard
        int seen = 0;            // frames that heard it
    };
    struct Estimate {
        double period = 0.0;   // samples
        double clarity = 0.0;  // n at the peak
        int window = 0;        // samples
        double centre = 0.0;   // of the correlated energy, samples into the window
        OctaveLook octave;
        bool changed = false;        // a change of note: the shorter window won
        double disagreement = -1.0;  // cents between the two windows beyond the slope
        double quickClarity = -1.0;  // n of the shorter window
    };
    struct Raw {
        double time = 0.0;
        double frequency = 0.0;
        double confidence = 0.0;
        bool voiced = false;
    };
    struct Peak {
        int lag = 0;
        double value = 0.0;
    };

    void Analyse(std::vector<PitchFrame>& frames);
    void SearchBand(Band& band, const float* end);
    // The peak of n near `lag` in the last `window` samples before `end`;
    // `quick`: the change-of-note window (never weighted).
    bool Refine(int lag, const float* end, int window, Estimate* e, bool quick = false);
    int WindowFor(double lag, double periods, int minimum) const;
    int SteadyWindow(double lag) const;
    // The steady window, for a rough voice no longer than the note so far.
    int NoteWindow(double lag) const;
    // The estimate for the peak near `lag`: refined, its octave chosen, and
    // from the shorter window where the note is changing.
    bool Follow(int lag, const float* end, Estimate* e);
    // Seconds by which the sound `a` describes lies after that of `b` (both
    // windows ending with the newest sample).
    double Later(const Estimate& a, const Estimate& b) const;
    // Replaces `e` by 2, 3 or 4 times its period where that is the voice's.
    void ChooseOctave(const float* end, Estimate* e);
    // n at the peak near `lag` over every second pair of the w samples
    // before `end` (mean taken off).
    double RepeatNear(const float* end, int w, double lag) const;
    // True when what is left after the period p turns over after p and
    // repeats after k p.
    bool LeftOverTurns(const float* end, double p, int k);
    // After a voiced frame: what the octave choice heard, where the note
    // began, how rough the voice is.
    void Remember(const OctaveLook& look);
    void FollowNote(const Estimate& chosen);
    void EndNote();
    // n(lag) over the last `window` samples before `end`, `mean` taken off
    // each, each pair weighted by `weights[j]` where given; `centre` (if
    // given) receives where the energy of the correlated pairs lies, in
    // samples from the window's start.
    double Nsdf(const float* end, int window, double mean, int lag, double* centre = nullptr,
                const double* weights = nullptr) const;
    const float* End() const { return m_history.data() + m_nFilled; }
    void Emit(const Raw& raw, std::vector<PitchFrame>& frames);

    double m_dSampleRate;
    size_t m_nHop;
    int m_nMinLag, m_nMaxLag;
    int m_nQuickWindow;    // the shortest window of all: search and change of note
    int m_nSteadyWindow;   // the refinement's shortest
    int m_nLongestSteady;  // the refinement's longest (unless 2 periods are longer)
    int m_nRoughWindow;    // a rough voice's refinement
    int m_nOctaveWindow;   // the octave choice's shortest
    size_t m_nKeep;        // samples the longest analysis needs

    std::vector<Band> m_bands;
    std::vector<double> m_nsdf;     // the search's n(t), lags 0..m_nMaxLag + 1
    std::vector<double> m_energy;   // m(t) of the band being searched
    std::vector<Peak> m_peaks;      // key maxima of the current frame (capacity fixed)
    std::vector<float> m_octave;    // the octave choice's window, its mean taken off
    std::vector<float> m_leftOver;  // what one period leaves of a clean voice
    std::vector<double> m_taper;    // pair weights of a rough voice's refinement

    // The low-pass in front of everything: a symmetric FIR, its taps and
    // its delay line (twice over, so that the line is always contiguous).
    std::vector<double> m_fir;
    std::vector<float> m_firLine;
    size_t m_nFirAt = 0;
    double m_dDelay = 0.0;  // samples

    // Filtered samples; the newest at m_nFilled - 1. When full, the last
    // m_nKeep move to the front.
    std::vector<float> m_history;
    size_t m_nFilled = 0;
    size_t m_nSinceHop = 0;
    uint64_t m_nTotal = 0;

    bool m_bVoiced = false;
    double m_dLastPeriod = 0.0;      // samples, of the last voiced frame; 0 after a silence
    double m_dLastTime = 0.0;        // s, of the last frame analysed
    double m_dEmittedTime = -1e300;  // s, of the last frame handed out
    double m_dSlope = 0.0;           // cents a second, of the note in progress
    static constexpr int kMedianSpan = 3;
    std::array<Raw, kMedianSpan> m_recent{};  // the last raw frames, oldest first
    int m_nRecent = 0;
    int m_nVoicedRun = 0;               // raw voiced frames in a row, the newest included
    bool m_bEmittedVoiced = false;      // the last frame handed out was voiced
    double m_dLastVoicedTime = -1e300;  // s, of the last voiced frame handed out

    // The note in progress.
    std::array<Candidate, 8> m_candidates{};  // the octave choice's memory
    double m_dSmoothing = 0.0;                // of the memory, per frame
    uint64_t m_nVoicedSince = 0;              // sample count at its first voiced frame; 0: none
    uint64_t m_nNoteStart = 0;                // sample count where it began; 0: none
    bool m_bRough = false;                    // jitter or breath: the long windows
    double m_dRoughness = 0.0;                // running mean of 1 - n of the short window
    int m_nRoughFrames = 0;
    double m_dDisagreement = 0.0;  // cents, running mean between the two windows
    double m_dDisagreementSmoothing = 0.0;
};
