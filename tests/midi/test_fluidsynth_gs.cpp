// The GS scale-tuning message as the General MIDI synthesizer reads it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "midi/GsScaleTuning.h"

namespace test_fluidsynth_gs {

namespace {

// Equal temperament for part 1: F0 41 10 42 12 40 11 40, twelve 0x40, 6F, F7.
std::vector<uint8_t> Equal() {
    // The message is 22 bytes: F0 at index 0, then the maker, device, model and data-set bytes at
    // 1 to 4, a three-byte address at 5 to 7, twelve data bytes at 8 to 19, the checksum at 20 and
    // F7 at 21.
    std::vector<uint8_t> m = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x40};
    m.insert(m.end(), 12, 0x40);
    m.push_back(0x6F);
    m.push_back(0xF7);
    return m;
}

TEST(GsScaleTuning, ReadsEqualTemperament) {
    const auto m = Equal();
    const auto tuning = GsScaleTuning::Decode(m.data(), m.size());
    ASSERT_TRUE(tuning);
    // Each data byte is read as cents offset from 0x40, so twelve 0x40 bytes give twelve zeros.
    for (int c : tuning->m_nCents) EXPECT_EQ(c, 0);
    // The checksum covers bytes 5 to 19: 0x40 + 0x11 + 0x40 + 12 × 0x40 = 913, 913 mod 128 = 17,
    // and 128 − 17 = 111 = 0x6F.
    EXPECT_EQ(GsScaleTuning::Checksum(m.data(), 5, 20), 0x6F);
}

TEST(GsScaleTuning, ReadsEachPitchClassAndTheRangeEnds) {
    auto m = Equal();
    const uint8_t bytes[12] = {0x00, 0x7F, 0x41, 0x3F, 0x40, 0x4A,
                               0x36, 0x40, 0x40, 0x31, 0x40, 0x5E};
    // Bytes go in pitch-class order from C, each decoded as byte − 64: 0x00 → −64, 0x7F → 63, 0x31
    // (49) → −15, 0x5E (94) → 30.
    std::copy(bytes, bytes + 12, m.begin() + 8);
    // The data changed, so the checksum must be recomputed, or Decode refuses the message.
    m[20] = GsScaleTuning::Checksum(m.data(), 5, 20);
    const auto tuning = GsScaleTuning::Decode(m.data(), m.size());
    ASSERT_TRUE(tuning);
    const std::array<int, 12> cents = {-64, 63, 1, -1, 0, 10, -10, 0, 0, -15, 0, 30};
    EXPECT_EQ(tuning->m_nCents, cents);
}

TEST(GsScaleTuning, AcceptsTheChecksumZero) {
    auto m = Equal();
    // Bytes 5..19 sum to 913 with twelve 0x40; +63 cents on C and +48 on C#
    // bring them to 1024 = 8 x 128.
    m[8] = 0x7F;
    m[9] = 0x70;
    // A sum that is a whole multiple of 128 must give 0, not 128.
    m[20] = 0x00;
    const auto tuning = GsScaleTuning::Decode(m.data(), m.size());
    ASSERT_TRUE(tuning);
    EXPECT_EQ(tuning->m_nCents[0], 63);
    EXPECT_EQ(tuning->m_nCents[1], 48);
    EXPECT_EQ(GsScaleTuning::Checksum(m.data(), 5, 20), 0x00);
}

struct BadRow {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;
};

// Lets gtest print the row's name rather than its raw bytes.
void PrintTo(const BadRow& row, std::ostream* os) { *os << row.name; }

class GsScaleTuningBad : public ::testing::TestWithParam<BadRow> {};

TEST_P(GsScaleTuningBad, IsRefused) {
    auto m = Equal();
    // Each row spoils one property of an otherwise valid message, so each refusal has a single
    // cause.
    GetParam().spoil(m);
    EXPECT_FALSE(GsScaleTuning::Decode(m.data(), m.size()));
}

// Changes one address byte and keeps the checksum right, so that only the
// address is wrong.
auto Address(size_t at, uint8_t value) {
    return [at, value](std::vector<uint8_t>& m) {
        m[at] = value;
        m[20] = GsScaleTuning::Checksum(m.data(), 5, 20);
    };
}

// The bad rows cover several kinds of fault: 0x70 is one above the right checksum 0x6F, changing
// byte 12 by one leaves the checksum wrong by one, and either length off by one byte is refused.
INSTANTIATE_TEST_SUITE_P(
    Messages, GsScaleTuningBad,
    ::testing::Values(BadRow{"Empty", [](auto& m) { m.clear(); }},
                      BadRow{"ChecksumOffByOne", [](auto& m) { m[20] = 0x70; }},
                      BadRow{"DataChangedChecksumKept", [](auto& m) { m[12] = 0x41; }},
                      BadRow{"TwentyOneBytes", [](auto& m) { m.erase(m.begin() + 19); }},
                      BadRow{"TwentyThreeBytes", [](auto& m) { m.insert(m.begin() + 19, 0x40); }},
                      BadRow{"NoEnd", [](auto& m) { m[21] = 0x40; }},
                      BadRow{"NoStart", [](auto& m) { m[0] = 0xF1; }},
                      BadRow{"Yamaha", [](auto& m) { m[1] = 0x43; }},
                      BadRow{"DeviceId17", [](auto& m) { m[2] = 0x11; }},
                      BadRow{"ModelSc55", [](auto& m) { m[3] = 0x45; }},
                      BadRow{"RequestNotDataSet", [](auto& m) { m[4] = 0x11; }},
                      BadRow{"AddressHigh", Address(5, 0x41)},
                      BadRow{"AddressOfPart2", Address(6, 0x12)},
                      BadRow{"AddressOfDrumPart", Address(6, 0x10)},
                      BadRow{"AddressStartsAtCSharp", Address(7, 0x41)},
                      // 0xC0 and 0x40 weigh the same modulo 128: only the range check sees it.
                      BadRow{"DataByteAbove7F", [](auto& m) { m[10] = 0xC0; }},
                      BadRow{"ChecksumAbove7F", [](auto& m) { m[20] = 0xEF; }}),
    [](const auto& info) { return std::string(info.param.name); });

// The length of 22 is right, but the buffer itself is null.
TEST(GsScaleTuning, RefusesANullBuffer) { EXPECT_FALSE(GsScaleTuning::Decode(nullptr, 22)); }

// Exact cents go with a message only when they round to its data bytes, as
// the program makes them (half up, held to -64..+63).
TEST(GsScaleTuning, ExactCentsMatchTheBytesTheyRoundTo) {
    GsScaleTuning t;
    // Half up with clamping: −15.64 → −16, 0.5 → 1, −0.5 → 0, 70 → 63 and −70 → −64, but −15.4 →
    // −15 misses −16; entries left out of a row are zero.
    t.m_nCents = {-16, 0, 1, -1, 63, -64, 0, 0, 0, 0, 0, 0};
    const struct {
        const char* name;
        std::array<double, 12> cents;
        bool matches;
    } rows[] = {
        {"rounded", {-15.64, 0.49, 0.5, -0.51, 63.4, -64.4}, true},
        {"heldAtTheEnds", {-15.64, 0.0, 1.0, -1.0, 70.0, -70.0}, true},
        {"oneCentOff", {-15.4, 0.0, 1.0, -1.0, 63.0, -64.0}, false},
        {"halfDown", {-16.0, -0.5, 1.0, -1.0, 63.0, -64.0}, true},
        {"notANumber", {std::nan(""), 0.0, 1.0, -1.0, 63.0, -64.0}, false},
    };
    for (const auto& row : rows) EXPECT_EQ(t.Matches(row.cents), row.matches) << row.name;
}

TEST(GsScaleTuning, RotatedCentsMoveAsTheSlotsBytesDo) {
    std::array<double, 12> cents{};
    // The 0.25 fraction marks each value, so a moved entry shows where it came from.
    for (int pc = 0; pc < 12; ++pc) cents[size_t(pc)] = pc + 0.25;
    // Rotating by 3 gives result[i] = cents[(i − 3) mod 12], so index 0 receives index 9 (A).
    const auto slot3 = GsScaleTuning::Rotated(cents, 3);
    EXPECT_EQ(slot3[0], 9.25) << "slot 3: A's deviation moves to C";
    EXPECT_EQ(slot3[3], 0.25);
    EXPECT_EQ(GsScaleTuning::Rotated(cents, 0), cents);
    // A shift of 15 acts like 3, so shifts count modulo 12.
    EXPECT_EQ(GsScaleTuning::Rotated(cents, 12 + 3), slot3);
}

}  // namespace

}  // namespace test_fluidsynth_gs
