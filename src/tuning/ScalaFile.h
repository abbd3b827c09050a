#pragma once
// Scala tuning files, the form in which musicians exchange tunings: a scale
// (.scl) and, optionally, a keyboard mapping (.kbm) that places the scale on
// the MIDI keys. Both readers are functions of bytes, so tests feed them
// strings; the file wrappers only add the size limit.
//
// Lines end in LF, CR LF or a lone CR. Lines are counted from 1, comment
// lines included, so a message can name the line a text editor shows.
//
// The scale (.scl):
//   ! meanquar.scl                  comment: '!' in the first column
//   !
//   1/4-comma meantone scale        description: the first line that is not
//    12                             a comment, one line, may be empty;
//   !                               then the number of notes;
//    76.04900                       then one pitch per degree 1..N: with a
//    5/4                            '.' it is cents ("76.04900", "-5.0"),
//    ...                            else a ratio ("5/4", "2" = 2/1); text
//    2/1                            after the value is ignored ("5/4 E").
// Degree 0 (1/1, 0 cents) is not written; the last degree is the period,
// the interval after which the scale repeats (2/1 for an octave scale,
// 1200.00000 too, or something else: 3/1, 1201.5). Values may be negative
// (below 1/1) or beyond the period. Ratios of a zero or negative number
// mean nothing and are refused. Blank lines and lines whose first non-blank
// character is '!' are passed over among the count and the pitches; lines
// after the last pitch are not read.
//
// The keyboard mapping (.kbm), one number a line, '!' lines ignored:
//   12        size of the pattern of keys (0: every key takes the next degree)
//   0         first MIDI key retuned
//   127       last MIDI key retuned
//   60        middle key: the key of degree 0
//   69        reference key, the key whose frequency is given
//   440.0     its frequency in Hz
//   12        degree of the formal octave: the pattern repeats this many
//             degrees higher (0: the scale's own period)
//   0 .. 11   the pattern: a degree per key from the middle key on, or 'x'
//             for a key left unmapped; entries missing at the end are 'x'.
//
// Text: the description is UTF-8 when its bytes are valid UTF-8, else
// Latin-1 (ISO 8859-1), the 8-bit set that Scala files were written in. A
// UTF-8 byte-order mark at the start is skipped.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

// Why a file was refused, and where.
struct ScalaError {
    QString m_strFile;          // the file's name, for the message; may be empty
    int m_nLine = 0;            // line of the fault, from 1; 0 for the whole file
    QString m_strReason;        // what is wrong, one sentence
    bool m_bInMapping = false;  // the fault lies in the keyboard mapping

    // "meanquar.scl の 4 行目: 音の数が 7 です。…", or without a line
    // "meanquar.scl: ファイルが大きすぎます…".
    QString Message() const;
};

struct ScalaScale {
    QString m_strDescription;      // as written, blanks at both ends removed
    std::vector<double> m_dCents;  // degrees 1..N in cents above degree 0
    std::vector<int> m_nLines;     // the line of each of them
    int m_nCountLine = 0;          // the line of the number of notes

    int NoteCount() const { return int(m_dCents.size()); }
    // The last degree: 1200 for a 2/1 scale. 0 for an empty scale.
    double Period() const { return m_dCents.empty() ? 0.0 : m_dCents.back(); }
};

struct ScalaKeyboardMapping {
    static constexpr int kUnmapped = -1;  // 'x' in the pattern

    int m_nSize = 0;  // 0: linear, every key the next degree
    int m_nFirstNote = 0;
    int m_nLastNote = 127;
    int m_nMiddleNote = 60;
    int m_nReferenceNote = 69;
    double m_dReferenceFrequency = 440.0;
    int m_nOctaveDegree = 0;   // 0: the scale's period
    std::vector<int> m_nMap;   // m_nSize entries, kUnmapped for 'x'
    int m_nReferenceLine = 0;  // line of the reference key, for messages

    // Scala's standard mapping, which the program assumes without a .kbm:
    // degree 0 on C4 (key 60), A4 (key 69) at 440 Hz, keys in order.
    static ScalaKeyboardMapping Standard();
};

// Bounds that keep a broken or hostile file from holding the program: the
// largest scale of the Scala archive takes some hundred kilobytes, a
// keyboard mapping a few hundred bytes.
constexpr qsizetype kMaxScalaFileBytes = 1024 * 1024;
// A ratio's numbers are read up to 18 digits (Scala requires 2147483647).
constexpr int kMaxRatioDigits = 18;

// Reads a scale. On failure returns nothing and fills `error` (which may be
// null) with the line and the reason; m_strFile is left to the caller.
std::optional<ScalaScale> ReadScalaScale(QByteArrayView bytes, ScalaError* error);
std::optional<ScalaKeyboardMapping> ReadScalaKeyboardMapping(QByteArrayView bytes,
                                                             ScalaError* error);

// The bytes of a file, from a regular file only and at most
// kMaxScalaFileBytes of them; false with the reason in `error` otherwise
// (m_strFile set to the file's name).
bool ReadScalaFileBytes(const QString& path, QByteArray* bytes, ScalaError* error);

// The description's text: UTF-8 when valid, else Latin-1.
QString DecodeScalaText(QByteArrayView bytes);

// Writers, UTF-8 with LF line ends. The scale's values are written in cents
// with six decimals (a millionth of a cent), the period as "2/1" when it is
// 1200 cents; `fileName` goes into the first comment line.
QByteArray WriteScalaScale(const ScalaScale& scale, const QString& fileName);
QByteArray WriteScalaKeyboardMapping(const ScalaKeyboardMapping& mapping, const QString& fileName);
