#include "tuning/ShiftJis.h"

#include <iconv.h>

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>

namespace {

// Runs one whole conversion; an unconvertible or truncated input sequence is
// replaced by `replacement` and skipped one byte at a time, so a stray byte
// in a name costs one character, not the name.
QByteArray Iconv(const char* to, const char* from, const QByteArray& input,
                 const QByteArray& replacement, int inputUnit, int* faults = nullptr) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return QByteArray();
    QByteArray out;
    out.reserve(input.size() * 2 + 16);
    char buffer[4096];
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = size_t(input.size());
    while (inLeft > 0) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer, o - buffer);
        if (r != size_t(-1)) break;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: skip one input unit.
        if (faults) ++*faults;
        out.append(replacement);
        const size_t skip = std::min(inLeft, size_t(inputUnit));
        in += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

}  // namespace

QString DecodeShiftJisWithIconv(const QByteArray& bytes) {
    // UTF-8 of U+FFFD.
    return QString::fromUtf8(Iconv("UTF-8", "CP932", bytes, QByteArray("\xEF\xBF\xBD"), 1));
}

QByteArray EncodeShiftJisWithIconv(const QString& text) {
    // A character CP932 lacks becomes '?', as Qt's encoder writes it. Input
    // units are UTF-32 code points (4 bytes) so a skip never splits one.
    QByteArray utf32;
    const QList<uint> codePoints = text.toUcs4();
    utf32.resize(codePoints.size() * 4);
    for (qsizetype i = 0; i < codePoints.size(); ++i) {
        const uint c = codePoints[i];
        utf32[i * 4 + 0] = char(c & 0xFF);
        utf32[i * 4 + 1] = char((c >> 8) & 0xFF);
        utf32[i * 4 + 2] = char((c >> 16) & 0xFF);
        utf32[i * 4 + 3] = char((c >> 24) & 0xFF);
    }
    return Iconv("CP932", "UTF-32LE", utf32, QByteArray("?"), 4);
}

QString DecodeShiftJis(const QByteArray& bytes) {
    QStringDecoder decoder("windows-31j");
    if (decoder.isValid()) return decoder.decode(bytes);
    return DecodeShiftJisWithIconv(bytes);
}

QByteArray EncodeShiftJis(const QString& text) {
    QStringEncoder encoder("windows-31j");
    if (encoder.isValid()) return encoder.encode(text);
    return EncodeShiftJisWithIconv(text);
}

bool HasUtf8ByteOrderMark(const QByteArray& bytes) { return bytes.startsWith("\xEF\xBB\xBF"); }

TextEncoding DetectTextEncoding(const QByteArray& bytes) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The decoder works when its result is taken.
    [[maybe_unused]] const QString text = utf8.decode(bytes);
    return utf8.hasError() ? TextEncoding::ShiftJis : TextEncoding::Utf8;
}

QString DecodeText(const QByteArray& bytes, TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? QString::fromUtf8(bytes) : DecodeShiftJis(bytes);
}

QString DecodeUtf8OrShiftJis(const QByteArray& bytes) {
    const TextEncoding encoding = DetectTextEncoding(bytes);
    if (encoding == TextEncoding::Utf8 && HasUtf8ByteOrderMark(bytes))
        return QString::fromUtf8(bytes.mid(3));
    return DecodeText(bytes, encoding);
}

bool IsValidUtf8(const QByteArray& bytes) {
    return DetectTextEncoding(bytes) == TextEncoding::Utf8;
}

bool IsValidShiftJis(const QByteArray& bytes) {
    QStringDecoder decoder("windows-31j", QStringConverter::Flag::Stateless);
    if (decoder.isValid()) {
        // The decoder works when its result is taken.
        [[maybe_unused]] const QString text = decoder.decode(bytes);
        return !decoder.hasError();
    }
    int faults = 0;
    Iconv("UTF-8", "CP932", bytes, QByteArray(), 1, &faults);
    return faults == 0;
}

std::optional<TextEncoding> EncodingToAppendIn(const QByteArray& bytes, int* badLine) {
    if (IsValidUtf8(bytes)) return TextEncoding::Utf8;
    if (IsValidShiftJis(bytes)) return TextEncoding::ShiftJis;
    if (badLine) {
        const QList<QByteArray> lines = bytes.split('\n');
        int notUtf8 = 0;
        *badLine = 0;
        for (int i = 0; i < int(lines.size()) && *badLine == 0; ++i) {
            const bool utf8 = IsValidUtf8(lines[i]);
            if (!utf8 && !IsValidShiftJis(lines[i])) *badLine = i + 1;
            if (!utf8 && notUtf8 == 0) notUtf8 = i + 1;
        }
        if (*badLine == 0) *badLine = notUtf8;
    }
    return std::nullopt;
}

QString FitForShiftJis(const QString& text, QChar replacement) {
    QString out;
    const QList<uint> codePoints = text.toUcs4();
    for (uint c : codePoints) {
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        out += DecodeShiftJis(EncodeShiftJis(one)) == one ? one : QString(replacement);
    }
    return out;
}
