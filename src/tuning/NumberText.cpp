#include "tuning/NumberText.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// from_chars reports a value beyond a double's range without a value; this
// decides which end it went past from the decimal magnitude of the text
// (position of the first significant digit plus the exponent).
double OutOfRangeValue(std::string_view number) {
    const bool negative = !number.empty() && number.front() == '-';
    long long exponent = 0;
    size_t mantissaEnd = number.find_first_of("eE");
    if (mantissaEnd != std::string_view::npos) {
        std::string_view e = number.substr(mantissaEnd + 1);
        bool negativeExponent = false;
        if (!e.empty() && (e.front() == '+' || e.front() == '-')) {
            negativeExponent = e.front() == '-';
            e.remove_prefix(1);
        }
        for (char c : e) {
            exponent = exponent * 10 + (c - '0');
            if (exponent > 1000000000LL) break;  // far past either end already
        }
        if (negativeExponent) exponent = -exponent;
    } else {
        mantissaEnd = number.size();
    }
    // Digits before the first significant one move the magnitude down,
    // integer digits after it move it up: "0.001e-400" is 1e-403.
    long long magnitude = 0;
    bool seenPoint = false, seenSignificant = false;
    for (size_t i = 0; i < mantissaEnd; ++i) {
        const char c = number[i];
        if (c == '.') {
            seenPoint = true;
        } else if (IsDigit(c)) {
            if (!seenSignificant && c != '0') seenSignificant = true;
            if (seenSignificant && !seenPoint) ++magnitude;
            if (!seenSignificant && seenPoint) --magnitude;
        }
    }
    const double v = (magnitude + exponent > 0) ? HUGE_VAL : 0.0;
    return negative ? -v : v;
}

}  // namespace

size_t ScanDecimalNumber(std::string_view text, double* value) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    // The exponent belongs to the number only with at least one digit: the
    // "e" of "1e" or "1e+" is the first byte after it.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) ++j;
            i = j;
        }
    }
    std::string_view number = text.substr(0, i);
    // from_chars takes no leading '+'.
    std::string_view unsigned_part = number.front() == '+' ? number.substr(1) : number;
    double v = 0.0;
    const auto result =
        std::from_chars(unsigned_part.data(), unsigned_part.data() + unsigned_part.size(), v,
                        std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) v = OutOfRangeValue(number);
    if (value) *value = v;
    return i;
}

double ReadLeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlankByte(text[i])) ++i;
    double v = 0.0;
    if (ScanDecimalNumber(text.substr(i), &v) == 0) return 0.0;
    return v;
}

double ReadCentsValue(std::string_view text) {
    const double v = ReadLeadingNumber(text);
    return std::isfinite(v) && std::fabs(v) <= kMaxCents ? v : 0.0;
}

namespace {

QString Format(double value, std::chars_format format, int precision) {
    // "%f" of 1e308 has 309 integer digits; 400 bytes hold any double.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    if (result.ec != std::errc()) return QString();
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

}  // namespace

QString FormatGeneral(double value, int precision) {
    return Format(value, std::chars_format::general, precision);
}

QString FormatFixed(double value, int precision) {
    return Format(value, std::chars_format::fixed, precision);
}
