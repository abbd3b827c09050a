#pragma once
// The Roland GS scale-tuning message that retunes a MIDI Out device to a
// temperament: a data set (DT1) to the part-1 scale-tuning parameters
// 40 11 40..4B, one data byte per pitch class C..B, 0x40 meaning 0 cents and
// each step one cent (0x00 = -64 cents, 0x7F = +63 cents).
//
//   F0 41 10 42 12 40 11 40 d0 .. d11 checksum F7      (22 bytes)
//
// checksum = (128 - (sum of bytes 5..19) mod 128) mod 128. Equal temperament
// (twelve 0x40) sums to 913, 913 mod 128 = 17, so its checksum is 0x6F.
#include <array>
#include <cstdint>

constexpr int kTuningMessageLength = 22;
// The view keeps the twelve rotations in slots of 30 bytes; each message
// sits at the start of its slot and the last 8 bytes are zero.
constexpr int kTuningSlotSize = 30;
constexpr int kTuningSlots = 12;

using TuningBytes = std::array<uint8_t, 12>;
using TuningMessage = std::array<uint8_t, kTuningMessageLength>;
using TuningMessageSet = std::array<uint8_t, kTuningSlots * kTuningSlotSize>;

constexpr TuningBytes kEqualTuningBytes{0x40, 0x40, 0x40, 0x40, 0x40, 0x40,
                                        0x40, 0x40, 0x40, 0x40, 0x40, 0x40};

// The tuning byte of a deviation in cents: floor(cents + 0.5) + 64, held to
// the message's data range 0x00..0x7F. Rounding goes half up (0.5 -> 0x41,
// -0.5 -> 0x40, -0.51 -> 0x3F). A deviation beyond -64..+63 cents would not
// fit a 7-bit data byte; its byte stops at the nearest end (70 -> 0x7F,
// -70 -> 0x00) rather than wrapping into a status byte that would cut the
// message short on the device.
uint8_t TuningByte(double cents);

// The checksum of a message whose bytes 5..19 are in place.
uint8_t TuningChecksum(const uint8_t* message);

// The message for one row of tuning bytes C..B, unrotated. Bytes above 0x7F
// are sent as 0x7F so that the message stays one message.
TuningMessage BuildTuningMessage(const uint8_t bytes[12]);

// Twelve rotations, slot k at offset 30 * k: the data byte for pitch class m
// in slot k is bytes[(m - k) mod 12], so the deviation written for pitch class
// p applies to (p + k) mod 12. Slot 3 carries b9 b10 b11 b0 .. b8. A phrase
// recorded from C and played from D# sends slot 3, and its first note keeps
// the deviation that C had.
TuningMessageSet BuildTuningMessages(const uint8_t bytes[12]);

// The twelve messages of the built-in equal temperament, which the view holds
// from its creation on so that a resend of slot 0 restores equal temperament.
const TuningMessageSet& EqualTemperamentMessages();
