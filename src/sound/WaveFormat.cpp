#include "sound/WaveFormat.h"

WaveFormat::WaveFormat(uint32_t samplesPerSec, uint16_t channels, uint16_t bitsPerSample)
    : m_nChannels(channels),
      m_nSamplesPerSec(samplesPerSec),
      m_nBlockAlign(static_cast<uint16_t>(channels * bitsPerSample / 8)),
      m_nBitsPerSample(bitsPerSample) {
    m_nAvgBytesPerSec = m_nSamplesPerSec * m_nBlockAlign;
}

uint32_t WaveFormat::FramesForMilliseconds(uint32_t ms) const {
    // Whole seconds and the remainder apart, so that ms * rate cannot overflow
    // 32 bits for any lead a user could ask for (1999 ms: 1 s + 999 * 44100).
    const uint32_t rate = m_nSamplesPerSec;
    const uint32_t n = (ms / 1000) * rate + ((ms % 1000) * rate) / 1000;
    const uint32_t align = m_nBlockAlign ? m_nBlockAlign : 1;
    return align * (n / align);
}
