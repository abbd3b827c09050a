#include "tuning/ScalaFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cmath>
#include <string_view>

#include "tuning/NumberText.h"

namespace {

bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }
bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The file's lines, each without its line end, counted from 1.
class LineReader {
public:
    explicit LineReader(QByteArrayView bytes) : m_text(bytes.data(), size_t(bytes.size())) {
        if (m_text.substr(0, 3) == "\xEF\xBB\xBF") m_text.remove_prefix(3);
    }
    bool Next(std::string_view* line) {
        if (m_nPos >= m_text.size()) return false;
        size_t end = m_nPos;
        while (end < m_text.size() && m_text[end] != '\n' && m_text[end] != '\r') ++end;
        *line = m_text.substr(m_nPos, end - m_nPos);
        // LF, CR LF or a lone CR.
        if (end < m_text.size() && m_text[end++] == '\r' && end < m_text.size() &&
            m_text[end] == '\n')
            ++end;
        m_nPos = end;
        ++m_nLine;
        return true;
    }
    int Line() const { return m_nLine; }

private:
    std::string_view m_text;
    size_t m_nPos = 0;
    int m_nLine = 0;
};

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlankByte(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlankByte(s.back())) s.remove_suffix(1);
    return s;
}

// A line that holds no value: blank, or a comment ('!' as its first
// character that is not a blank).
bool IsEmptyOrComment(std::string_view line) {
    const std::string_view t = TrimBlanks(line);
    return t.empty() || t.front() == '!';
}

// The value of a line: from its first non-blank character to the next blank
// or '!' (text after a value is a remark: "5/4 E", "386.3! third").
std::string_view ValueToken(std::string_view line) {
    line = TrimBlanks(line);
    size_t end = 0;
    while (end < line.size() && !IsSpaceOrTab(line[end]) && line[end] != '!') ++end;
    return line.substr(0, end);
}

// The token as the message quotes it: decoded, at most 40 characters.
QString Quoted(std::string_view token) {
    QString text = DecodeScalaText(QByteArrayView(token.data(), qsizetype(token.size())));
    if (text.size() > 40) text = text.left(40) + QStringLiteral("…");
    return text;
}

bool Fail(ScalaError* error, int line, const QString& reason) {
    if (error) {
        error->m_nLine = line;
        error->m_strReason = reason;
    }
    return false;
}

QString Unreadable(std::string_view token) {
    return QCoreApplication::translate("Scala", "値を読み取れません: 「%1」").arg(Quoted(token));
}

// Unsigned decimal digits, all of `digits`; false when empty, not digits or
// longer than kMaxRatioDigits.
bool ReadDigits(std::string_view digits, unsigned long long* value) {
    if (digits.empty() || digits.size() > size_t(kMaxRatioDigits)) return false;
    unsigned long long v = 0;
    for (char c : digits) {
        if (!IsDecimalDigit(c)) return false;
        v = v * 10 + unsigned(c - '0');
    }
    *value = v;
    return true;
}

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!IsDecimalDigit(c)) return false;
    return true;
}

// One pitch of a scale, in cents above degree 0.
bool ReadPitch(std::string_view token, int line, double* cents, ScalaError* error) {
    if (token.find('.') != std::string_view::npos) {
        double v = 0.0;
        if (ScanDecimalNumber(token, &v) != token.size() || !std::isfinite(v))
            return Fail(error, line, Unreadable(token));
        *cents = v;
        return true;
    }
    std::string_view rest = token;
    const bool negative = !rest.empty() && rest.front() == '-';
    if (negative) rest.remove_prefix(1);
    const size_t slash = rest.find('/');
    const std::string_view num = rest.substr(0, slash);
    const std::string_view den =
        slash == std::string_view::npos ? std::string_view("1") : rest.substr(slash + 1);
    // Too many digits is its own reason: the value would be readable, only
    // not by us.
    if (AllDigits(num) && AllDigits(den) &&
        (num.size() > size_t(kMaxRatioDigits) || den.size() > size_t(kMaxRatioDigits)))
        return Fail(error, line,
                    QCoreApplication::translate("Scala", "比の数の桁が多すぎます: 「%1」")
                        .arg(Quoted(token)));
    unsigned long long n = 0, d = 0;
    if (!ReadDigits(num, &n) || !ReadDigits(den, &d)) return Fail(error, line, Unreadable(token));
    if (negative)
        return Fail(error, line,
                    QCoreApplication::translate("Scala", "負の比は音の高さになりません: 「%1」")
                        .arg(Quoted(token)));
    if (n == 0 || d == 0)
        return Fail(error, line,
                    QCoreApplication::translate("Scala", "0 を含む比は音の高さになりません: 「%1」")
                        .arg(Quoted(token)));
    // Each number is exact in a long double's 64-bit mantissa; the logarithms
    // of the two keep the ratio's precision for numbers of any size.
    *cents = double(1200.0L * (std::log2l((long double)n) - std::log2l((long double)d)));
    return true;
}

