#include "memory/Recording.h"

#include <algorithm>
#include <array>
#include <vector>

#include "midi/NoteEvent.h"

namespace {

// For each note byte, the index of its last note word among the first `n`
// words of `phrase`, when that word is a note-on; -1 otherwise.
std::array<int, 256> HeldAt(const CPhrase& phrase, int n) {
    std::array<int, 256> last;
    last.fill(-1);
    for (int i = 0; i < n; ++i) {
        const uint32_t w = phrase.m_events[size_t(i)];
        if (NoteEvent::IsNote(w)) last[NoteEvent::Data1(w)] = NoteEvent::IsNoteOn(w) ? i : -1;
    }
    return last;
}

}  // namespace

int CloseHeldNotes(CPhrase& recording, const std::function<uint32_t(int note)>& offTime) {
    int n = std::clamp(recording.m_nCount, 0, recording.m_nCapacity);
    int dropped = 0;
    std::array<int, 256> held = HeldAt(recording, n);
    for (;;) {
        const int count =
            int(std::count_if(held.begin(), held.end(), [](int i) { return i >= 0; }));
        if (count == 0 || n + count <= recording.m_nCapacity) break;
        const int drop = *std::max_element(held.begin(), held.end());
        recording.m_events.erase(recording.m_events.begin() + drop);
        recording.m_times.erase(recording.m_times.begin() + drop);
        recording.m_events.push_back(0);
        recording.m_times.push_back(0);
        --n;
        ++dropped;
        if (drop == 0 && n > 0 && NoteEvent::IsNoteOn(recording.m_events[0]))
            recording.m_nFirstPitchClass = NoteEvent::Data1(recording.m_events[0]) % 12;
        held = HeldAt(recording, n);
    }
    recording.m_nCount = n;

    std::vector<std::pair<uint32_t, int>> offs;  // (time, note)
    for (int note = 0; note < 256; ++note)
        if (held[size_t(note)] >= 0) offs.emplace_back(offTime(note), note);
    std::stable_sort(offs.begin(), offs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [time, note] : offs)
        recording.Append(NoteEvent::Make(NoteEvent::kNoteOff, uint8_t(note), 0), time);
    return dropped;
}

void StoreRecording(CPhrase& memory, CPhrase& recording) {
    // Both hold 1000 slots; the bound only matters if someone pairs a larger
    // buffer with a smaller memory.
    const int n = std::clamp(recording.m_nCount, 0, memory.m_nCapacity);
    memory.m_nCount = n;
    if (n > 0) {
        const uint32_t first = recording.m_events[0];
        const uint8_t firstNote = NoteEvent::Data1(first);
        const uint32_t firstTime = recording.m_times[0];
        for (size_t i = 1; i < size_t(n); ++i) {
            const uint32_t word = recording.m_events[i];
            if (!NoteEvent::IsNote(word)) continue;
            memory.m_events[i] =
                NoteEvent::WithData1(word, uint8_t(NoteEvent::Data1(word) - firstNote));
            // Unsigned difference: right across a wrap of the millisecond clock too.
            memory.m_times[i] = recording.m_times[i] - firstTime;
        }
        memory.m_times[0] = 0;
        memory.m_events[0] = NoteEvent::WithData1(first, 0);
        memory.m_nFirstPitchClass = recording.m_nFirstPitchClass;
    }
    recording.m_nCount = 0;
}
