// The base frequency: MIDI coarse and fine tuning, the dialog field, the
// profile value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tuning/BaseFrequency.h"
#include "tuning/CBaseTuning.h"

namespace test_base_frequency {

namespace {

using Words = std::vector<uint32_t>;

// Packs a control change on the first channel as a short MIDI word: status 0xB0 in the low byte,
// controller number in the next, value in the third. For example, Cc(0x06, 0x40) gives 0x4006B0.
uint32_t Cc(int number, int value) { return 0xB0u | uint32_t(number) << 8 | uint32_t(value) << 16; }

// RPN 0/2 (coarse tuning) through controllers 101 and 100, the data byte through controller 6,
// then RPN 127/127 to deselect. The data byte is 64 plus the semitones: 0x3A = 58 is -6, and 0x45
// = 69 is +5.
Words Coarse(int data) { return {0x0065B0, 0x0264B0, Cc(0x06, data), 0x7F64B0, 0x7F65B0}; }

// RPN 0/1 (fine tuning), with the 14-bit value sent as its high 7 bits on controller 6 and its low
// 7 bits on controller 38.
Words Fine(int msb, int lsb) {
    return {0x0065B0, 0x0164B0, Cc(0x06, msb), Cc(0x26, lsb), 0x7F64B0, 0x7F65B0};
}

// Joins a coarse sequence and a fine sequence so the pair compares as one vector.
Words operator+(Words a, const Words& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

double CentsFrom440(double hz) { return 1200.0 * std::log2(hz / 440.0); }

// Where the device ends up, in cents from 440 Hz, from what was sent.
double DeviceCents(const BaseTuningSplit& s) {
    // The fine value is 14 bits centred on 8192, and 81.92 units make one cent. For example, 442
    // Hz sends 0x45/0x03: 69·128+3−8192 = 643 units, or 7.849 cents, against the true 7.85.
    const int units = s.msb * 128 + s.lsb - 8192;
    return 100.0 * s.semitones + units / 81.92;
}

// Each frequency is checked on the free function and on a fresh CBaseTuning. With no coarse tuning
// sent yet, both must give the same words, and near 440 they send fine tuning alone.
TEST(BaseTuningTest, Examples) {
    const struct {
        double hz;
        Words words;
    } cases[] = {
        {440.0, Fine(0x40, 0x00)},
        {442.0, Fine(0x45, 0x03)},
        {438.0, Fine(0x3A, 0x7A)},
        {300.0, Coarse(0x3A) + Fine(0x17, 0x53)},
        {600.0, Coarse(0x45) + Fine(0x57, 0x53)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BaseTuningMessages(c.hz, nullptr), c.words) << c.hz;
        CBaseTuning fresh;
        EXPECT_EQ(fresh.Messages(c.hz), c.words) << c.hz;
    }
    EXPECT_EQ(Coarse(0x3A).front(), 0x0065B0u);  // B0 65 00
}

// Each row gives a pitch in cents from 440 Hz, built back into hertz, and the whole semitones, the
// remainder and the 14-bit offset the split must produce.
TEST(BaseTuningTest, SplitExamples) {
    const struct {
        double cents;
        int h;
        double f;
        int e;
    } cases[] = {
        {-163.0, -1, -63.0, -5160}, {7.85, 0, 7.85, 643}, {-663.05, -6, -63.05, -5164},
        {536.95, 5, 36.95, 3027},   {0.0, 0, 0.0, 0},
    };
    for (const auto& c : cases) {
        const BaseTuningSplit s = SplitBaseTuning(440.0 * std::pow(2.0, c.cents / 1200.0));
        EXPECT_NEAR(s.cents, c.cents, 1e-9);
        EXPECT_EQ(s.semitones, c.h) << c.cents;
        EXPECT_NEAR(s.fine, c.f, 1e-9) << c.cents;
        EXPECT_EQ(s.fineValue, c.e) << c.cents;
    }
}

// The split must add back to the exact cents, keep the remainder strictly within ±100, keep both
// data bytes 7-bit, and land the device within 0.02 cents.
void ExpectSoundSplit(double hz) {
    const BaseTuningSplit s = SplitBaseTuning(hz);
    const double d = CentsFrom440(hz);
    EXPECT_NEAR(100.0 * s.semitones + s.fine, d, 1e-9) << hz;
    EXPECT_GT(s.fine, -100.0) << hz;
    EXPECT_LT(s.fine, 100.0) << hz;
    EXPECT_GE(s.msb, 0) << hz;
    EXPECT_LE(s.msb, 127) << hz;
    EXPECT_GE(s.lsb, 0) << hz;
    EXPECT_LE(s.lsb, 127) << hz;
    EXPECT_NEAR(DeviceCents(s), d, 0.02) << hz;
    // Fine tuning is always among the words sent.
    const Words w = BaseTuningMessages(hz, nullptr);
    ASSERT_GE(w.size(), 6u) << hz;
    EXPECT_EQ(Words(w.end() - 6, w.end()), Fine(s.msb, s.lsb)) << hz;
}

// Base frequencies close to a whole number of semitones from 440 Hz:
// 415.30 Hz lies just above -100 cents, 466.16 Hz just below +100, 523.25 Hz
// just below +300.
TEST(BaseTuningTest, NearMultiplesOfASemitone) {
    // Equal-tempered pitches around A4, each lying a hair above or below a whole number of
    // semitones from 440 Hz.
    for (double hz : {415.30, 466.16, 523.25, 329.63, 349.23, 369.99, 392.00, 554.37, 587.33}) {
        SCOPED_TRACE(hz);
        ExpectSoundSplit(hz);
    }
    // Within a hair of a whole semitone on either side.
    for (int semitone = -6; semitone <= 5; ++semitone) {
        for (double offset :
             {-0.01, -0.0061, -0.006, -0.0001, -1e-9, 0.0, 1e-9, 0.0001, 0.006, 0.01}) {
            // Frequencies outside 300–600 Hz are skipped; that range runs from about -663 to +537
            // cents, so semitones -6 to 5 cover all of it.
            const double hz = 440.0 * std::pow(2.0, (100.0 * semitone + offset) / 1200.0);
            if (hz < 300.0 || hz > 600.0) continue;
            SCOPED_TRACE(semitone * 100 + offset);
            ExpectSoundSplit(hz);
        }
    }
    // 99.997 cents: a plain split gives h = 0 and a fine value of +8192, one
    // past the range, and no fine tuning would be sent at all. The semitone
    // moves into coarse tuning instead, and fine tuning is 0.
    const double hz = 440.0 * std::pow(2.0, 99.997 / 1200.0);
    const BaseTuningSplit s = SplitBaseTuning(hz);
    EXPECT_EQ(s.semitones, 1);
    EXPECT_EQ(BaseTuningMessages(hz, nullptr), Coarse(0x41) + Fine(0x40, 0x00));
}

// 30001 steps of 0.01 Hz from 300 to 600 inclusive. ASSERT stops at the first bad frequency
// instead of reporting thousands.
TEST(BaseTuningTest, SweepOfTheWholeRange) {
    for (int i = 0; i <= 30000; ++i) {
        const double hz = 300.0 + i * 0.01;
        const BaseTuningSplit s = SplitBaseTuning(hz);
        const double d = CentsFrom440(hz);
        ASSERT_TRUE(s.msb >= 0 && s.msb <= 127 && s.lsb >= 0 && s.lsb <= 127) << hz;
        ASSERT_NEAR(100.0 * s.semitones + s.fine, d, 1e-9) << hz;
        ASSERT_NEAR(DeviceCents(s), d, 0.02) << hz;
        ASSERT_GE(s.semitones, -6) << hz;
        ASSERT_LE(s.semitones, 6) << hz;
    }
}

TEST(BaseTuningTest, CoarseGoesBackToZeroAfterANonZeroCoarse) {
    // One object keeps m_bCoarseSent across calls, so each expectation depends on the calls before
    // it. 440 first sends no coarse tuning because none has been sent yet.
    CBaseTuning tuning;
    EXPECT_EQ(tuning.Messages(440.0), Fine(0x40, 0x00));
    EXPECT_EQ(tuning.Messages(300.0), Coarse(0x3A) + Fine(0x17, 0x53));
    EXPECT_TRUE(tuning.m_bCoarseSent);
    EXPECT_EQ(tuning.Messages(600.0), Coarse(0x45) + Fine(0x57, 0x53));
    // Back within a semitone of 440 Hz: coarse 64 undoes the +5 semitones.
    EXPECT_EQ(tuning.Messages(442.0), Coarse(0x40) + Fine(0x45, 0x03));
    EXPECT_FALSE(tuning.m_bCoarseSent);
    // Once undone, not again.
    EXPECT_EQ(tuning.Messages(440.0), Fine(0x40, 0x00));
    // The same value confirmed twice is sent twice.
    EXPECT_EQ(tuning.Messages(300.0), Coarse(0x3A) + Fine(0x17, 0x53));
    EXPECT_EQ(tuning.Messages(300.0), Coarse(0x3A) + Fine(0x17, 0x53));
}

TEST(BaseTuningTest, NoMessagesForAFrequencyNoDeviceCanTake) {
    // Zero, a negative value, infinity and NaN give no words, and the coarse flag passed in is
    // still true afterwards.
    for (double hz : {0.0, -440.0, HUGE_VAL, std::nan("")}) {
        bool coarse = true;
        EXPECT_TRUE(BaseTuningMessages(hz, &coarse).empty()) << hz;
        EXPECT_TRUE(coarse);
    }
}

TEST(BaseTuningTest, CoarseBeyondTwoOctavesIsNotSent) {
    // 2000 Hz is 26 semitones up: fine tuning only.
    const BaseTuningSplit s = SplitBaseTuning(2000.0);
    EXPECT_EQ(s.semitones, 26);
    bool coarse = false;
    // Coarse tuning is left out, yet the fine words are still sent and the flag reports false.
    EXPECT_EQ(BaseTuningMessages(2000.0, &coarse), Fine(s.msb, s.lsb));
    EXPECT_FALSE(coarse);
}

// Leading white space is skipped and trailing text ignored, so "442,5" stops at the comma.
// Infinity, NaN, full-width digits and a leading ideographic space are refused. "-5" reads as a
// number here, since the range is checked separately.
TEST(FrequencyTextTest, ReadsLikePercentLf) {
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"442", true, 442.0},
        {" 442abc", true, 442.0},
        {"\t\n 300", true, 300.0},
        {"+442.5Hz", true, 442.5},
        {"600.01", true, 600.01},
        {"1e3", true, 1000.0},
        {"442,5", true, 442.0},
        {".5", true, 0.5},
        {"-5", true, -5.0},
        {"", false, 0.0},
        {"   ", false, 0.0},
        {"abc", false, 0.0},
        {"-", false, 0.0},
        {".", false, 0.0},
        {"inf", false, 0.0},
        {"nan", false, 0.0},
        {"\xEF\xBC\x94\xEF\xBC\x94\xEF\xBC\x92", false, 0.0},  // full-width 442
        {"\xE3\x80\x80"
         "442",
         false, 0.0},  // after a full-width space
    };
    for (const auto& c : cases) {
        double value = -1.0;
        EXPECT_EQ(ReadFrequencyText(QString::fromUtf8(c.text), &value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// Fifteen significant digits hide binary noise, so 0.1+0.2 prints as "0.3", while 1/3 keeps all
// fifteen.
TEST(FrequencyTextTest, FormatsAtFifteenSignificantDigits) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {440.0, "440"},
        {442.5, "442.5"},
        {300.0, "300"},
        {600.0, "600"},
        {1000.0, "1000"},
        {0.1 + 0.2, "0.3"},
        {415.3, "415.3"},
        {1e20, "1e+20"},
        {123456789012345678.0, "1.23456789012346e+17"},
        {1.0 / 3.0, "0.333333333333333"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFrequencyText(c.value), QString::fromLatin1(c.text));
}

// Both ends are inside the range, and NaN is outside it.
TEST(FrequencyTextTest, RangeIncludesItsEnds) {
    EXPECT_TRUE(IsBaseFrequencyInRange(300.0));
    EXPECT_TRUE(IsBaseFrequencyInRange(600.0));
    EXPECT_TRUE(IsBaseFrequencyInRange(440.0));
    EXPECT_FALSE(IsBaseFrequencyInRange(299.99));
    EXPECT_FALSE(IsBaseFrequencyInRange(600.01));
    EXPECT_FALSE(IsBaseFrequencyInRange(1000.0));
    EXPECT_FALSE(IsBaseFrequencyInRange(std::nan("")));
}

// Zero, negative, non-finite or unreadable stored text gives 440. 1000 and 250 are kept although
// the dialog would refuse them: this reader checks no range.
TEST(ProfileFrequencyTest, ReadsLikeStrtodWith440ForNothing) {
    const struct {
        const char* stored;
        double value;
    } cases[] = {
        {"440.0", 440.0}, {"442.500000", 442.5}, {" 442.5x", 442.5}, {"1000", 1000.0},
        {"0", 440.0},     {"", 440.0},           {"abc", 440.0},     {"0.0", 440.0},
        {"-5", 440.0},    {"1e999", 440.0},      {"inf", 440.0},     {"250", 250.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseProfileFrequency(QString::fromUtf8(c.stored)), c.value) << c.stored;
}

// Six decimals, so 300.0000004 is stored as 300.000000, while 442.5 survives the round trip
// exactly.
TEST(ProfileFrequencyTest, WritesSixDecimalsAndReadsBack) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {442.5, "442.500000"},
        {440.0, "440.000000"},
        {1000.0, "1000.000000"},
        {300.0000004, "300.000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatProfileFrequency(c.value), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(ParseProfileFrequency(FormatProfileFrequency(442.5)), 442.5);
}

}  // namespace

}  // namespace test_base_frequency
