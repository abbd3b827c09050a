#include "memory/CPhrase.h"

CPhrase::CPhrase(int capacity, const QString& name)
    : m_pEvents(size_t(capacity), 0), m_pTimes(size_t(capacity), 0), m_nCapacity(capacity),
      m_pstrName(name) {}

bool CPhrase::Append(uint32_t word, uint32_t time) {
    if (m_nCount >= m_nCapacity) return false;
    m_pEvents[size_t(m_nCount)] = word;
    m_pTimes[size_t(m_nCount)] = time;
    ++m_nCount;
    return true;
}
