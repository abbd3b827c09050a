#include "tuning/BaseFrequency.h"

#include <cmath>
#include <string_view>

#include "tuning/NumberText.h"

QString FormatFrequencyText(double frequency) { return FormatGeneral(frequency, 15); }

bool ReadFrequencyText(const QString& text, double* frequency) {
    // Only ASCII bytes can form the number; UTF-8 keeps them as they are and
    // turns everything else into bytes >= 0x80 that end it.
    const QByteArray bytes = text.toUtf8();
    std::string_view view(bytes.constData(), size_t(bytes.size()));
    while (!view.empty() && IsBlankByte(view.front())) view.remove_prefix(1);
    double value = 0.0;
    if (ScanDecimalNumber(view, &value) == 0) return false;
    if (frequency) *frequency = value;
    return true;
}

bool IsBaseFrequencyInRange(double frequency) {
    return frequency >= kMinBaseFrequency && frequency <= kMaxBaseFrequency;
}

double ParseProfileFrequency(const QString& stored) {
    const QByteArray bytes = stored.toUtf8();
    const double value =
        ReadLeadingNumber(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (!(value > 0.0) || !std::isfinite(value)) return kDefaultBaseFrequency;
    return value;
}

QString FormatProfileFrequency(double frequency) { return FormatFixed(frequency, 6); }

namespace {

// 8192 fine-tuning units per 100 cents.
constexpr double kUnitsPerCent = 81.92;
// The largest |e| whose encoding stays within 7-bit MSB and LSB: +8191 is
// 7F 7F, -8191 is 00 00.
constexpr int kMaxFineValue = 8191;

int FineValue(double fineCents) { return int(std::trunc(fineCents * kUnitsPerCent + 0.5)); }

uint32_t Controller(int number, int value) {
    return 0xB0u | uint32_t(number) << 8 | uint32_t(value) << 16;
}

}  // namespace

BaseTuningSplit SplitBaseTuning(double frequency) {
    BaseTuningSplit s;
    s.cents = 1200.0 * (std::log(frequency) - std::log(440.0)) / std::log(2.0);
    s.semitones = int(std::trunc(s.cents / 100.0));
    s.fine = s.cents - 100.0 * s.semitones;
    s.fineValue = FineValue(s.fine);
    if (s.fineValue > kMaxFineValue) {
        ++s.semitones;
        s.fine = s.cents - 100.0 * s.semitones;
        s.fineValue = FineValue(s.fine);
    } else if (s.fineValue < -kMaxFineValue) {
        --s.semitones;
        s.fine = s.cents - 100.0 * s.semitones;
        s.fineValue = FineValue(s.fine);
    }
    const int e = s.fineValue;
    if (e >= 0) {
        s.msb = 64 + e / 128;
        s.lsb = e % 128;
    } else {
        const int a = -e;
        s.msb = 63 - a / 128;
        s.lsb = 127 - a % 128;
    }
    return s;
}

std::vector<uint32_t> BaseTuningMessages(double frequency, bool* coarseSent) {
    std::vector<uint32_t> words;
    if (!(frequency > 0.0) || !std::isfinite(frequency)) return words;
    const BaseTuningSplit s = SplitBaseTuning(frequency);
    const bool coarseInRange = s.semitones >= -24 && s.semitones <= 24;
    const bool resetCoarse = s.semitones == 0 && coarseSent && *coarseSent;
    if ((s.semitones != 0 && coarseInRange) || resetCoarse) {
        words.insert(words.end(), {Controller(0x65, 0x00), Controller(0x64, 0x02),
                                   Controller(0x06, 64 + s.semitones), Controller(0x64, 0x7F),
                                   Controller(0x65, 0x7F)});
        if (coarseSent) *coarseSent = s.semitones != 0;
    }
    if (s.msb >= 0 && s.msb <= 127 && s.lsb >= 0 && s.lsb <= 127) {
        words.insert(words.end(),
                     {Controller(0x65, 0x00), Controller(0x64, 0x01), Controller(0x06, s.msb),
                      Controller(0x26, s.lsb), Controller(0x64, 0x7F), Controller(0x65, 0x7F)});
    }
    return words;
}
