#pragma once
// Takes the program's own sound out of the microphone's, so that a singer
// who sings along through speakers is graded on their voice and not on the
// note the program plays at the same pitch: libspeexdsp's echo canceller, an
// adaptive filter in the frequency domain that learns the way from the
// speaker to the microphone while it runs. Its residual echo suppressor is
// left out: it lowers the bands where the note's partials lie, which are the
// bands where a singer along with the note sings, and it would hand the sound
// out a frame later still.
//
// Fed with the same stretch of time from both ends: `near` what the input
// captured, `far` what the program handed to its output meanwhile. The far
// end is held back by the room's measured delay less 10 ms (a measurement a
// few ms long must not put the echo before its reference), and the filter
// covers 150 ms from there: the speaker, the room's first reflections and
// the tail of a measurement that came out short.
//
// Samples are floats (-1..1) at the meter's rate, handled in frames of about
// 10 ms (512 samples at 44.1 or 48 kHz), so the cleaned sound comes out one
// frame late: LatencyFrames() samples, to be added to the times of what is
// tracked from it. Example at 48 kHz with a delay of 120 ms: the far end is
// held back 5280 samples, the output lags the input by 512 (10.7 ms).
//
// Real time: the constructor allocates everything; Process, SetDelayMs and
// Reset never allocate, lock or wait, so they may run on the meter's tracker
// thread. One thread at a time.
#include <cstddef>
#include <cstdint>
#include <vector>

struct SpeexEchoState_;

class CEchoCanceller {
public:
    static constexpr double kTailMs = 150.0;
    static constexpr double kMaxDelayMs = 1000.0;
    static constexpr double kMarginMs = 10.0;

    explicit CEchoCanceller(double sampleRate, double tailMs = kTailMs,
                            double maxDelayMs = kMaxDelayMs);
    ~CEchoCanceller();
    CEchoCanceller(const CEchoCanceller&) = delete;
    CEchoCanceller& operator=(const CEchoCanceller&) = delete;

    // The measured delay from the output to the input, ms (0..maxDelayMs).
    void SetDelayMs(double ms);
    // `count` samples of each end (any count) give `count` cleaned samples,
    // LatencyFrames() late. `out` may be `near`.
    void Process(const float* near, const float* far, float* out, size_t count);
    // Forgets the room it learnt and the sound it holds.
    void Reset();

    size_t LatencyFrames() const { return m_nFrame; }
    double SampleRate() const { return m_dSampleRate; }

private:
    void RunFrame();

    double m_dSampleRate;
    size_t m_nFrame;
    SpeexEchoState_* m_pEcho = nullptr;

    // The far end's delay line, m_far.size() samples, written at m_nFarAt.
    std::vector<float> m_far;
    size_t m_nFarAt = 0;
    size_t m_nHold = 0;  // samples the far end is held back

    // The frame being filled and the frame being handed out.
    std::vector<int16_t> m_near16, m_far16, m_out16;
    size_t m_nFill = 0;
};