// A whole number of the keyboard mapping, in `low`..`high`.
bool ReadWholeNumber(std::string_view token, int line, int low, int high, int* value,
                     ScalaError* error) {
    std::string_view digits = token;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (!AllDigits(digits)) return Fail(error, line, Unreadable(token));
    long long v = 0;
    for (char c : digits) {
        v = v * 10 + (c - '0');
        if (v > 1000000000LL) break;
    }
    if (negative) v = -v;
    if (v < low || v > high)
        return Fail(
            error, line,
            QCoreApplication::translate("Scala", "%1 から %2 までの数ではありません: 「%3」")
                .arg(low)
                .arg(high)
                .arg(Quoted(token)));
    *value = int(v);
    return true;
}

bool TooLarge(QByteArrayView bytes, ScalaError* error) {
    if (bytes.size() <= kMaxScalaFileBytes) return false;
    Fail(error, 0,
         QCoreApplication::translate("Scala", "ファイルが大きすぎます(%1 KiB まで読み込めます)。")
             .arg(kMaxScalaFileBytes / 1024));
    return true;
}

QString Cents(double value) {
    // No "-0.000000" for a value that rounds to zero.
    const QString text = FormatFixed(value, 6);
    return text == QLatin1String("-0.000000") ? QStringLiteral("0.000000") : text;
}

}  // namespace

QString ScalaError::Message() const {
    const QString file =
        m_strFile.isEmpty() ? QCoreApplication::translate("Scala", "ファイル") : m_strFile;
    if (m_nLine > 0)
        return QCoreApplication::translate("Scala", "%1 の %2 行目: %3")
            .arg(file)
            .arg(m_nLine)
            .arg(m_strReason);
    return QCoreApplication::translate("Scala", "%1: %2").arg(file, m_strReason);
}

ScalaKeyboardMapping ScalaKeyboardMapping::Standard() {
    ScalaKeyboardMapping m;
    m.m_nSize = 12;
    m.m_nOctaveDegree = 12;
    for (int i = 0; i < 12; ++i) m.m_nMap.push_back(i);
    return m;
}

QString DecodeScalaText(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return QString::fromLatin1(bytes.data(), bytes.size());
}

