#pragma once
// A single-producer, single-consumer ring of float samples: the capture
// callback writes (never waits, never allocates), the tracker thread reads.
// What does not fit is dropped and counted, so the reader can keep time.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class CSampleRing {
public:
    // Capacity rounded up to a power of two: 131072 samples = 3 s at 44.1 kHz.
    explicit CSampleRing(size_t capacity = 131072);

    // Producer. Returns how many were stored; the rest is counted as dropped.
    size_t Write(const float* samples, size_t count);
    // Consumer. Returns how many were read into `out` (at most `count`).
    size_t Read(float* out, size_t count);
    size_t Available() const;
    // Consumer: samples dropped since the last call.
    uint64_t TakeDropped();
    // Only while neither side runs.
    void Clear();

private:
    std::vector<float> m_buffer;
    size_t m_nMask;
    std::atomic<uint64_t> m_nWritten{0};
    std::atomic<uint64_t> m_nRead{0};
    std::atomic<uint64_t> m_nDropped{0};
};
