#pragma once
// Reads one unsigned number of a memory document a character at a time, the
// way the C library's strtoul reads it with a 32-bit unsigned long: leading
// white space, an optional sign, for base 16 an optional 0x or 0X, then the
// longest run of digits; whatever follows is ignored. No digits give 0, a
// value above 0xFFFFFFFF gives 0xFFFFFFFF, and a minus sign negates modulo
// 2^32, so "-5" reads as 0xFFFFFFFB (how a time written as -5 comes back).
// Taking characters one at a time keeps a field of any length in constant
// memory: a 100 MB field costs no more than "7f0090".
#include <cstdint>

class CUnsignedField {
public:
    explicit CUnsignedField(int base) : m_nBase(base) {}

    // Starts a new field.
    void Reset();
    void Put(char c);
    uint32_t Value() const;

private:
    enum class Stage { Space, Sign, Zero, Prefix, Digits, Stopped };

    int Digit(char c) const;  // -1 for a character that is no digit of the base
    void TakeDigit(int digit);

    int m_nBase;
    Stage m_stage = Stage::Space;
    bool m_bNegative = false;
    bool m_bOverflow = false;
    uint64_t m_nValue = 0;
};
