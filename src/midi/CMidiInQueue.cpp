#include "midi/CMidiInQueue.h"

#include <cerrno>

CMidiInQueue::CMidiInQueue() : m_cells(new Cell[kCapacity]) {
    for (uint64_t i = 0; i < kCapacity; ++i)
        m_cells[i].sequence.store(i, std::memory_order_relaxed);
    sem_init(&m_ready, 0, 0);
}

CMidiInQueue::~CMidiInQueue() { sem_destroy(&m_ready); }

bool CMidiInQueue::Push(uint32_t word, int64_t arrivalMicros) {
    uint64_t position = m_nPushPosition.load(std::memory_order_relaxed);
    Cell* cell = nullptr;
    for (;;) {
        cell = &m_cells[position & (kCapacity - 1)];
        const uint64_t sequence = cell->sequence.load(std::memory_order_acquire);
        const int64_t lag = int64_t(sequence - position);
        if (lag == 0) {
            // The cell is free for this position: claim the position.
            if (m_nPushPosition.compare_exchange_weak(position, position + 1,
                                                      std::memory_order_relaxed))
                break;
        } else if (lag < 0) {
            // The cell still holds the word of one round ago: full.
            m_nDropped.fetch_add(1, std::memory_order_relaxed);
            return false;
        } else {
            position = m_nPushPosition.load(std::memory_order_relaxed);  // another pusher won
        }
    }
    cell->word = word;
    cell->arrival = arrivalMicros;
    cell->sequence.store(position + 1, std::memory_order_release);
    m_nAccepted.fetch_add(1, std::memory_order_release);
    sem_post(&m_ready);
    return true;
}

bool CMidiInQueue::Pop(uint32_t* word, int64_t* arrivalMicros) {
    const uint64_t position = m_nPopPosition.load(std::memory_order_relaxed);
    Cell& cell = m_cells[position & (kCapacity - 1)];
    if (cell.sequence.load(std::memory_order_acquire) != position + 1) return false;
    *word = cell.word;
    *arrivalMicros = cell.arrival;
    // Free for the pusher one round later.
    cell.sequence.store(position + kCapacity, std::memory_order_release);
    m_nPopPosition.store(position + 1, std::memory_order_release);
    return true;
}

void CMidiInQueue::Wait() {
    while (sem_wait(&m_ready) != 0 && errno == EINTR) {
    }
}

void CMidiInQueue::Wake() { sem_post(&m_ready); }

uint64_t CMidiInQueue::Queued() const {
    const uint64_t pushed = m_nPushPosition.load(std::memory_order_acquire);
    const uint64_t popped = m_nPopPosition.load(std::memory_order_acquire);
    return pushed > popped ? pushed - popped : 0;
}
