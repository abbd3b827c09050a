#include "tuning/ScaleTuning.h"

#include <algorithm>
#include <cmath>

uint8_t TuningByte(double cents) {
    const double byte = std::floor(cents + 0.5) + 64.0;
    // Written so that a NaN, which no reader of ours produces, lands on 0x40.
    if (byte >= 127.0) return 0x7F;
    if (byte <= 0.0) return 0x00;
    if (!(byte > 0.0)) return 0x40;
    return uint8_t(byte);
}

uint8_t TuningChecksum(const uint8_t* message) {
    int sum = 0;
    for (int i = 5; i <= 19; ++i) sum += message[i];
    return uint8_t((128 - sum % 128) % 128);
}

namespace {

void WriteMessage(uint8_t* out, const uint8_t bytes[12], int rotation) {
    static constexpr uint8_t header[8] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x40};
    std::copy(std::begin(header), std::end(header), out);
    for (int m = 0; m < 12; ++m) {
        const uint8_t b = bytes[(m - rotation + 12) % 12];
        out[8 + m] = std::min<uint8_t>(b, 0x7F);
    }
    out[20] = TuningChecksum(out);
    out[21] = 0xF7;
}

}  // namespace

TuningMessage BuildTuningMessage(const uint8_t bytes[12]) {
    TuningMessage message{};
    WriteMessage(message.data(), bytes, 0);
    return message;
}

TuningMessageSet BuildTuningMessages(const uint8_t bytes[12]) {
    TuningMessageSet set{};
    for (int k = 0; k < kTuningSlots; ++k) WriteMessage(set.data() + k * kTuningSlotSize, bytes, k);
    return set;
}

const TuningMessageSet& EqualTemperamentMessages() {
    static const TuningMessageSet set = BuildTuningMessages(kEqualTuningBytes.data());
    return set;
}
