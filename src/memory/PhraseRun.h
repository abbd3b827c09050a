#pragma once
// What playing a phrase once sends, in the scheduler's terms.
#include "memory/CPhrase.h"
#include "memory/CPhraseScheduler.h"
#include "midi/CTuningSender.h"

// The run of `phrase` (a memory or a sample in relative form, its playback
// fields set by whoever starts it), without its target:
//  - prelude: the tuning message of slot (start note - first pitch class)
//    mod 12 of m_tuningSysEx when m_nTemperament > 0 and the slot lies
//    within the set (with m_dTuningCents turned alike as its exact cents),
//    then the program change m_dwProgramChange;
//  - events: the phrase's words, each at its time in ms read as a signed
//    32-bit number (0xFFFFFFFB is -5 ms: due at once). A note word has
//    its offset byte moved by the start note: offset 4 (0x04) from start
//    note 62 is note 66, offset -5 (0xFB) is 57. A note that this moves off
//    0..127 becomes a Wait that keeps its place in time.
// Whether the prelude and the words reach MIDI Out is the target's
// decision (the sound source at the moment each is performed).
// With `retune`, the tuning of the prelude is what it holds instead of the
// GS slot (the messages of the device's tuning method for that slot: short
// messages and system-exclusive messages in its order); an empty `retune`
// sends no tuning.
CPhraseScheduler::RunRequest MakePhraseRun(const CPhrase& phrase,
                                           const TuningSends* retune = nullptr);

// Appends what `sends` holds to `to` (the prelude or the events of `run`), in
// its order, each at `offset`; the bytes of its system-exclusive messages go
// into run.sysEx, and a GS scale-tuning message among them carries the exact
// cents the sends give for it, as CTuningSender::Send sends them.
void AddTuningSends(CPhraseScheduler::RunRequest& run, std::vector<CPhraseScheduler::Event>& to,
                    int64_t offset, const TuningSends& sends);
