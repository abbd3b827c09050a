// The GS scale-tuning message and its twelve rotations.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "tuning/ScaleTuning.h"

namespace test_scale_tuning {

namespace {

// Copies n bytes from p into a vector, so that a slice of a message or of a message set compares
// with an expected vector in one EXPECT_EQ and a mismatch prints byte by byte.
std::vector<uint8_t> Bytes(const uint8_t* p, size_t n) { return std::vector<uint8_t>(p, p + n); }

TEST(ScaleTuningTest, EqualTemperamentMessage) {
    // Bytes 8 to 19 are the twelve data bytes, 0x40 each for equal temperament; byte 20 is the
    // checksum and byte 21 ends the message.
    const std::vector<uint8_t> expected{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x40,
                                        0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40,
                                        0x40, 0x40, 0x40, 0x40, 0x6F, 0xF7};
    const TuningMessage m = BuildTuningMessage(kEqualTuningBytes.data());
    EXPECT_EQ(Bytes(m.data(), m.size()), expected);
    const TuningMessageSet& set = EqualTemperamentMessages();
    // Turning a row of equal bytes changes nothing, so every slot of the equal set holds this same
    // message, followed by 8 zero bytes that fill the slot.
    for (int k = 0; k < kTuningSlots; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Bytes(set.data() + k * kTuningSlotSize, kTuningMessageLength), expected);
        EXPECT_EQ(Bytes(set.data() + k * kTuningSlotSize + kTuningMessageLength, 8),
                  std::vector<uint8_t>(8, 0));
    }
}

TEST(ScaleTuningTest, Checksums) {
    const struct {
        const char* label;
        TuningBytes bytes;
        uint8_t checksum;
    } cases[] = {
        // 145 of address bytes + 768 = 913 -> 17 -> 0x6F.
        {"equal", kEqualTuningBytes, 0x6F},
        // 145 + 11 * 64 + 47 = 896 = 7 * 128 -> 0x00, not 0x80.
        {"sum a multiple of 128",
         {0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x2F},
         0x00},
        // 145 + 1 -> 146 mod 128 = 18 -> 110.
        {"one byte at 1", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x6E},
        // 145 + 12 * 127 = 1669, mod 128 = 5 -> 123.
        {"all 0x7F",
         {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F},
         0x7B},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TuningMessage m = BuildTuningMessage(c.bytes.data());
        EXPECT_EQ(m[20], c.checksum);
        // Bytes 5 to 20, address through checksum, must sum to a multiple of 128; for the equal
        // case 913 + 0x6F = 1024 = 8 * 128.
        const int sum = std::accumulate(m.begin() + 5, m.begin() + 21, 0);
        EXPECT_EQ(sum % 128, 0);
        EXPECT_EQ(m[21], 0xF7);
    }
}

TEST(ScaleTuningTest, RotationSlotThree) {
    TuningBytes b;
    // Each data byte is 0x30 plus its pitch class, so a slot's order shows how far it was turned.
    for (int i = 0; i < 12; ++i) b[size_t(i)] = uint8_t(0x30 + i);
    const TuningMessageSet set = BuildTuningMessages(b.data());
    const uint8_t* slot3 = set.data() + 3 * kTuningSlotSize;
    const std::vector<uint8_t> data3{0x39, 0x3A, 0x3B, 0x30, 0x31, 0x32,
                                     0x33, 0x34, 0x35, 0x36, 0x37, 0x38};
    // Slot 3 writes byte p at data index (p + 3) mod 12, so data indexes 0 to 2 hold bytes 9 to
    // 11.
    EXPECT_EQ(Bytes(slot3 + 8, 12), data3);
}

TEST(ScaleTuningTest, EverySlotIsTheRowTurnedBySlotSemitones) {
    const TuningBytes b{0x3B, 0x4D, 0x00, 0x7F, 0x40, 0x41, 0x3F, 0x10, 0x70, 0x40, 0x22, 0x55};
    const TuningMessageSet set = BuildTuningMessages(b.data());
    const TuningMessage slot0 = BuildTuningMessage(b.data());
    EXPECT_EQ(Bytes(set.data(), kTuningMessageLength), Bytes(slot0.data(), slot0.size()));
    for (int k = 0; k < kTuningSlots; ++k) {
        SCOPED_TRACE(k);
        const uint8_t* slot = set.data() + k * kTuningSlotSize;
        EXPECT_EQ(Bytes(slot, 8), Bytes(slot0.data(), 8));
        // The deviation written for pitch class p applies to p + k.
        for (int p = 0; p < 12; ++p) EXPECT_EQ(slot[8 + (p + k) % 12], b[size_t(p)]);
        // Turning only reorders the data bytes, so their sum, and with it the checksum, matches
        // slot 0.
        EXPECT_EQ(slot[20], slot0[20]);
        EXPECT_EQ(slot[21], 0xF7);
        EXPECT_EQ(Bytes(slot + 22, 8), std::vector<uint8_t>(8, 0));
    }
}

TEST(ScaleTuningTest, ByteAboveDataRangeIsSentAsTheTopValue) {
    TuningBytes b = kEqualTuningBytes;
    b[4] = 0x90;
    const TuningMessage m = BuildTuningMessage(b.data());
    // Byte 4 lands at message index 12; no byte between F0 and F7 may have its top bit set, and
    // 0x90 goes out as 0x7F.
    for (size_t i = 1; i < 21; ++i) EXPECT_LT(m[i], 0x80) << i;
    EXPECT_EQ(m[12], 0x7F);
}

}  // namespace

}  // namespace test_scale_tuning
