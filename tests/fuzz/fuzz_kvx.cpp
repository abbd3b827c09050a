// The .kvx reader on arbitrary bytes: it must never crash, hang or leak, and
// must keep every memory within its capacity.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "memory/MemoryDocument.h"
#include "memory/PhraseSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PhraseSet phrases = CreateStartingPhrases();
    MemoryArray& memories = phrases.memories;
    ReadMemories(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), memories);
    for (const auto& m : memories) {
        if (m->m_nCount < 0 || m->m_nCount > m->m_nCapacity) std::abort();
        if (m->m_nFirstPitchClass < 0) std::abort();
    }
    // What was read must write out again.
    const QByteArray written = WriteMemories(memories, QDateTime::fromSecsSinceEpoch(0));
    if (written.isEmpty()) std::abort();
    return 0;
}
