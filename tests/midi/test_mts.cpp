// The MIDI Tuning Standard messages, byte for byte against examples worked
// out by hand from the standard's layout.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "midi/MtsTuning.h"

namespace test_mts {

namespace {

using Bytes = std::vector<uint8_t>;

// Strips the spaces, then reads the text two characters at a time as base-16 pairs. For example,
// "F0 7F" becomes "F07F" and then {0xF0, 0x7F}. Because the loop needs i + 1 < size, an odd last
// character is dropped.
Bytes Hex(const char* text) {
    Bytes b;
    std::string s;
    for (const char* p = text; *p; ++p)
        if (*p != ' ') s += *p;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        b.push_back(uint8_t(std::stoi(s.substr(i, 2), nullptr, 16)));
    return b;
}

TEST(MtsOctaveTuning, ValuesOfDeviations) {
    // A deviation maps to 8192 + cents × 81.92, rounded and held between 0 and 0x3FFF. For
    // example, -5.87 gives 8192 - 480.87 = 7711.13, which rounds to 7711 = 0x1E1F. The value 0.006
    // adds 0.49 and rounds down, while 0.0062 adds 0.508 and rounds up.
    EXPECT_EQ(MtsOctaveTuning::Value(0.0), 0x2000);
    EXPECT_EQ(MtsOctaveTuning::Value(-5.87), 0x1E1F);
    EXPECT_EQ(MtsOctaveTuning::Value(7.82), 0x2281);  // 8192 + 640.61 -> 8833
    EXPECT_EQ(MtsOctaveTuning::Value(0.006), 0x2000);
    EXPECT_EQ(MtsOctaveTuning::Value(0.0062), 0x2001);
    EXPECT_EQ(MtsOctaveTuning::Value(-100.0), 0x0000);
    EXPECT_EQ(MtsOctaveTuning::Value(-150.0), 0x0000);
    EXPECT_EQ(MtsOctaveTuning::Value(99.988), 0x3FFF);
    EXPECT_EQ(MtsOctaveTuning::Value(500.0), 0x3FFF);
    // NaN falls back to the centre value, the same as no deviation.
    EXPECT_EQ(MtsOctaveTuning::Value(std::nan("")), 0x2000);
    // Cents reverses the mapping without rounding: (16383 - 8192) / 81.92 = 99.9878.
    EXPECT_NEAR(MtsOctaveTuning::Cents(0x1E1F), -5.8716, 1e-4);
    EXPECT_NEAR(MtsOctaveTuning::Cents(0x3FFF), 99.9878, 1e-4);
}

TEST(MtsOctaveTuning, EqualTemperamentForChannelOne) {
    MtsOctaveTuning t;
    EXPECT_EQ(t.Encode(),
              Hex("F0 7F 7F 08 09 00 00 01"
                  "40 00 40 00 40 00 40 00 40 00 40 00 40 00 40 00 40 00 40 00 40 00 40 00"
                  "F7"));
    EXPECT_EQ(t.Encode().size(), MtsOctaveTuning::kLength);
}

// Pythagorean tuning, A at 0: C -5.87, C# +7.82, D -1.96, ... as shipped.
TEST(MtsOctaveTuning, PythagoreanByHand) {
    MtsOctaveTuning t;
    t.m_dCents = {-5.87, 7.82, -1.96, -11.73, 1.96, -7.82, 5.87, -3.91, 9.78, 0.00, -9.78, 3.91};
    // C   -5.87:  7711 = 3C 1F      C#  +7.82: 8833 = 45 01
    // D   -1.96:  8031 = 3E 5F      D# -11.73: 7231 = 38 3F
    // E   +1.96:  8353 = 41 21      F   -7.82: 7551 = 3A 7F
    // F#  +5.87:  8673 = 43 61      G   -3.91: 7872 = 3D 40
    // G#  +9.78:  8993 = 46 21      A    0.00: 8192 = 40 00
    // A#  -9.78:  7391 = 39 5F      B   +3.91: 8512 = 42 40
    EXPECT_EQ(t.Encode(),
              Hex("F0 7F 7F 08 09 00 00 01"
                  "3C 1F 45 01 3E 5F 38 3F 41 21 3A 7F 43 61 3D 40 46 21 40 00 39 5F 42 40"
                  "F7"));
    // Decode takes a pointer and a length and gives a value that tests false when the bytes are
    // refused.
    const auto back = MtsOctaveTuning::Decode(t.Encode().data(), MtsOctaveTuning::kLength);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_nChannels, 0x0001);
    // One step of the 14-bit value is 100/8192 cents, so rounding moves a deviation by at most
    // half a step, 100/16384.
    for (size_t pc = 0; pc < 12; ++pc)
        EXPECT_NEAR(back->m_dCents[pc], t.m_dCents[pc], 100.0 / 16384);
}

TEST(MtsOctaveTuning, ChannelBitmap) {
    MtsOctaveTuning t;
    t.m_nChannels = 0xFFFF;  // all sixteen
    const Bytes m = t.Encode();
    // Bytes 5 to 7 hold the sixteen channel bits as 7-bit groups. The first byte has channels 15
    // and 16, the second 8 to 14, and the third 1 to 7.
    EXPECT_EQ(Bytes(m.begin() + 5, m.begin() + 8), Hex("03 7F 7F"));
    t.m_nChannels = uint16_t(1u << 15 | 1u << 7);  // channels 16 and 8
    const Bytes n = t.Encode();
    // Bit 15 becomes 02 in the first byte, and bit 7 becomes 01 in the second.
    EXPECT_EQ(Bytes(n.begin() + 5, n.begin() + 8), Hex("02 01 00"));
    EXPECT_EQ(MtsOctaveTuning::Decode(n.data(), n.size())->m_nChannels, t.m_nChannels);
}

TEST(MtsOctaveTuning, DecodeRefusesWhatIsNotOneWhole) {
    const Bytes good = MtsOctaveTuning().Encode();
    EXPECT_TRUE(MtsOctaveTuning::Decode(good.data(), good.size()));
    Bytes nonRealTime = good;
    nonRealTime[1] = 0x7E;
    // Both the real-time ID 7F and the non-real-time ID 7E at byte 1 are accepted.
    EXPECT_TRUE(MtsOctaveTuning::Decode(nonRealTime.data(), nonRealTime.size()));
    auto refused = [&good](size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return !MtsOctaveTuning::Decode(b.data(), b.size());
    };
    EXPECT_TRUE(refused(1, 0x41));   // not universal
    EXPECT_TRUE(refused(3, 0x09));   // not the tuning standard
    EXPECT_TRUE(refused(4, 0x08));   // the 1-byte form
    EXPECT_TRUE(refused(10, 0x80));  // a data byte with its high bit
    // The message is 33 bytes long, so index 32 is where F7 must be.
    EXPECT_TRUE(refused(32, 0x00));  // no F7
    EXPECT_FALSE(MtsOctaveTuning::Decode(good.data(), good.size() - 1));
    EXPECT_FALSE(MtsOctaveTuning::Decode(nullptr, 0));
}

struct FrequencyCase {
    const char* name;
    double hz;
    const char* data;
};
void PrintTo(const FrequencyCase& row, std::ostream* os) { *os << row.name; }

// Each case gives three bytes: the semitone, then the fraction × 16384 split into two 7-bit bytes.
// For 1286, these are 1286 >> 7 = 0A and 1286 & 127 = 06.
const FrequencyCase kFrequencies[] = {
    {"A440", 440.0, "45 00 00"},
    {"EqualC4", 440.0 * std::exp2(-9.0 / 12.0), "3C 00 00"},
    // 442 Hz: semitone 69.0785, fraction 0.0785 * 16384 = 1286.4 -> 1286 = 0A 06.
    {"A442", 442.0, "45 0A 06"},
    // 415.3047 Hz is G#4 exactly: 68.
    {"EqualGs4", 440.0 * std::exp2(-1.0 / 12.0), "44 00 00"},
    // Just a semitone less 1/32768 of one rounds up into the next semitone.
    {"RoundsIntoTheNext", 440.0 * std::exp2((1.0 - 1.0 / 40000.0) / 12.0), "46 00 00"},
    {"Note0", 440.0 * std::exp2(-69.0 / 12.0), "00 00 00"},
    {"BelowNote0", 1.0, "00 00 00"},
    {"Note127", 440.0 * std::exp2(58.0 / 12.0), "7F 00 00"},
    // The top is one step below 7F 7F 7F, which means "no change".
    {"TopOfTheRange", 440.0 * std::exp2((58.0 + 16383.6 / 16384.0) / 12.0), "7F 7F 7E"},
    {"AboveTheRange", 20000.0, "7F 7F 7E"},
};

class MtsFrequency : public ::testing::TestWithParam<FrequencyCase> {};

TEST_P(MtsFrequency, EncodesAsTheStandardLaysOut) {
    const auto d = MtsNoteTuning::FrequencyData(GetParam().hz);
    EXPECT_EQ(Bytes(d.begin(), d.end()), Hex(GetParam().data));
}

INSTANTIATE_TEST_SUITE_P(Frequencies, MtsFrequency, ::testing::ValuesIn(kFrequencies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MtsNoteTuning, AllKeysInTwoMessagesOfSixtyFour) {
    std::array<double, 128> hz;
    for (int k = 0; k < 128; ++k) hz[size_t(k)] = 442.0 * std::exp2((k - 69) / 12.0);
    // The second argument 0 appears as the program byte 00 in each header.
    const auto messages = MtsNoteTuning::EncodeAllKeys(hz, 0);
    ASSERT_EQ(messages.size(), 2u);
    for (size_t m = 0; m < 2; ++m) {
        const Bytes& b = messages[m];
        // Each message has a 7-byte header whose last byte is the count 0x40, then four bytes per
        // key, then F7: 7 + 256 + 1 = 264.
        ASSERT_EQ(b.size(), 7u + 64 * 4 + 1);
        EXPECT_EQ(Bytes(b.begin(), b.begin() + 7), Hex("F0 7F 7F 08 02 00 40"));
        EXPECT_EQ(b.back(), 0xF7);
        for (size_t i = 0; i < 64; ++i) {
            const int key = int(m * 64 + i);
            // Every key 7.85 cents above equal temperament: its own semitone,
            // fraction 0A 06, up to key 127 which has no next semitone.
            EXPECT_EQ(Bytes(b.begin() + 7 + 4 * i, b.begin() + 11 + 4 * i),
                      Bytes({uint8_t(key), uint8_t(key), 0x0A, 0x06}))
                << "key " << key;
        }
        const auto decoded = MtsNoteTuning::Decode(b.data(), b.size());
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->m_changes.size(), 64u);
        // Decoding gives back the semitone plus the fraction / 16384 with no rounding of its own.
        EXPECT_NEAR(decoded->m_changes[5].m_dSemitones, m * 64 + 5 + 1286.0 / 16384, 1e-12);
    }
}

TEST(MtsNoteTuning, OneChangeByHandAndNoChangeEntriesSkipped) {
    MtsNoteTuning t;
    t.m_nProgram = 3;
    t.m_changes = {{60, 60.5}, {61, 69.0}};  // half a semitone: 8192 = 40 00
    // The header reads program 03 and count 02. Key 60 at 60.5 has fraction 0.5 × 16384 = 8192 =
    // 40 00, and 69.0 gives 45 00 00.
    EXPECT_EQ(t.Encode(), Hex("F0 7F 7F 08 02 03 02  3C 3C 40 00  3D 45 00 00  F7"));
    const Bytes withNoChange = Hex("F0 7F 7F 08 02 00 02  3C 7F 7F 7F  3D 45 00 00  F7");
    const auto d = MtsNoteTuning::Decode(withNoChange.data(), withNoChange.size());
    ASSERT_TRUE(d);
    ASSERT_EQ(d->m_changes.size(), 1u);
    EXPECT_EQ(d->m_changes[0].m_nKey, 0x3D);
    // The count byte says 3, but only one entry is present, so the whole message is refused.
    const Bytes countMismatch = Hex("F0 7F 7F 08 02 00 03  3C 3C 40 00  F7");
    EXPECT_FALSE(MtsNoteTuning::Decode(countMismatch.data(), countMismatch.size()));
}

TEST(MtsNoteTuning, TuningProgramSelectForChannelOne) {
    // Each word holds the status in its low byte, then the two data bytes. After CC 101 and CC 100
    // select a registered parameter, CC 6 gives its value. The sequence sets parameter 4, then
    // parameter 3, and ends with the null parameter 7F 7F.
    EXPECT_EQ(MtsSelectTuningProgram(0, 0),
              (std::vector<uint32_t>{0x0065B0, 0x0464B0, 0x0006B0, 0x0065B0, 0x0364B0, 0x0006B0,
                                     0x7F64B0, 0x7F65B0}));
    // The first argument is the value for parameter 4, and the second is the value for parameter
    // 3.
    EXPECT_EQ(MtsSelectTuningProgram(1, 5)[2], 0x0106B0u);
    EXPECT_EQ(MtsSelectTuningProgram(1, 5)[5], 0x0506B0u);
}

}  // namespace

}  // namespace test_mts
