#include "memory/PhraseSet.h"

#include "midi/NoteEvent.h"

namespace {
// Notes of the starting phrases sound at the loudest velocity, 127; their
// releases carry velocity 0. In relative form the note byte is the offset
// from the first note, so "on 4" is 0x007F0490.
constexpr uint32_t On(uint8_t offset) { return NoteEvent::Make(NoteEvent::kNoteOn, offset, 127); }
constexpr uint32_t Off(uint8_t offset) { return NoteEvent::Make(NoteEvent::kNoteOff, offset, 0); }
}  // namespace

PhraseSet CreateStartingPhrases() {
    PhraseSet set;
    for (auto& memory : set.memories) memory = std::make_unique<CPhrase>(kMemoryCapacity);

    CPhrase& triad = *set.memories[0];
    triad.Append(On(0), 0);
    triad.Append(On(4), 500);
    triad.Append(On(7), 1000);
    triad.Append(Off(0), 1800);
    triad.Append(Off(4), 1800);
    triad.Append(Off(7), 1800);
    for (size_t n = 1; n < set.memories.size(); ++n) {
        set.memories[n]->Append(On(0), 0);
        set.memories[n]->Append(Off(0), 3000);
    }

    set.recording = std::make_unique<CPhrase>(kMemoryCapacity, QStringLiteral("レコードデータ"));

    set.instrumentSample = std::make_unique<CPhrase>(3, QStringLiteral("楽器選択データ"));
    set.instrumentSample->Append(On(0), 0);
    set.instrumentSample->Append(Off(0), 1000);

    // 8 steps x (on + off) = 16 events in 26 slots.
    set.temperamentSample = std::make_unique<CPhrase>(26, QStringLiteral("音律用データ"));
    constexpr uint8_t kScale[] = {0, 2, 4, 5, 7, 9, 11, 12};
    uint32_t start = 0;
    for (uint8_t step : kScale) {
        set.temperamentSample->Append(On(step), start);
        set.temperamentSample->Append(Off(step), start + 180);
        start += 200;
    }
    return set;
}
