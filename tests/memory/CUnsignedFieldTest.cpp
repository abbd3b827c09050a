// Number fields of the memory document read the way strtoul reads them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "memory/CUnsignedField.h"

namespace c_unsigned_field_test {

namespace {
struct Case {
    const char* text;
    int base;
    uint32_t value;
    bool whole;  // a number and nothing else but blanks, within 32 bits
};

const Case kCases[] = {
    {"7f0090", 16, 0x7f0090, true},
    {"7F0090", 16, 0x7f0090, true},
    {"0x7f0490", 16, 0x7f0490, true},
    {"0X7F0490", 16, 0x7f0490, true},
    {"  \t7f", 16, 0x7f, true},
    {"+80", 16, 0x80, true},
    {"-1", 16, 0xFFFFFFFF, true},
    {"ffffffff", 16, 0xFFFFFFFF, true},
    {"100000000", 16, 0xFFFFFFFF, false},  // above 32 bits: saturates
    {"0x", 16, 0, false},                  // the 0 before the x
    {"0xg1", 16, 0, false},
    {"0x0x5", 16, 0, false},
    {"00000000000000000000007f", 16, 0x7f, true},
    {"7f0090x", 16, 0x7f0090, false},  // stops at the first non-digit
    {"g", 16, 0, false},
    {"", 16, 0, false},
    {"-", 16, 0, false},
    {"1800", 10, 1800, true},
    {"  +1800", 10, 1800, true},
    {"-5", 10, 0xFFFFFFFB, true},  // a negative time written by "%d"
    {"-2147483648", 10, 0x80000000, true},
    {"4294967295", 10, 0xFFFFFFFF, true},
    {"4294967296", 10, 0xFFFFFFFF, false},
    {"99999999999999999999999", 10, 0xFFFFFFFF, false},
    {"-99999999999", 10, 0xFFFFFFFF, false},
    {"12ms", 10, 12, false},
    {"1 2", 10, 1, false},
    {" 7F0790 ", 16, 0x7f0790, true},  // blanks around a number, as hand-edited files have
    {"0 ", 16, 0, true},
    {"30 \r", 10, 30, true},
    {"0x10", 10, 0, false},  // no prefix in decimal
    {"abc", 10, 0, false},
    {"\r", 10, 0, false},
};
}  // namespace

TEST(CUnsignedField, ReadsLikeStrtoulWith32BitLong) {
    for (const Case& c : kCases) {
        CUnsignedField field(c.base);
        field.Reset();
        for (const char* p = c.text; *p; ++p) field.Put(*p);
        EXPECT_EQ(field.Value(), c.value) << '"' << c.text << "\" base " << c.base;
        EXPECT_EQ(field.IsWhole(), c.whole) << '"' << c.text << "\" base " << c.base;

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

}  // namespace c_unsigned_field_test
