#pragma once
// The note-event word: one MIDI short message packed in 32 bits.
//   bits 0-7   status byte (0x90 note-on ch.1, 0x80 note-off ch.1, 0xC0 program change ch.1, ...)
//   bits 8-15  data byte 1 (note number, program number)
//   bits 16-23 data byte 2 (velocity)
//   bits 24-31 zero in every word the program builds; passed on unchanged otherwise
// Example: note-on C3 at velocity 100 is 0x90 | 48 << 8 | 100 << 16 = 0x00643090.
#include <cstdint>

namespace NoteEvent {

constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kProgramChange = 0xC0;
constexpr uint8_t kControlChange = 0xB0;
// Velocity of every note made by the mouse and the computer keys.
constexpr uint8_t kKeyVelocity = 100;

constexpr uint32_t Make(uint8_t status, uint8_t data1, uint8_t data2) {
    return uint32_t(status) | uint32_t(data1) << 8 | uint32_t(data2) << 16;
}
constexpr uint8_t Status(uint32_t word) { return uint8_t(word & 0xFF); }
constexpr uint8_t Data1(uint32_t word) { return uint8_t((word >> 8) & 0xFF); }
constexpr uint8_t Data2(uint32_t word) { return uint8_t((word >> 16) & 0xFF); }
constexpr uint32_t WithData1(uint32_t word, uint8_t data1) {
    return (word & ~uint32_t(0xFF00)) | uint32_t(data1) << 8;
}

// Only the exact status bytes 0x90 and 0x80 (channel 1) are notes.
constexpr bool IsNote(uint32_t word) {
    return Status(word) == kNoteOn || Status(word) == kNoteOff;
}
constexpr bool IsNoteOn(uint32_t word) { return Status(word) == kNoteOn && Data2(word) != 0; }
// A note-on with velocity 0 is a note-off.
constexpr bool IsNoteOff(uint32_t word) {
    return Status(word) == kNoteOff || (Status(word) == kNoteOn && Data2(word) == 0);
}

constexpr uint32_t ProgramChange(uint8_t program) { return Make(kProgramChange, program & 0x7F, 0); }

}  // namespace NoteEvent
