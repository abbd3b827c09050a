#include "memory/Recording.h"

#include <algorithm>

#include "midi/NoteEvent.h"

void StoreRecording(CPhrase& memory, CPhrase& recording) {
    // Both hold 1000 slots; the bound only matters if someone pairs a larger
    // buffer with a smaller memory.
    const int n = std::clamp(recording.m_nCount, 0, memory.m_nCapacity);
    memory.m_nCount = n;
    if (n > 0) {
        const uint32_t first = recording.m_pEvents[0];
        const uint8_t firstNote = NoteEvent::Data1(first);
        const uint32_t firstTime = recording.m_pTimes[0];
        for (size_t i = 1; i < size_t(n); ++i) {
            const uint32_t word = recording.m_pEvents[i];
            if (!NoteEvent::IsNote(word)) continue;
            memory.m_pEvents[i] =
                NoteEvent::WithData1(word, uint8_t(NoteEvent::Data1(word) - firstNote));
            // Unsigned difference: right across a wrap of the millisecond clock too.
            memory.m_pTimes[i] = recording.m_pTimes[i] - firstTime;
        }
        memory.m_pTimes[0] = 0;
        memory.m_pEvents[0] = NoteEvent::WithData1(first, 0);
        memory.m_nFirstPitchClass = recording.m_nFirstPitchClass;
    }
    recording.m_nCount = 0;
}
