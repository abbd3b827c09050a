/*
 * Keeps the last played note and the pitch rule's inputs in atomics, so that writers on several
 * threads and the tracker's reader never take a lock. Mark packs a note into one 64-bit word. A
 * reader of Played therefore gets the note, the sounding flag and the release time from the same
 * event. SetPitchInputs and Inputs share a sequence count that is odd while a write is under way.
 * Inputs repeats its copy until the fields were read between two equal even counts.
 */
#include "pitch/CTargetSource.h"

#include <chrono>
#include <thread>

namespace {

uint32_t SteadyMilliseconds32() {
    using namespace std::chrono;
    // The count is cut to 32 bits, so it wraps after about 49.7 days; the hold rule measures by
    // unsigned difference and so stays right across the wrap.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t Pack(int note, bool sounding, uint32_t releasedMs) {
    // Storing note + 1 keeps 0 free for "none", which Played turns back into -1. Example: note 60
    // sounding packs to 61 | 0x100 = 0x13D, with 0 in the high word.
    return uint64_t(uint8_t(note + 1)) | (sounding ? 0x100u : 0u) | (uint64_t(releasedMs) << 32);
}

}  // namespace

CTargetSource::CTargetSource(Clock clock) : m_clock(clock ? clock : &SteadyMilliseconds32) {
    for (auto& c : m_dCents) c.store(0.0, std::memory_order_relaxed);
}

void CTargetSource::Mark(int note, int on) {
    if (note < 0 || note > 127) return;
    if (on) {
        m_played.store(Pack(note, true, 0), std::memory_order_release);
        return;
    }
    // A release counts only for the note played last: releasing the lower
    // note of a chord leaves the upper one, played after it, in force.
    uint64_t current = m_played.load(std::memory_order_acquire);
    const uint64_t released = Pack(note, false, m_clock());
    // Swaps in the release only while the word still holds this note as sounding. A failed weak
    // exchange reloads current, so a new note marked in the meantime ends the loop and is left in
    // place.
    while ((current & 0xFF) == uint64_t(note + 1) && (current & 0x100) &&
           !m_played.compare_exchange_weak(current, released, std::memory_order_acq_rel)) {
    }
}

void CTargetSource::SetPitchInputs(double baseFrequency, const std::array<double, 12>& cents,
                                   int shift) {
    // The count goes odd before any field changes and even (s + 2) after them all. The release
    // fence makes the odd count visible before the first field store.
    const uint32_t s = m_nSequence.load(std::memory_order_relaxed);
    m_nSequence.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    m_dBase.store(baseFrequency, std::memory_order_relaxed);
    for (size_t i = 0; i < 12; ++i) m_dCents[i].store(cents[i], std::memory_order_relaxed);
    m_nShift.store(shift, std::memory_order_relaxed);
    m_nSequence.store(s + 2, std::memory_order_release);
}

PlayedNote CTargetSource::Played() const {
    const uint64_t v = m_played.load(std::memory_order_acquire);
    PlayedNote p;
    p.note = int(v & 0xFF) - 1;
    p.sounding = (v & 0x100) != 0;
    p.releasedMs = uint32_t(v >> 32);
    return p;
}

PitchInputs CTargetSource::Inputs() const {
    PitchInputs in;
    for (;;) {
        const uint32_t before = m_nSequence.load(std::memory_order_acquire);
        if (before & 1u) {  // a writer is at work: a few stores, then done
            std::this_thread::yield();
            continue;
        }
        in.baseFrequency = m_dBase.load(std::memory_order_relaxed);
        for (size_t i = 0; i < 12; ++i) in.cents[i] = m_dCents[i].load(std::memory_order_relaxed);
        in.shift = m_nShift.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        // An equal count after the acquire fence means no write started or ended during the copy,
        // so the fields belong together.
        if (m_nSequence.load(std::memory_order_relaxed) == before) return in;
    }
}
