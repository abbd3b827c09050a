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
#include <optional>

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

// Whether all of `bytes` decodes without a fault: as UTF-8 (a byte-order
// mark included), or as Shift_JIS, where a sequence code page 932 leaves
// unassigned (0x85 0x40) or cuts short (a lead byte at the end) is one.
bool IsValidUtf8(const QByteArray& bytes);
bool IsValidShiftJis(const QByteArray& bytes);

// The encoding in which new lines go at the end of the text file `bytes`,
// so that the file stays one encoding and its own bytes stay as they are:
// UTF-8 when all of it is valid UTF-8 (an empty or ASCII file too), else
// Shift_JIS when all of it is valid Shift_JIS. None for a file that is
// neither, with `badLine` set to the line (from 1) to look at: the first
// that is neither, else (each line is one or the other, but not all the
// same) the first that is not UTF-8.
std::optional<TextEncoding> EncodingToAppendIn(const QByteArray& bytes, int* badLine = nullptr);

// `text` with every character that code page 932 lacks (é, 𝄞) turned into
// `replacement`, so that it goes into a Shift_JIS file and reads back the
// same.
QString FitForShiftJis(const QString& text, QChar replacement = QLatin1Char('_'));
