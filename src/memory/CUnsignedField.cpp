/*
 * Feeds characters through a small state machine: Put moves m_stage from leading space through an
 * optional sign and, for base 16, a 0 and x prefix, to digits and trailing space, while Stopped
 * absorbs everything after a broken field. Value and IsWhole read the state at any point.
 */
#include "memory/CUnsignedField.h"

namespace {
// The six characters C's isspace accepts in the C locale.
bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
}  // namespace

void CUnsignedField::Reset() {
    m_stage = Stage::Space;
    m_bNegative = false;
    m_bOverflow = false;
    m_bJunk = false;
    m_nValue = 0;
}

// Letters give 10..35, so base 16 takes a-f and A-F, while in base 10 an 'a' (10) is no digit.
int CUnsignedField::Digit(char c) const {
    int digit = -1;
    if (c >= '0' && c <= '9')
        digit = c - '0';
    else if (c >= 'a' && c <= 'z')
        digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'Z')
        digit = c - 'A' + 10;
    return digit < m_nBase ? digit : -1;
}

// Accumulation stops once past 32 bits, so the 64-bit value never wraps: for "ffffffffff" the
// ninth f pushes past 0xFFFFFFFF and sets the flag.
void CUnsignedField::TakeDigit(int digit) {
    m_stage = Stage::Digits;
    if (m_bOverflow) return;
    m_nValue = m_nValue * uint64_t(m_nBase) + uint64_t(digit);
    if (m_nValue > 0xFFFFFFFFu) m_bOverflow = true;
}

void CUnsignedField::AfterNumber(char c) {
    if (IsCSpace(c)) {
        m_stage = Stage::Trailing;
        return;
    }
    m_bJunk = true;
    m_stage = Stage::Stopped;
}

void CUnsignedField::Put(char c) {
    switch (m_stage) {
        case Stage::Space:
            if (IsCSpace(c)) return;
            if (c == '+' || c == '-') {
                m_bNegative = c == '-';
                m_stage = Stage::Sign;
                return;
            }
            [[fallthrough]];
        case Stage::Sign:
            // This 0 adds nothing to the value, so it is not taken: "0x1F" goes Zero, Prefix, then
            // 1 and F for 31.
            if (m_nBase == 16 && c == '0') {
                m_stage = Stage::Zero;  // a digit, and perhaps the start of 0x
                return;
            }
            if (int digit = Digit(c); digit >= 0) {
                TakeDigit(digit);
            } else {
                m_bJunk = true;  // no digits at all: the value stays 0
                m_stage = Stage::Stopped;
            }
            return;
        case Stage::Zero:
            if (c == 'x' || c == 'X') {
                m_stage = Stage::Prefix;
                return;
            }
            [[fallthrough]];
        case Stage::Digits:
            if (int digit = Digit(c); digit >= 0)
                TakeDigit(digit);
            else
                AfterNumber(c);
            return;
        case Stage::Prefix:
            // "0x" without a hex digit after it reads as the 0 before the x.
            if (int digit = Digit(c); digit >= 0) {
                TakeDigit(digit);
            } else {
                m_bJunk = true;
                m_stage = Stage::Stopped;
            }
            return;
        case Stage::Trailing:
            if (!IsCSpace(c)) {
                m_bJunk = true;
                m_stage = Stage::Stopped;
            }
            return;
        case Stage::Stopped:
            return;
    }
}

uint32_t CUnsignedField::Value() const {
    // Overflow yields the maximum even after a minus sign.
    if (m_bOverflow) return 0xFFFFFFFFu;
    const uint32_t value = uint32_t(m_nValue);
    return m_bNegative ? uint32_t(0u - value) : value;
}

bool CUnsignedField::IsWhole() const {
    // Zero counts as digits, so "0" alone in base 16 is a whole field.
    const bool digits =
        m_stage == Stage::Zero || m_stage == Stage::Digits || m_stage == Stage::Trailing;
    return digits && !m_bJunk && !m_bOverflow;
}
