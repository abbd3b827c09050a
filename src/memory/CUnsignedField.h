#pragma once
// Reads one unsigned number of a memory document a character at a time, the
// way the C library's strtoul reads it with a 32-bit unsigned long: leading
// white space, an optional sign, for base 16 an optional 0x or 0X, then the
// longest run of digits; whatever follows is ignored. No digits give 0, a
// value above 0xFFFFFFFF gives 0xFFFFFFFF, and a minus sign negates modulo
// 2^32, so "-5" reads as 0xFFFFFFFB (how a time written as -5 comes back).
// Taking characters one at a time keeps a field of any length in constant
// memory: a 100 MB field costs no more than "7f0090".
//
// Beside the value it tells whether the field was a number as a whole
// (IsWhole): " 7F0790 " and "-5" are; "", "zz", "12ms", "0x" and
// "ffffffffff" (too large) read as 0, 12, 0 and 0xFFFFFFFF but are not.
#include <cstdint>

class CUnsignedField {
public:
    explicit CUnsignedField(int base) : m_nBase(base) {}

    // Starts a new field.
    void Reset();
    void Put(char c);
    uint32_t Value() const;

    // Nothing but white space so far.
    bool IsBlank() const { return m_stage == Stage::Space; }
    // Digits, with nothing after them but white space, and within 32 bits.
    bool IsWhole() const;

private:
    enum class Stage { Space, Sign, Zero, Prefix, Digits, Trailing, Stopped };

    int Digit(char c) const;  // -1 for a character that is no digit of the base
    void TakeDigit(int digit);
    // A character that is no digit after the number: white space may end a
    // whole field, anything else makes it broken.
    void AfterNumber(char c);

    int m_nBase;
    Stage m_stage = Stage::Space;
    bool m_bNegative = false;
    bool m_bOverflow = false;
    bool m_bJunk = false;  // a character that belongs to no number
    uint64_t m_nValue = 0;
};
