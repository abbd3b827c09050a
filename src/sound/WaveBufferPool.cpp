#include "sound/WaveBufferPool.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/MessageBox.h"
#include "sound/WaveOutMessages.h"

WaveBufferPool::WaveBufferPool() {
    bool all = true;
    // Every piece is tried even after a failure, so that what could be
    // obtained is at least in a defined state.
    for (uint32_t i = 0; i < kWaveBufferCount; ++i) {
        m_headers[i].reset(new (std::nothrow) WaveHeader);
        m_blocks[i].reset(new (std::nothrow) uint8_t[kWaveBufferBytes]());
        all = all && m_headers[i] && m_blocks[i];
    }
    ok = all;
    if (!ok) ShowMessage(WaveOutMessageText(kMsgWaveMemoryFailed), MessageIcon::Error);
}

int WaveBufferPool::IndexOf(const WaveHeader* header) const {
    for (uint32_t i = 0; i < kWaveBufferCount; ++i)
        if (header && m_headers[i].get() == header) return static_cast<int>(i);
    return -1;
}

template <class Piece>
void WaveBufferPool::ForEachPiece(const RingPosition& at, uint32_t count, Piece piece) {
    if (!ok) return;
    uint32_t buffer = at.Buffer();
    uint32_t offset = at.Offset();
    uint32_t done = 0;
    while (done < count) {
        const uint32_t n = std::min(count - done, kWaveBufferBytes - offset);
        piece(m_blocks[buffer].get() + offset, done, n);
        done += n;
        buffer = (buffer + 1) % kWaveBufferCount;
        offset = 0;
    }
}

void WaveBufferPool::CopyIntoRing(const RingPosition& at, const uint8_t* bytes, uint32_t count) {
    ForEachPiece(at, count, [bytes](uint8_t* to, uint32_t from, uint32_t n) {
        std::memcpy(to, bytes + from, n);
    });
}

void WaveBufferPool::ClearRing(const RingPosition& at, uint32_t count) {
    ForEachPiece(at, count, [](uint8_t* to, uint32_t, uint32_t n) { std::memset(to, 0, n); });
}
