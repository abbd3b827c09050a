#pragma once
// Turns a finished recording into a memory.
#include "memory/CPhrase.h"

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
