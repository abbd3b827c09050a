#pragma once
// The words that MIDI In delivers, on their way from the input callback to
// the dispatch thread.
//
// The input callback runs on the MIDI system's thread; under JACK that is
// JACK's process callback, which must never wait. So Push() takes no lock,
// allocates nothing and never blocks: a bounded ring of cells, each with a
// sequence number that says whether it is free or holds a word (the bounded
// queue of D. Vyukov), and a POSIX semaphore, whose sem_post is the one call
// a real-time thread may make to wake another (async-signal-safe, no lock).
// Several threads may push (one input port, and tests); one thread pops.
//
// A device that floods the program faster than the dispatch drains cannot
// make the queue grow: beyond kCapacity words (about 30 s of a full MIDI
// cable) new words are dropped and counted.
#include <semaphore.h>

#include <atomic>
#include <cstdint>
#include <memory>

class CMidiInQueue {
public:
    static constexpr uint64_t kCapacity = 32768;  // a power of two

    CMidiInQueue();
    ~CMidiInQueue();
    CMidiInQueue(const CMidiInQueue&) = delete;
    CMidiInQueue& operator=(const CMidiInQueue&) = delete;

    // Any thread: queues the word with its arrival time and wakes the
    // consumer; false (and counted) when the queue is full.
    bool Push(uint32_t word, int64_t arrivalMicros);

    // --- the consumer ---
    // Takes the oldest word; false when none is ready.
    bool Pop(uint32_t* word, int64_t* arrivalMicros);
    // Blocks until a Push() or a Wake() since the last return. A word pushed
    // by one thread may still be on its way while a later one is ready:
    // drain with Pop() after every return until it fails.
    void Wait();
    void Wake();

    uint64_t Accepted() const { return m_nAccepted.load(std::memory_order_acquire); }
    uint64_t Dropped() const { return m_nDropped.load(std::memory_order_relaxed); }
    // Words pushed and not yet popped.
    uint64_t Queued() const;

private:
    struct Cell {
        std::atomic<uint64_t> sequence;  // position + 1: holds a word; position: free
        uint32_t word;
        int64_t arrival;
    };
    std::unique_ptr<Cell[]> m_cells;
    alignas(64) std::atomic<uint64_t> m_nPushPosition{0};
    alignas(64) std::atomic<uint64_t> m_nPopPosition{0};
    std::atomic<uint64_t> m_nAccepted{0};
    std::atomic<uint64_t> m_nDropped{0};
    sem_t m_ready;
};
