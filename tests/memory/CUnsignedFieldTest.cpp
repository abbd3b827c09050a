// Number fields of the memory document read the way strtoul reads them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "memory/CUnsignedField.h"

namespace {
struct Case {
    const char* text;
    int base;
    uint32_t value;
};

const Case kCases[] = {
    {"7f0090", 16, 0x7f0090},
    {"7F0090", 16, 0x7f0090},
    {"0x7f0490", 16, 0x7f0490},
    {"0X7F0490", 16, 0x7f0490},
    {"  \t7f", 16, 0x7f},
    {"+80", 16, 0x80},
    {"-1", 16, 0xFFFFFFFF},
    {"ffffffff", 16, 0xFFFFFFFF},
    {"100000000", 16, 0xFFFFFFFF},  // above 32 bits: saturates
    {"0x", 16, 0},                  // the 0 before the x
    {"0xg1", 16, 0},
    {"0x0x5", 16, 0},
    {"00000000000000000000007f", 16, 0x7f},
    {"7f0090x", 16, 0x7f0090},  // stops at the first non-digit
    {"g", 16, 0},
    {"", 16, 0},
    {"-", 16, 0},
    {"1800", 10, 1800},
    {"  +1800", 10, 1800},
    {"-5", 10, 0xFFFFFFFB},  // a negative time written by "%d"
    {"-2147483648", 10, 0x80000000},
    {"4294967295", 10, 0xFFFFFFFF},
    {"4294967296", 10, 0xFFFFFFFF},
    {"99999999999999999999999", 10, 0xFFFFFFFF},
    {"-99999999999", 10, 0xFFFFFFFF},
    {"12ms", 10, 12},
    {"1 2", 10, 1},
    {"0x10", 10, 0},  // no prefix in decimal
    {"abc", 10, 0},
    {"\r", 10, 0},
};
}  // namespace

TEST(CUnsignedField, ReadsLikeStrtoulWith32BitLong) {
    for (const Case& c : kCases) {
        CUnsignedField field(c.base);
        field.Reset();
        for (const char* p = c.text; *p; ++p) field.Put(*p);
        EXPECT_EQ(field.Value(), c.value) << '"' << c.text << "\" base " << c.base;

        // Below the 32-bit saturation the C library (64-bit here) agrees
        // in its low 32 bits.
        if (c.value != 0xFFFFFFFF) {
            EXPECT_EQ(uint32_t(std::strtoull(c.text, nullptr, c.base)), c.value)
                << '"' << c.text << '"';
        }
    }
}

TEST(CUnsignedField, ResetStartsAFreshField) {
    CUnsignedField field(16);
    for (char c : std::string("-0x7f")) field.Put(c);
    field.Reset();
    for (char c : std::string("10")) field.Put(c);
    EXPECT_EQ(field.Value(), 0x10u);
}
