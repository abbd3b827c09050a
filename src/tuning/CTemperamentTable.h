#pragma once
// The temperament table read from tuning.txt, with the built-in equal
// temperament "平均律" in front of it: list index 0 is always the built-in
// entry, list index i >= 1 is the file's definition i - 1.
//
// The file is text in Shift_JIS (as shipped) or in UTF-8 (as the user's own
// copy is written, with or without a byte-order mark; DetectTextEncoding
// decides for the whole file), CR LF or LF lines. Per line, after removing the
// white space 0x09..0x0D and 0x20 from both ends:
//   empty, or beginning with '#'   ignored ("x#" is a name, not a comment)
//   anything else                  one definition: fields split at runs of
//                                  spaces and tabs (nothing else, not even a
//                                  full-width space); field 1 is the name,
//                                  kept byte for byte; fields 2..13 are the
//                                  cents for C C# D D# E F F# G G# A A# B
// Each value is the longest leading decimal number of its field, read the
// same under every locale ("1e1" -> 10, "+5x" -> 5, "abc" -> 0); missing
// values are 0, values after the twelfth are ignored. Names may repeat.
//
//   # ピタゴラス音律, A = 0
//   ピタゴラス音律 -5.87 7.82 -1.96 -11.73 1.96 -7.82 5.87 -3.91 9.78 0.00 -9.78 3.91
//
// The cents go unrounded to the built-in synthesizer; the tuning bytes
// (TuningByte: rounded half up, 0x40 = 0 cents, held to 0x00..0x7F) go into
// the scale-tuning message for a MIDI Out device.
//
// Used on the UI thread only: the temperament dialog reads the file afresh
// each time it opens, so edits to the file show at the next opening.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "tuning/ScaleTuning.h"
#include "tuning/ShiftJis.h"

class CTemperamentTable {
public:
    // Bounds that keep a broken or hostile file from stalling the dialog: a
    // real definition file holds a few dozen lines of a few dozen bytes.
    // Beyond them the file is read as far as they reach.
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
    static constexpr int kMaxTemperaments = 4096;
    static constexpr qsizetype kMaxNameBytes = 1024;

    // "平均律" in Shift_JIS.
    static const QByteArray& EqualTemperamentName();

    // Reads tuning.txt from where TuningFileToRead finds it: the user's own
    // copy once it exists, else the shipped file. 1 when the file was
    // opened and read (even if it held no definition), 0 when it could not be,
    // in which case the table holds only the built-in entry. No message.
    int LoadTemperaments();
    int LoadTemperaments(const QString& path);
    // Fills the table from the file's bytes and sets m_bTemperamentsLoaded.
    void ParseTemperaments(const QByteArray& text);
    // Back to only the built-in entry, not loaded.
    void Clear();

    // --- the list as the dialog shows it: index 0 is "平均律" ---
    int EntryCount() const { return 1 + m_nTemperamentCount; }
    // The bytes as written in the file, in its encoding (Encoding()); the
    // built-in entry's in Shift_JIS.
    QByteArray Name(int index) const;
    // Name decoded for display (and for the view's m_strTemperament).
    QString DisplayName(int index) const;
    const std::array<double, 12>& Cents(int index) const;
    const TuningBytes& Bytes(int index) const;
    // The first entry, from the top, whose display name begins with `name`
    // ignoring case; 0 (the built-in entry) when there is none. With the
    // entries "Xa" and "X" in that order, "X" finds "Xa".
    int FindEntry(const QString& name) const;

    // How the file's names are written.
    TextEncoding Encoding() const { return m_encoding; }

    // --- the table ---
    int m_bTemperamentsLoaded = 0;
    int m_nTemperamentCount = 0;
    std::vector<QByteArray> m_pTemperamentNames;              // file order
    std::vector<std::array<double, 12>> m_pTemperamentCents;  // C..B, as written
    std::vector<TuningBytes> m_pTuningBytes;                  // C..B, 0x40 = 0 cents
    QStringList m_strDisplayNames;                            // decoded names

private:
    TextEncoding m_encoding = TextEncoding::ShiftJis;
    bool IsFileEntry(int index) const { return index >= 1 && index <= m_nTemperamentCount; }
};
