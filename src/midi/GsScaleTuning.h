#pragma once
// The Roland GS scale-tuning message for part 1 (the part on MIDI channel 1),
// as a device receives it: 22 bytes
//   F0 41 10 42 12  40 11 40  d0 .. d11  checksum  F7
// d0..d11 tune C..B by d - 64 cents (0x00..0x7F = -64..+63 cents, 0x40 = 0);
// checksum = (128 - (sum of bytes 5..19) mod 128) mod 128.
// Example: twelve 0x40 give the checksum 0x6F (913 mod 128 = 17, 128 - 17).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

struct GsScaleTuning {
    static constexpr size_t kLength = 22;
    static constexpr size_t kFirstDataByte = 8;
    static constexpr size_t kChecksumByte = 20;

    // Deviation of each pitch class C..B in whole cents, -64..+63.
    std::array<int, 12> m_nCents{};

    // The Roland checksum of bytes [from, to): the value that brings their
    // sum to a multiple of 128.
    static uint8_t Checksum(const uint8_t* bytes, size_t from, size_t to);

    // The tuning a message carries; nothing unless every byte is in place:
    // the length, the fixed header and address, data bytes 0x00..0x7F, the
    // checksum and the closing F7. A device ignores a message that fails.
    static std::optional<GsScaleTuning> Decode(const uint8_t* bytes, size_t length);

    // True when `exact` are the cents these whole cents stand for: each
    // rounds (half up) to its data byte, held to 0x00..0x7F as the program
    // writes it (-15.64 -> -16, 70 -> +63). A device uses the exact cents
    // only then, so a header that went with another message cannot retune it.
    bool Matches(const std::array<double, 12>& exact) const;

    // The cents of slot k of a temperament's twelve messages: the deviation
    // of pitch class p moves to (p + k) mod 12, as the data bytes do.
    // Example: k = 3 gives cents[9] for C.
    static std::array<double, 12> Rotated(const std::array<double, 12>& cents, int k);
};
