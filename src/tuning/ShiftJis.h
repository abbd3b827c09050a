#pragma once
// The text of the program's own files: Shift_JIS (code page 932), as the
// shipped files are, or UTF-8, as a file written on Linux is.
//
// Shift_JIS: Qt's decoder by the name "windows-31j" is the first choice;
// where a Qt build lacks it (no ICU), glibc's iconv converter "CP932" does the
// same job. glibc's "SHIFT_JIS" is never used: it maps 0x5C to the yen sign,
// which would turn every backslash into one.
#include <QByteArray>
#include <QString>

QString DecodeShiftJis(const QByteArray& bytes);
QByteArray EncodeShiftJis(const QString& text);

// The iconv route on its own, so that it can be checked on a Qt that does not
// need it. An invalid sequence decodes to U+FFFD and the rest carries on.
QString DecodeShiftJisWithIconv(const QByteArray& bytes);
QByteArray EncodeShiftJisWithIconv(const QString& text);

// A file is read as UTF-8 when all of it is valid UTF-8, with or without a
// byte-order mark (EF BB BF), and as Shift_JIS otherwise; a file that is
// neither is read as Shift_JIS, each bad byte costing one character (U+FFFD).
// Pure ASCII is the same either way. Shift_JIS text with a lead byte
// 0x81..0x9F or 0xE0..0xFC is never valid UTF-8, so a real Japanese
// Shift_JIS file is not mistaken for UTF-8.
enum class TextEncoding { Utf8, ShiftJis };
TextEncoding DetectTextEncoding(const QByteArray& bytes);
bool HasUtf8ByteOrderMark(const QByteArray& bytes);
// `bytes` decoded by that rule, without the byte-order mark.
QString DecodeUtf8OrShiftJis(const QByteArray& bytes);
// `bytes` (without a byte-order mark) decoded as `encoding`.
QString DecodeText(const QByteArray& bytes, TextEncoding encoding);
