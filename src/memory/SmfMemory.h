#pragma once
// A phrase memory as a Standard MIDI File, and a file back into a memory.
//
// Export: the memory as it plays from note 60 plus its first pitch class (so
// a phrase recorded from E plays from E4), on MIDI channel 1, after the
// messages that set up a synthesizer: the caller's tuning messages and the
// program change, all at time 0. Times stay in milliseconds (one tick is
// one millisecond, see SmfFile.h). Memory 1 as created, whose first pitch
// class is 0, becomes note-ons of 60, 64 and 67 at 0, 500 and 1000 ms and
// their note-offs at 1800 ms.
//
// Import: the notes of one channel of a file become the memory as a
// recording of them would (StoreRecording): note-ons and note-offs on
// channel 1 with the file's velocities, times rounded to milliseconds and
// counted from the first note, note numbers as offsets from the first note,
// and the first pitch class from the first note-on when the channel starts
// with one. At most the memory's capacity of events is taken; the rest is
// reported as clipped. A note that the clip leaves without its release gets
// a note-off where the file releases it (or at the channel's last note
// event), room made for it by leaving out the last note-ons (CloseHeldNotes).
// The memory's name is not touched.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "memory/CPhrase.h"
#include "memory/SmfFile.h"

// The bytes of a short message (a note-event word): 1, 2 or 3 by its
// status. 0x007F3C90 -> 90 3C 7F; 0x000005C0 -> C0 05. A word without a
// channel status gives nothing.
std::vector<uint8_t> ShortMessageBytes(uint32_t word);

// The note from which a memory is exported: 60 plus its first pitch class.
int SmfStartNote(const CPhrase& memory);

// The events of the file for `memory`: `setup` (each a short message as
// bytes or a whole system-exclusive message) at time 0, then the memory's
// notes from SmfStartNote, skipping a note that transposition would move
// off the MIDI range, as playback does.
std::vector<SmfEvent> MemoryToSmfEvents(const CPhrase& memory,
                                        const std::vector<std::vector<uint8_t>>& setup);
QByteArray MemoryToStandardMidiFile(const CPhrase& memory,
                                    const std::vector<std::vector<uint8_t>>& setup);

struct SmfImport {
    int m_nChannel = 0;           // 0..15, the channel taken
    int m_nEvents = 0;            // note events now in the memory
    int m_nClipped = 0;           // note events of the channel left out (beyond capacity)
                                  // (a note-off added in their place counts as taken)
    std::vector<int> m_channels;  // channels with note-ons, in order
};

// The channels of `content` that hold note-ons, 0..15 in order.
std::vector<int> SmfChannelsWithNotes(const SmfContent& content);

// The channel an import takes by itself: the first with note-ons, passing
// over channel 10 (9 here: percussion in General MIDI) while another has
// notes; -1 when none has.
int SmfDefaultChannel(const SmfContent& content);

// Imports channel `channel` (0..15) of `content` into `memory`, or with -1
// the SmfDefaultChannel. Nothing changes and `error` holds
// the reason when the channel has no note-on.
std::optional<SmfImport> ImportSmfIntoMemory(const SmfContent& content, int channel,
                                             CPhrase& memory, QString* error);
