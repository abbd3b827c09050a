#include "pitch/CSampleRing.h"

#include <algorithm>

CSampleRing::CSampleRing(size_t capacity) {
    size_t size = 1;
    while (size < capacity) size <<= 1;
    m_buffer.assign(size, 0.0f);
    m_nMask = size - 1;
}

size_t CSampleRing::Write(const float* samples, size_t count) {
    const uint64_t written = m_nWritten.load(std::memory_order_relaxed);
    const uint64_t read = m_nRead.load(std::memory_order_acquire);
    const size_t room = m_buffer.size() - size_t(written - read);
    const size_t n = std::min(room, count);
    for (size_t i = 0; i < n; ++i) m_buffer[size_t(written + i) & m_nMask] = samples[i];
    m_nWritten.store(written + n, std::memory_order_release);
    if (n < count) m_nDropped.fetch_add(count - n, std::memory_order_relaxed);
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

uint64_t CSampleRing::TakeDropped() { return m_nDropped.exchange(0, std::memory_order_relaxed); }

void CSampleRing::Clear() {
    m_nWritten = 0;
    m_nRead = 0;
    m_nDropped = 0;
}
