#pragma once
// A single-producer, single-consumer ring of float samples: the capture
// callback writes (never waits, never allocates), the tracker thread reads.
//
// What does not fit is dropped, and the reader learns how many samples and
// where: a gap lies right after the samples written before it. Once the
// ring has dropped, it stores nothing until the reader has read up to the
// gap and taken it (TakeGap), so the gap cannot slip behind later samples.
// Example, 8 samples of room: 10 written, 8 stored and 2 dropped; 3 more
// written before the reader takes the gap are dropped too (a gap of 5);
// the reader reads the 8, takes 5 (silence in their place), and then
// whatever came after.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class CSampleRing {
public:
    // Capacity rounded up to a power of two: 131072 samples = 3 s at 44.1 kHz.
    explicit CSampleRing(size_t capacity = 131072);

    // Producer. Returns how many were stored; the rest joins the gap.
    size_t Write(const float* samples, size_t count);
    // Consumer. Returns how many were read into `out` (at most `count`).
    size_t Read(float* out, size_t count);
    size_t Available() const;
    // Consumer: the samples dropped after everything read so far, taken
    // (the ring stores again from here on); 0 when none were dropped there,
    // or when samples before the gap are still to be read.
    uint64_t TakeGap();
    // Only while neither side runs.
    void Clear();

private:
    std::vector<float> m_buffer;
    size_t m_nMask;
    std::atomic<uint64_t> m_nWritten{0};
    std::atomic<uint64_t> m_nRead{0};
    // Samples dropped and not yet taken. Only the producer makes it
    // non-zero, only the consumer makes it zero again.
    std::atomic<uint64_t> m_nGap{0};
};
