#include "midi/GsScaleTuning.h"

#include <algorithm>
#include <cmath>

namespace {
// Start, manufacturer (Roland), device 0x10, model GS, command DT1 (data
// set), then the address of part 1's scale tuning for C.
constexpr uint8_t kHeader[GsScaleTuning::kFirstDataByte] = {0xF0, 0x41, 0x10, 0x42,
                                                            0x12, 0x40, 0x11, 0x40};
constexpr size_t kFirstChecksummed = 5;  // the address and the data count
}  // namespace

uint8_t GsScaleTuning::Checksum(const uint8_t* bytes, size_t from, size_t to) {
    unsigned sum = 0;
    for (size_t i = from; i < to; ++i) sum += bytes[i];
    return uint8_t((128 - sum % 128) % 128);
}

std::optional<GsScaleTuning> GsScaleTuning::Decode(const uint8_t* bytes, size_t length) {
    if (!bytes || length != kLength) return std::nullopt;
    for (size_t i = 0; i < kFirstDataByte; ++i)
        if (bytes[i] != kHeader[i]) return std::nullopt;
    // A byte with its top bit set inside the message would end it on a real
    // MIDI line; the checksum alone would not see 0x80 + x in place of x.
    for (size_t i = kFirstDataByte; i <= kChecksumByte; ++i)
        if (bytes[i] > 0x7F) return std::nullopt;
    if (bytes[kChecksumByte] != Checksum(bytes, kFirstChecksummed, kChecksumByte))
        return std::nullopt;
    if (bytes[kLength - 1] != 0xF7) return std::nullopt;

    GsScaleTuning tuning;
    for (size_t pc = 0; pc < 12; ++pc) tuning.m_nCents[pc] = int(bytes[kFirstDataByte + pc]) - 64;
    return tuning;
}

bool GsScaleTuning::Matches(const std::array<double, 12>& exact) const {
    for (size_t pc = 0; pc < 12; ++pc) {
        const double c = exact[pc];
        if (!std::isfinite(c)) return false;
        const double whole = std::clamp(std::floor(c + 0.5), -64.0, 63.0);
        if (int(whole) != m_nCents[pc]) return false;
    }
    return true;
}

std::array<double, 12> GsScaleTuning::Rotated(const std::array<double, 12>& cents, int k) {
    std::array<double, 12> out{};
    for (int m = 0; m < 12; ++m) out[size_t(m)] = cents[size_t(((m - k) % 12 + 12) % 12)];
    return out;
}
