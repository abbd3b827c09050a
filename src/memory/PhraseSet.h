#pragma once
// The phrases the keyboard view owns from its creation: the eight memories,
// the recording buffer and the samples that the instrument and temperament
// dialogs play. The performance moves them into its memory bank.
#include <array>
#include <memory>

#include "memory/CPhrase.h"

// Memory n+1 sits at index n; the document reads and writes all eight.
using MemoryArray = std::array<std::unique_ptr<CPhrase>, 8>;

struct PhraseSet {
    MemoryArray memories;
    std::unique_ptr<CPhrase> recording;
    std::unique_ptr<CPhrase> instrumentSample;
    std::unique_ptr<CPhrase> temperamentSample;
};

// Slots of a memory and of the recording buffer: a phrase of up to 1000 note
// events, i.e. 500 notes with their releases.
constexpr int kMemoryCapacity = 1000;

// Memory 1: a major triad arpeggiated (offsets 0, 4, 7 at 0, 500, 1000 ms, all
// released at 1800 ms); memories 2-8: one note held for 3000 ms. All in
// relative form with first pitch class 0 and no name. The recording buffer is
// empty and named "レコードデータ"; the instrument sample plays one note for
// 1000 ms; the temperament sample plays the major scale 0, 2, ..., 11, 12, a
// step every 200 ms, each held 180 ms.
PhraseSet CreateStartingPhrases();
