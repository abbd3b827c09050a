#pragma once
// The memory of the wave ring: four headers and four data blocks of exactly
// 65536 bytes, header i describing block i, all zero-filled and obtained once
// when the stream is built. `ok` is true only if every piece was obtained;
// otherwise the user has been told (a message box) and priming will fail.
#include <array>
#include <cstdint>
#include <memory>

#include "sound/RingPosition.h"
#include "sound/WaveOutDevice.h"

class WaveBufferPool {
public:
    WaveBufferPool();
    WaveBufferPool(const WaveBufferPool&) = delete;
    WaveBufferPool& operator=(const WaveBufferPool&) = delete;

    WaveHeader* Header(uint32_t i) const { return m_headers[i].get(); }
    uint8_t* Block(uint32_t i) const { return m_blocks[i].get(); }
    // The index of `header` among the four, or -1 for a header not of this pool.
    int IndexOf(const WaveHeader* header) const;

    // Copies `count` bytes into the ring from `at` on: first up to the end of
    // at's block, then from the start of each following block (3 wraps to 0).
    // Example: at buffer 3, offset 65436, 1764 bytes -> 100 bytes at the end
    // of block 3, 1664 bytes at the start of block 0.
    void CopyIntoRing(const RingPosition& at, const uint8_t* bytes, uint32_t count);
    // The same span filled with zero bytes (16-bit silence).
    void ClearRing(const RingPosition& at, uint32_t count);

    bool ok = false;

private:
    template <class Piece>
    void ForEachPiece(const RingPosition& at, uint32_t count, Piece piece);

    std::array<std::unique_ptr<WaveHeader>, kWaveBufferCount> m_headers;
    std::array<std::unique_ptr<uint8_t[]>, kWaveBufferCount> m_blocks;
};
