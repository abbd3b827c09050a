#pragma once
// The performance mode: what a note from the keys, the mouse or MIDI In does.
//   Idle    it sounds
//   Play    a note-on plays the selected memory's phrase from that note
//   Record  it sounds and is stored in the recording buffer
// The numbers are the ones the program has always used (Idle 0, Play 1,
// Record 2).
enum class Mode { Idle = 0, Play = 1, Record = 2 };
