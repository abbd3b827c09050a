#pragma once
// Turns a finished recording into a memory.
#include <cstdint>
#include <functional>

#include "memory/CPhrase.h"

// Ends the notes a recording buffer (absolute notes) leaves sounding, before
// it is stored: a note whose last word in the buffer is a note-on (a key
// still held when the recording ended, or a file clipped before the note's
// release) gets a note-off, velocity 0, at offTime(note), a time in the
// buffer's terms. The note-offs are appended in time order, then note order.
// When the buffer has no room for them, its last such note-ons are dropped
// first, one at a time from the end, until the note-offs of the notes still
// held fit: a full buffer of 1000 words whose last word holds C4 loses that
// word and keeps 999 plus no note-off, or, when C4 was struck earlier too,
// 999 plus C4's note-off. Should the first word go, the buffer's first pitch
// class follows a note-on that is first now. Returns the number of words
// dropped.
int CloseHeldNotes(CPhrase& recording, const std::function<uint32_t(int note)>& offTime);

// Stores the recording buffer into `memory` in relative form and empties the
// buffer. For a recording of C4 (60) at clock 70000 ms and E4 (64) at 70500:
// word 0 keeps its status and velocity with note byte 0, word 1 gets note byte
// 4, and the times become 0 and 500. Offsets are kept modulo 256, so a note 5
// below the first is stored as 0xFB and read back as -5. The first pitch class
// is copied only when the recording holds an event; a recording of nothing
// leaves the memory empty (count 0) with its first pitch class unchanged.
// Name, capacity and playback fields of the memory are not touched, and slots
// from the new count on keep older data that the count hides. Words after the
// first that are not notes (status other than 0x80/0x90) are not copied; the
// recording step stores nothing else.
void StoreRecording(CPhrase& memory, CPhrase& recording);
