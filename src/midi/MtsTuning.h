#pragma once
// The MIDI Tuning Standard messages, for synthesizers that tune finer than
// the GS scale tuning's whole cents. All are universal real-time system-
// exclusive messages to every device (device ID 0x7F), so they act on notes
// already sounding as well.
//
// Octave tuning, 2-byte form: one deviation per pitch class, the same in
// every octave, for the channels of a bitmap. 33 bytes:
//   F0 7F 7F 08 09  ff gg hh  [ss tt] x 12 (C..B)  F7
//   ff: channels 15-16 in bits 0-1, gg: channels 8-14 in bits 0-6,
//   hh: channels 1-7 in bits 0-6 (channel 1 alone: 00 00 01).
//   ss tt: a 14-bit value v = ss << 7 | tt, 0x2000 = 0 cents, 8192 steps per
//   100 cents (0.0122 cent each): -100 cents at 0x0000, +99.988 at 0x3FFF.
//   Example: -5.87 cents -> 8192 - 480.9 = 7711 = 0x1E1F -> 3C 1F.
//
// Single-note tuning change: absolute frequencies for single keys of a
// tuning program, at most 127 keys a message (all 128 take two):
//   F0 7F 7F 08 02  tt  ll  [kk xx yy zz] x ll  F7
//   tt: tuning program 0..127, ll: number of changes, kk: the key, xx: the
//   equal-tempered semitone at or below the frequency (MIDI note numbers,
//   69 = 440 Hz), yy zz: the 14-bit fraction of a semitone above it, in
//   units of 100/16384 cents (0.0061 cent). 7F 7F 7F means "no change" and
//   is never sent for a frequency. Example: 442 Hz = semitone 69.0785 ->
//   45 0A 06.
// A channel plays a tuning program once it has selected it with the
// registered parameters 0x0004 (tuning bank) and 0x0003 (tuning program).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct MtsOctaveTuning {
    static constexpr size_t kLength = 33;
    static constexpr uint8_t kSubId = 0x09;

    std::array<double, 12> m_dCents{};  // C..B, -100 .. +99.988
    uint16_t m_nChannels = 0x0001;      // bit c: MIDI channel c + 1

    // The 14-bit value of a deviation, rounded to the nearest step and held
    // to 0x0000..0x3FFF: 0 -> 0x2000, +100 and beyond -> 0x3FFF.
    static uint16_t Value(double cents);
    static double Cents(uint16_t value);

    std::vector<uint8_t> Encode() const;
    // A message to any device, real-time or not (F0 7E / 7F): the tuning it
    // carries, or nothing unless every byte is in place.
    static std::optional<MtsOctaveTuning> Decode(const uint8_t* bytes, size_t length);
};

struct MtsNoteTuning {
    static constexpr uint8_t kSubId = 0x02;
    static constexpr int kMaxChanges = 127;
    // Changes a message carries when all 128 keys are sent: 64 and 64.
    static constexpr int kKeysPerMessage = 64;

    struct Change {
        uint8_t m_nKey = 0;
        double m_dSemitones = 0.0;  // 69.0 = 440 Hz, 69.0785 = 442 Hz
    };
    uint8_t m_nProgram = 0;
    std::vector<Change> m_changes;

    // xx yy zz of a frequency in Hz; below note 0 (8.18 Hz) the lowest,
    // above the highest the largest value that is not "no change".
    static std::array<uint8_t, 3> FrequencyData(double hz);
    static std::array<uint8_t, 3> SemitoneData(double semitones);
    static double Semitones(uint8_t xx, uint8_t yy, uint8_t zz);

    std::vector<uint8_t> Encode() const;
    // The messages that tune all 128 keys of `program` to `hz` (key k to
    // hz[k]), two of 64 keys each.
    static std::vector<std::vector<uint8_t>> EncodeAllKeys(const std::array<double, 128>& hz,
                                                           uint8_t program);
    // Changes marked "no change" are left out of m_changes.
    static std::optional<MtsNoteTuning> Decode(const uint8_t* bytes, size_t length);
};

// The short messages (note-event words, channel 1) that make channel 1 play
// tuning program `program` of bank `bank`:
//   B0 65 00, B0 64 04, B0 06 bank, B0 65 00, B0 64 03, B0 06 program,
//   B0 64 7F, B0 65 7F
std::vector<uint32_t> MtsSelectTuningProgram(uint8_t bank, uint8_t program);
