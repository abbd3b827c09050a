#include "sound/CWaveQueue.h"

bool CWaveQueue::Push(WaveHeader* header) {
    const uint32_t tail = m_tail.load(std::memory_order_relaxed);
    if (tail - m_head.load(std::memory_order_acquire) >= kCapacity) return false;
    header->flags.fetch_and(~WHDR_DONE, std::memory_order_relaxed);
    header->flags.fetch_or(WHDR_INQUEUE, std::memory_order_relaxed);
    m_slots[tail % kCapacity] = header;
    // Publishes the slot and the header's data pointer and length together.
    m_tail.store(tail + 1, std::memory_order_release);
    return true;
}

bool CWaveQueue::Empty() const {
    return m_head.load(std::memory_order_acquire) == m_tail.load(std::memory_order_acquire);
}

void CWaveQueue::Finish(WaveHeader* h) {
    h->flags.fetch_and(~WHDR_INQUEUE, std::memory_order_relaxed);
    // Release: whoever sees WHDR_DONE may reuse the header.
    h->flags.fetch_or(WHDR_DONE, std::memory_order_release);
}

bool CWaveQueue::PrepareHeader(WaveHeader* header) {
    if (!header || !header->data) return false;
    header->flags.fetch_or(WHDR_PREPARED);
    return true;
}

bool CWaveQueue::UnprepareHeader(WaveHeader* header) {
    if (!header || (header->flags.load() & WHDR_INQUEUE)) return false;
    header->flags.fetch_and(~WHDR_PREPARED);
    return true;
}

bool CWaveQueue::Write(WaveHeader* header) {
    if (!header || !header->data) return false;
    const uint32_t flags = header->flags.load();
    if (!(flags & WHDR_PREPARED) || (flags & WHDR_INQUEUE)) return false;
    return Push(header);
}