std::optional<ScalaScale> ReadScalaScale(QByteArrayView bytes, ScalaError* error) {
    if (TooLarge(bytes, error)) return std::nullopt;
    enum class Expect { Description, Count, Pitch } expect = Expect::Description;
    ScalaScale scale;
    int count = 0;
    LineReader lines(bytes);
    std::string_view line;
    while (lines.Next(&line)) {
        const int number = lines.Line();
        if (expect == Expect::Description) {
            // Only a '!' in the first column makes a comment here: the
            // description may be empty, or begin with blanks.
            if (!line.empty() && line.front() == '!') continue;
            const std::string_view d = TrimBlanks(line);
            scale.m_strDescription = DecodeScalaText(QByteArrayView(d.data(), qsizetype(d.size())));
            expect = Expect::Count;
            continue;
        }
        if (IsEmptyOrComment(line)) continue;
        const std::string_view token = ValueToken(line);
        if (expect == Expect::Count) {
            std::string_view digits = token;
            if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
            if (!AllDigits(digits)) {
                Fail(error, number,
                     QCoreApplication::translate("Scala", "音の数を読み取れません: 「%1」")
                         .arg(Quoted(token)));
                return std::nullopt;
            }
            // A count beyond what the file could hold is refused here, before
            // anything is reserved for it: every pitch takes two bytes at least.
            if (digits.size() > 9 || std::stoll(std::string(digits)) > bytes.size() / 2) {
                Fail(error, number,
                     QCoreApplication::translate("Scala",
                                                 "音の数 %1 はこのファイルの大きさに合いません。")
                         .arg(Quoted(token)));
                return std::nullopt;
            }
            count = std::stoi(std::string(digits));
            scale.m_nCountLine = number;
            scale.m_dCents.reserve(size_t(count));
            scale.m_nLines.reserve(size_t(count));
            expect = Expect::Pitch;
            if (count == 0) break;
            continue;
        }
        double cents = 0.0;
        if (!ReadPitch(token, number, &cents, error)) return std::nullopt;
        scale.m_dCents.push_back(cents);
        scale.m_nLines.push_back(number);
        if (scale.NoteCount() == count) break;
    }
    if (expect != Expect::Pitch) {
        Fail(error, 0,
             expect == Expect::Description
                 ? QCoreApplication::translate("Scala", "スケールの説明の行がありません。")
                 : QCoreApplication::translate("Scala", "音の数の行がありません。"));
        return std::nullopt;
    }
    if (scale.NoteCount() < count) {
        Fail(error, scale.m_nCountLine,
             QCoreApplication::translate(
                 "Scala", "音の数は %1 ですが、ファイルには音の高さが %2 個しかありません。")
                 .arg(count)
                 .arg(scale.NoteCount()));
        return std::nullopt;
    }
    return scale;
}

std::optional<ScalaKeyboardMapping> ReadScalaKeyboardMapping(QByteArrayView bytes,
                                                             ScalaError* error) {
    if (TooLarge(bytes, error)) return std::nullopt;
    // The seven numbers before the pattern, in file order.
    static const char* const kFields[] = {
        QT_TRANSLATE_NOOP("Scala", "パターンの鍵の数"),
        QT_TRANSLATE_NOOP("Scala", "最初の鍵"),
        QT_TRANSLATE_NOOP("Scala", "最後の鍵"),
        QT_TRANSLATE_NOOP("Scala", "中央の鍵"),
        QT_TRANSLATE_NOOP("Scala", "基準の鍵"),
        QT_TRANSLATE_NOOP("Scala", "基準の鍵の周波数"),
        QT_TRANSLATE_NOOP("Scala", "オクターブにあたる音度"),
    };
    // A pattern of more keys than MIDI has cannot repeat on a keyboard.
    constexpr int kMaxPattern = 128;
    constexpr int kMaxDegree = 1000000;
    ScalaKeyboardMapping m;
    int field = 0;
    LineReader lines(bytes);
    std::string_view line;
    while (lines.Next(&line)) {
        if (IsEmptyOrComment(line)) continue;
        const int number = lines.Line();
        const std::string_view token = ValueToken(line);
        bool ok = true;
        switch (field) {
            case 0:
                ok = ReadWholeNumber(token, number, 0, kMaxPattern, &m.m_nSize, error);
                break;
            case 1:
                ok = ReadWholeNumber(token, number, 0, 127, &m.m_nFirstNote, error);
                break;
            case 2:
                ok = ReadWholeNumber(token, number, 0, 127, &m.m_nLastNote, error);
                break;
            case 3:
                ok = ReadWholeNumber(token, number, 0, 127, &m.m_nMiddleNote, error);
                break;
            case 4:
                ok = ReadWholeNumber(token, number, 0, 127, &m.m_nReferenceNote, error);
                m.m_nReferenceLine = number;
                break;
            case 5: {
                double f = 0.0;
                if (token.empty() || ScanDecimalNumber(token, &f) != token.size()) {
                    Fail(error, number, Unreadable(token));
                    return std::nullopt;
                }
                if (!std::isfinite(f) || f <= 0.0) {
                    Fail(error, number,
                         QCoreApplication::translate("Scala",
                                                     "周波数は正の数でなければなりません: 「%1」")
                             .arg(Quoted(token)));
                    return std::nullopt;
                }
                m.m_dReferenceFrequency = f;
                break;
            }
            case 6:
                ok = ReadWholeNumber(token, number, 0, kMaxDegree, &m.m_nOctaveDegree, error);
                break;
            default:
                if (token == "x" || token == "X") {
                    m.m_nMap.push_back(ScalaKeyboardMapping::kUnmapped);
                } else {
                    int degree = 0;
                    ok = ReadWholeNumber(token, number, 0, kMaxDegree, &degree, error);
                    m.m_nMap.push_back(degree);
                }
                break;
        }
        if (!ok) return std::nullopt;
        ++field;
        if (field >= 7 && int(m.m_nMap.size()) == m.m_nSize) break;
    }
    if (field < 7) {
        Fail(error, 0,
             QCoreApplication::translate("Scala",
                                         "ファイルが途中で終わっています(%1の行がありません)。")
                 .arg(QCoreApplication::translate("Scala", kFields[field])));
        return std::nullopt;
    }
    // Entries the file leaves out at the end of the pattern are unmapped.
    m.m_nMap.resize(size_t(m.m_nSize), ScalaKeyboardMapping::kUnmapped);
    return m;
}

