#include "pitch/CSampleRing.h"

#include <algorithm>

CSampleRing::CSampleRing(size_t capacity) {
    size_t size = 1;
    while (size < capacity) size <<= 1;
    m_buffer.assign(size, 0.0f);
    m_nMask = size - 1;
}

size_t CSampleRing::Write(const float* samples, size_t count) {
    // While a gap waits for the reader, everything joins it; once the reader
    // has taken it (the value is 0 again), storing goes on.
    uint64_t gap = m_nGap.load(std::memory_order_acquire);
    while (gap != 0)
        if (m_nGap.compare_exchange_weak(gap, gap + count, std::memory_order_acq_rel)) return 0;
    const uint64_t written = m_nWritten.load(std::memory_order_relaxed);
    const uint64_t read = m_nRead.load(std::memory_order_acquire);
    const size_t room = m_buffer.size() - size_t(written - read);
    const size_t n = std::min(room, count);
    for (size_t i = 0; i < n; ++i) m_buffer[size_t(written + i) & m_nMask] = samples[i];
    m_nWritten.store(written + n, std::memory_order_release);
    // After the count of what was stored: a reader that sees the gap sees
    // the samples before it.
    if (n < count) m_nGap.store(count - n, std::memory_order_release);
    return n;
}

size_t CSampleRing::Read(float* out, size_t count) {
    const uint64_t read = m_nRead.load(std::memory_order_relaxed);
    const uint64_t written = m_nWritten.load(std::memory_order_acquire);
    const size_t n = std::min(size_t(written - read), count);
    for (size_t i = 0; i < n; ++i) out[i] = m_buffer[size_t(read + i) & m_nMask];
    m_nRead.store(read + n, std::memory_order_release);
    return n;
}

size_t CSampleRing::Available() const {
    return size_t(m_nWritten.load(std::memory_order_acquire) -
                  m_nRead.load(std::memory_order_relaxed));
}

uint64_t CSampleRing::TakeGap() {
    if (m_nGap.load(std::memory_order_acquire) == 0) return 0;
    // The producer stores nothing while the gap waits, so the gap lies at
    // the end of what was written: taken once all of that is read.
    if (Available() != 0) return 0;
    return m_nGap.exchange(0, std::memory_order_acq_rel);
}

void CSampleRing::Clear() {
    m_nWritten = 0;
    m_nRead = 0;
    m_nGap = 0;
}
