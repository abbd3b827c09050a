#pragma once
// The format of the wave stream, field for field the platform's PCM format
// record. The stream always runs 44100 Hz, mono, 16 bit; other layouts exist
// only so the sample conversion can be exercised on them.
#include <cstdint>

struct WaveFormat {
    static constexpr uint16_t kPcm = 1;

    WaveFormat() = default;
    // Derives the byte rate and the block alignment, e.g. 44100 Hz, 1 channel,
    // 16 bit: 2 bytes per frame, 88200 bytes per second.
    WaveFormat(uint32_t samplesPerSec, uint16_t channels, uint16_t bitsPerSample);

    // Frames in `ms` milliseconds, counted in integers so that no rounding of a
    // double creeps in: 200 ms -> 8820 frames, 1000 ms -> 44100. The result is
    // rounded down to a multiple of the block alignment (11 ms: 485 -> 484).
    uint32_t FramesForMilliseconds(uint32_t ms) const;

    bool operator==(const WaveFormat&) const = default;

    uint16_t m_nFormatTag = kPcm;
    uint16_t m_nChannels = 1;
    uint32_t m_nSamplesPerSec = 44100;
    uint32_t m_nAvgBytesPerSec = 88200;
    uint16_t m_nBlockAlign = 2;  // bytes per frame
    uint16_t m_nBitsPerSample = 16;
    uint16_t m_nExtraSize = 0;
};
