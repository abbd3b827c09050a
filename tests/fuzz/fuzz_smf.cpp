// The Standard MIDI File reader and the import into a memory on arbitrary
// bytes: never a crash, a hang or a leak; the memory stays within its
// capacity, and what was imported exports and imports again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "memory/PhraseSet.h"
#include "memory/SmfFile.h"
#include "memory/SmfMemory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto content = ReadStandardMidiFile(
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), nullptr);
    if (!content) return 0;
    if (content->m_events.size() > kMaxSmfEvents) std::abort();
    for (size_t i = 1; i < content->m_events.size(); ++i)
        if (content->m_events[i].m_dMilliseconds < content->m_events[i - 1].m_dMilliseconds)
            std::abort();
    CPhrase memory(kMemoryCapacity);
    if (!ImportSmfIntoMemory(*content, -1, memory, nullptr)) return 0;
    if (memory.m_nCount < 0 || memory.m_nCount > memory.m_nCapacity) std::abort();

    // Notes that the export cannot place (offsets beyond the MIDI range from
    // the start note) are left out, as playback leaves them out; only a
    // memory whose notes all fit, and that kept a note-on (the time limit may
    // have clipped them all), compares.
    bool noteOn = false;
    for (size_t i = 0; i < size_t(memory.m_nCount); ++i) {
        const int note = int(int8_t((memory.m_events[i] >> 8) & 0xFF)) + SmfStartNote(memory);
        if (note < 0 || note > 127) return 0;
        if ((memory.m_events[i] & 0xFF) == 0x90 && (memory.m_events[i] >> 16) != 0) noteOn = true;
    }
    if (!noteOn) return 0;
    const auto again = ReadStandardMidiFile(MemoryToStandardMidiFile(memory, {}), nullptr);
    if (!again || again->m_bDamaged) std::abort();
    CPhrase copy(kMemoryCapacity);
    copy.m_nFirstPitchClass = memory.m_nFirstPitchClass;
    if (!ImportSmfIntoMemory(*again, -1, copy, nullptr)) std::abort();
    if (copy.m_nCount != memory.m_nCount || copy.m_nFirstPitchClass != memory.m_nFirstPitchClass)
        std::abort();
    for (size_t i = 0; i < size_t(memory.m_nCount); ++i)
        if (copy.m_events[i] != memory.m_events[i] || copy.m_times[i] != memory.m_times[i])
            std::abort();
    return 0;
}
