/*
 * Holds a fixed-capacity phrase as parallel event and time vectors, zero-filled at construction
 * and filled in order by Append.
 */
#include "memory/CPhrase.h"

CPhrase::CPhrase(int capacity, const QString& name)
    : m_events(size_t(capacity), 0), m_times(size_t(capacity), 0), m_nCapacity(capacity),
      m_strName(name) {}

bool CPhrase::Append(uint32_t word, uint32_t time) {
    // Once full, the pair is dropped and false returned, leaving the count unchanged.
    if (m_nCount >= m_nCapacity) return false;
    m_events[size_t(m_nCount)] = word;
    m_times[size_t(m_nCount)] = time;
    ++m_nCount;
    return true;
}
