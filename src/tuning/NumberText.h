#pragma once
// Decimal numbers in the program's text files, the profile and the base
// frequency field, read and written the same way whatever the C or C++
// locale says: "442.5" is always four hundred and forty-two and a half, even
// under a German locale where printf would write "442,5".
//
// A number here is what the C library's strtod reads in the "C" locale minus
// its extensions: an optional sign, digits with an optional decimal point (at
// least one digit on either side of it), and an optional exponent ("e" or "E",
// optional sign, at least one digit). "inf", "nan" and hexadecimal forms are
// not numbers, so a text file cannot smuggle an infinity or a NaN into a pitch.
#include <QString>
#include <string_view>

// Length in bytes of the longest leading number of `text` (no white space is
// skipped), 0 when `text` does not begin with one. The value goes to `*value`
// when a number was found: "1e1x" -> 3 and 10.0, "+5x" -> 2 and 5.0,
// "1e" -> 1 and 1.0, "abc" -> 0. Beyond the range of a double the result is
// +-HUGE_VAL ("1e999"), below it a signed zero or a denormal, as strtod gives.
size_t ScanDecimalNumber(std::string_view text, double* value);

// True for the bytes the C library counts as white space in the "C" locale:
// 0x09..0x0D and 0x20.
constexpr bool IsBlankByte(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Like atof in the "C" locale: leading white space skipped, the longest
// leading number taken, 0.0 when there is none ("  -2.5abc" -> -2.5).
double ReadLeadingNumber(std::string_view text);

// The widest deviation a temperament may give a pitch class: an octave.
constexpr double kMaxCents = 1200.0;

// A cent value of the definition file: read like ReadLeadingNumber, but only
// a finite value within +-kMaxCents counts; anything else reads as 0, as a
// field without a number does ("1e999" -> 0, "2e6" -> 0, "-1200" -> -1200).
// A deviation past an octave is no temperament, and an infinity or a huge
// value would turn every pitch computed from it into infinity or NaN.
double ReadCentsValue(std::string_view text);

// printf's "%.*g" and "%.*f" in the "C" locale: FormatGeneral(442.5, 15)
// -> "442.5", FormatGeneral(440.0, 15) -> "440", FormatFixed(442.5, 6) ->
// "442.500000".
QString FormatGeneral(double value, int precision);
QString FormatFixed(double value, int precision);