bool ReadScalaFileBytes(const QString& path, QByteArray* bytes, ScalaError* error) {
    if (error) error->m_strFile = QFileInfo(path).fileName();
    QFile file(path);
    // Only a regular file: a device or a pipe could be endless.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return Fail(error, 0, QCoreApplication::translate("Scala", "ファイルを開けません。"));
    *bytes = file.read(kMaxScalaFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return Fail(error, 0, QCoreApplication::translate("Scala", "ファイルを読めません。"));
    return !TooLarge(*bytes, error);
}

QByteArray WriteScalaScale(const ScalaScale& scale, const QString& fileName) {
    QString description = scale.m_strDescription;
    description.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A description that begins with '!' would read as a comment; after a
    // blank it is a description, and the reader drops the blank.
    if (description.startsWith(QLatin1Char('!'))) description.prepend(QLatin1Char(' '));
    QByteArray out;
    out += "! " + fileName.toUtf8() + "\n!\n";
    out += description.toUtf8() + "\n";
    out += " " + QByteArray::number(scale.NoteCount()) + "\n!\n";
    for (int i = 0; i < scale.NoteCount(); ++i) {
        const double cents = scale.m_dCents[size_t(i)];
        const bool octave = i + 1 == scale.NoteCount() && std::abs(cents - 1200.0) < 1e-9;
        out += " " + (octave ? QByteArray("2/1") : Cents(cents).toLatin1()) + "\n";
    }
    return out;
}

QByteArray WriteScalaKeyboardMapping(const ScalaKeyboardMapping& m, const QString& fileName) {
    QByteArray out;
    auto field = [&out](const char* label, const QByteArray& value) {
        out += QByteArray("! ") + label + "\n" + value + "\n";
    };
    out += "! " + fileName.toUtf8() + "\n!\n";
    // The labels every Scala mapping carries, so the file reads the same in
    // any tuning program.
    field("Size of map:", QByteArray::number(m.m_nSize));
    field("First MIDI note number to retune:", QByteArray::number(m.m_nFirstNote));
    field("Last MIDI note number to retune:", QByteArray::number(m.m_nLastNote));
    field("Middle note where the first entry of the mapping is mapped to:",
          QByteArray::number(m.m_nMiddleNote));
    field("Reference note for which frequency is given:", QByteArray::number(m.m_nReferenceNote));
    field("Frequency to tune the above note to (floating point e.g. 440.0):",
          FormatFixed(m.m_dReferenceFrequency, 6).toLatin1());
    field("Scale degree to consider as formal octave:", QByteArray::number(m.m_nOctaveDegree));
    out += "! Mapping.\n";
    for (int degree : m.m_nMap)
        out += (degree == ScalaKeyboardMapping::kUnmapped ? QByteArray("x")
                                                          : QByteArray::number(degree)) +
               "\n";
    return out;
}
