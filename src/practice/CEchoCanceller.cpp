/*
 * Removes the echo of a far signal from a near signal with the Speex echo canceller, one
 * fixed-size frame at a time. Process takes any count of samples, fills frame-sized 16-bit buffers
 * and runs a frame whenever one is full, so cleaned output lags input by one frame. The far signal
 * first passes through a ring that delays it by the hold set in SetDelayMs.
 */
#include "practice/CEchoCanceller.h"

#include <speex/speex_echo.h>

#include <algorithm>
#include <cmath>

namespace {

int16_t ToInt16(float x) {
    return int16_t(std::lround(std::clamp(double(x), -1.0, 1.0) * 32767.0));
}

// The frame: the largest power of two within 12.5 ms, as the canceller's
// transforms like it (512 at 44.1 and 48 kHz, 1024 at 96 kHz).
size_t FrameFor(double sampleRate) {
    size_t frame = 64;
    while (double(frame * 2) <= 0.0125 * sampleRate) frame *= 2;
    return frame;
}

}  // namespace

CEchoCanceller::CEchoCanceller(double sampleRate, double tailMs, double maxDelayMs)
    : m_dSampleRate(sampleRate), m_nFrame(FrameFor(sampleRate)) {
    const int tail = int(std::lround(tailMs / 1000.0 * sampleRate));
    // The echo tail is never shorter than one frame.
    m_pEcho = speex_echo_state_init(int(m_nFrame), std::max(tail, int(m_nFrame)));
    int rate = int(std::lround(sampleRate));
    speex_echo_ctl(m_pEcho, SPEEX_ECHO_SET_SAMPLING_RATE, &rate);

    // One slot more than the largest delay, so a hold of the full maximum still reads a distinct
    // older sample.
    m_far.assign(size_t(std::lround(maxDelayMs / 1000.0 * sampleRate)) + 1, 0.0f);
    m_near16.assign(m_nFrame, 0);
    m_far16.assign(m_nFrame, 0);
    m_out16.assign(m_nFrame, 0);
}

CEchoCanceller::~CEchoCanceller() { speex_echo_state_destroy(m_pEcho); }

void CEchoCanceller::SetDelayMs(double ms) {
    const double hold = std::round((ms - kMarginMs) / 1000.0 * m_dSampleRate);
    // A non-finite delay gives no hold; otherwise the hold is clamped to the ring, and a delay at
    // or below the margin also gives zero.
    m_nHold = std::isfinite(hold) ? size_t(std::clamp(hold, 0.0, double(m_far.size() - 1))) : 0;
}

void CEchoCanceller::Process(const float* near, const float* far, float* out, size_t count) {
    const size_t ring = m_far.size();
    for (size_t i = 0; i < count; ++i) {
        // Read before the slot is refilled: this is the sample cleaned at the same position in the
        // previous frame, zero throughout the first frame.
        const float cleaned = float(m_out16[m_nFill]) / 32767.0f;
        m_near16[m_nFill] = ToInt16(near[i]);
        m_far[m_nFarAt] = far[i];
        m_far16[m_nFill] = ToInt16(m_far[(m_nFarAt + ring - m_nHold) % ring]);
        m_nFarAt = (m_nFarAt + 1) % ring;
        out[i] = cleaned;  // after near[i] is read: out may be near
        if (++m_nFill == m_nFrame) {
            RunFrame();
            m_nFill = 0;
        }
    }
}

void CEchoCanceller::RunFrame() {
    speex_echo_cancellation(m_pEcho, m_near16.data(), m_far16.data(), m_out16.data());
}

void CEchoCanceller::Reset() {
    speex_echo_state_reset(m_pEcho);
    std::fill(m_far.begin(), m_far.end(), 0.0f);
    std::fill(m_out16.begin(), m_out16.end(), int16_t(0));
    m_nFarAt = 0;
    m_nFill = 0;
}
