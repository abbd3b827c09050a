#pragma once
// A place in the ring of wave buffers: the absolute frame count since the
// stream began and, derived from it, which of the four buffers and which byte
// in it. Ring: 4 x 65536 bytes = 262144 bytes = 131072 frames, about 2.97 s.
#include <cstdint>

#include "sound/WaveFormat.h"

constexpr uint32_t kWaveBufferCount = 4;
constexpr uint32_t kWaveBufferBytes = 65536;

class RingPosition {
public:
    explicit RingPosition(const WaveFormat& format) : m_format(format) {}

    // Frame f sits at byte f * blockAlign of the endless stream. That product
    // is taken modulo 2^32 on purpose: 2^32 is a multiple of the ring's
    // 2^18 bytes, so the buffer and offset stay right after the wrap.
    // Example: frame 40000 (mono 16 bit) = byte 80000 -> buffer 1, offset 14464.
    void Set(uint32_t frames);
    void Assign(const RingPosition& other);
    // Signed forward distance in bytes from here to `other`, judged by buffer
    // and offset alone: negative or zero when `other` lies behind in the same
    // buffer; in another buffer it counts forward around the ring.
    int32_t BytesTo(const RingPosition& other) const;

    uint32_t Frames() const { return m_nFrames; }
    uint32_t Buffer() const { return m_nBuffer; }
    uint32_t Offset() const { return m_nOffset; }
    const WaveFormat& Format() const { return m_format; }

private:
    const WaveFormat& m_format;
    uint32_t m_nFrames = 0;
    uint32_t m_nBuffer = 0;  // 0..3
    uint32_t m_nOffset = 0;  // 0..65535
};
