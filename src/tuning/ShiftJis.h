#pragma once
// Shift_JIS (code page 932) text of the program's own files. Qt's decoder by
// the name "windows-31j" is the first choice; where a Qt build lacks it
// (no ICU), glibc's iconv converter "CP932" does the same job. glibc's
// "SHIFT_JIS" is never used: it maps 0x5C to the yen sign, which would turn
// every backslash into one.
#include <QByteArray>
#include <QString>

QString DecodeShiftJis(const QByteArray& bytes);
QByteArray EncodeShiftJis(const QString& text);

// The iconv route on its own, so that it can be checked on a Qt that does not
// need it. An invalid sequence decodes to U+FFFD and the rest carries on.
QString DecodeShiftJisWithIconv(const QByteArray& bytes);
QByteArray EncodeShiftJisWithIconv(const QString& text);
