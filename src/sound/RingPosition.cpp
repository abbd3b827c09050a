#include "sound/RingPosition.h"

void RingPosition::Set(uint32_t frames) {
    const uint32_t b = frames * m_format.m_nBlockAlign;
    m_nBuffer = (b >> 16) & (kWaveBufferCount - 1);
    m_nOffset = b & (kWaveBufferBytes - 1);
    m_nFrames = frames;
}

void RingPosition::Assign(const RingPosition& other) {
    m_nFrames = other.m_nFrames;
    m_nBuffer = other.m_nBuffer;
    m_nOffset = other.m_nOffset;
}

int32_t RingPosition::BytesTo(const RingPosition& other) const {
    if (m_nBuffer == other.m_nBuffer)
        return static_cast<int32_t>(other.m_nOffset) - static_cast<int32_t>(m_nOffset);
    int32_t n = static_cast<int32_t>(kWaveBufferBytes - m_nOffset + other.m_nOffset);
    for (uint32_t b = (m_nBuffer + 1) % kWaveBufferCount; b != other.m_nBuffer;
         b = (b + 1) % kWaveBufferCount)
        n += kWaveBufferBytes;
    return n;
}
