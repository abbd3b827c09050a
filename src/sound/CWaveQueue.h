#pragma once
// The buffers queued on a wave device, in play order, and how far the first
// one has been played. Shared by the device implementations.
//
// One thread queues (Push, the UI thread) and one thread plays (Consume, the
// device's playing thread): a single-producer single-consumer ring of header
// pointers, so the playing side neither blocks nor allocates. Drain belongs to
// the playing side: call it only while nothing is playing.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "sound/WaveOutDevice.h"

class CWaveQueue {
public:
    // Room for more than the ring's four buffers, so a push never fails in use.
    static constexpr uint32_t kCapacity = 8;

    // Marks the header queued (WHDR_INQUEUE set, WHDR_DONE cleared). False
    // when the queue is full.
    bool Push(WaveHeader* header);

    // Plays up to `bytes` bytes: copies them to `out` (nullptr: only counts),
    // going from one queued buffer to the next. A buffer whose last byte is
    // taken is marked done and handed to `done(header)`. Returns the bytes
    // taken, fewer than asked when the queue runs dry.
    template <class Done>
    uint32_t Consume(uint8_t* out, uint32_t bytes, Done&& done);

    // Takes every queued buffer out, marks it done and hands it to `done`.
    template <class Done>
    void Drain(Done&& done);

    bool Empty() const;

    // The rules every device applies to its headers. Prepare needs data;
    // Unprepare and Write refuse a buffer that is still queued, and Write one
    // that is not prepared.
    static bool PrepareHeader(WaveHeader* header);
    static bool UnprepareHeader(WaveHeader* header);
    bool Write(WaveHeader* header);

private:
    static void Finish(WaveHeader* h);

    std::array<WaveHeader*, kCapacity> m_slots{};
    std::atomic<uint32_t> m_head{0};  // next to play; written by the playing side
    std::atomic<uint32_t> m_tail{0};  // next free slot; written by the queuing side
    uint32_t m_nOffset = 0;           // bytes already played of the head buffer
};

template <class Done>
uint32_t CWaveQueue::Consume(uint8_t* out, uint32_t bytes, Done&& done) {
    uint32_t taken = 0;
    uint32_t head = m_head.load(std::memory_order_relaxed);
    while (taken < bytes && head != m_tail.load(std::memory_order_acquire)) {
        WaveHeader* h = m_slots[head % kCapacity];
        const uint32_t n = std::min(bytes - taken, h->length - m_nOffset);
        if (out) std::memcpy(out + taken, h->data + m_nOffset, n);
        taken += n;
        m_nOffset += n;
        if (m_nOffset >= h->length) {
            m_nOffset = 0;
            m_head.store(++head, std::memory_order_release);
            Finish(h);
            done(h);
        }
    }
    return taken;
}

template <class Done>
void CWaveQueue::Drain(Done&& done) {
    uint32_t head = m_head.load(std::memory_order_relaxed);
    while (head != m_tail.load(std::memory_order_acquire)) {
        WaveHeader* h = m_slots[head % kCapacity];
        m_head.store(++head, std::memory_order_release);
        Finish(h);
        done(h);
    }
    m_nOffset = 0;
}
