#pragma once
// Scala files in and out of the program's temperaments.
//
// A temperament here is twelve deviations from equal temperament, C..B, in
// cents, played against the base frequency (A4 of the equal temperament).
// A Scala scale with its keyboard mapping tunes every MIDI key; the
// temperament takes the twelve keys from the mapping's middle key (the key
// of degree 0) upward, each measured against the equal temperament in which
// the mapping's reference key sounds at its given frequency:
//
//   deviation(k) = pitch(k) - pitch(ref) - 100 (k - ref)      in cents
//
// so the reference key's own deviation is 0, and the given frequency only
// tells which base frequency the files have in mind (A4 = that frequency
// moved by (69 - ref) semitones), which the user sets apart. Without a .kbm
// the scale is placed as Scala's standard mapping places it: degree 0 on C4,
// A4 the reference (so A has 0 cents). Quarter-comma meantone from C
// (76.049 193.157 310.265 5/4 ... 2/1) gives C +10.26, C# -13.69, D +3.42,
// ..., A 0.
//
// The program's temperament repeats every 2/1 octave on every key; a scale
// whose period is not 2/1, or a mapping whose pattern does not climb one
// octave every 12 keys, is read for the twelve keys from the middle key
// and imported with a warning that the other octaves differ from the files.
// Refused: a scale of another number of notes than 12, any unreadable line,
// an unmapped reference key, and a deviation beyond +-1200 cents (which
// tuning.txt does not hold).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "tuning/ScalaFile.h"
#include "tuning/ShiftJis.h"

struct ScalaTemperament {
    QString m_strName;                  // as tuning.txt can hold it (TemperamentNameFromScala)
    std::array<double, 12> m_dCents{};  // C..B, deviations from equal temperament
    // The base frequency the mapping has in mind: 440 for the standard one,
    // 415 for a mapping that puts A4 at 415 Hz.
    double m_dBaseFrequency = 440.0;
    // A .kbm was read with the scale. A scale alone (the standard mapping)
    // says nothing about the base frequency.
    bool m_bMapped = false;
    // Reasons to look twice, one sentence each; the import goes ahead.
    QStringList m_warnings;
};

// Deviations whose whole cents, rounded half up, lie outside -64..+63 do
// not fit the scale-tuning message, which stops them at its ends.
constexpr int kMinMessageCents = -64;
constexpr int kMaxMessageCents = 63;
// The largest deviation a definition in tuning.txt may hold.
constexpr double kMaxDeviationCents = 1200.0;

// The temperament of `scale` placed on the keys by `mapping`. `baseName`
// (the .scl file's name without extension) names it when the description is
// empty. On failure fills `error` (line and reason).
std::optional<ScalaTemperament> ScalaToTemperament(const ScalaScale& scale,
                                                   const ScalaKeyboardMapping& mapping,
                                                   const QString& baseName, ScalaError* error);

// Reads the files' bytes and converts them. `kbm` may be null: the standard
// mapping. The file names go into the messages (m_strFile of `error`); the
// scale's name without its extension names a temperament without
// description.
std::optional<ScalaTemperament> ImportScala(QByteArrayView scl, const QString& sclFileName,
                                            const QByteArray* kbm, const QString& kbmFileName,
                                            ScalaError* error);

// The name rule: the description with blanks (spaces, tabs, any white space
// and control characters) turned into '_', a leading '#' (which would make
// the line a comment) turned into the full-width '＃', and the file's base
// name, by the same rule, when the description is empty. At most
// kMaxTemperamentNameLength characters. "1/4-comma meantone" ->
// "1/4-comma_meantone", "#12 tone" -> "＃12_tone".
constexpr int kMaxTemperamentNameLength = 128;
QString TemperamentNameFromScala(const QString& description, const QString& baseName);

// `name`, or `name` with "_2", "_3", ... added, so that no name of
// `existing` begins with it (ignoring case): the temperament dialog finds
// the current temperament as the first entry that begins with its name, so
// an earlier "Werckmeister_III" would shadow a new "Werckmeister".
QString UniqueTemperamentName(const QString& name, const QStringList& existing);

// One definition line of tuning.txt, UTF-8, without its line end: the name,
// a tab, the twelve cents separated by spaces, each with up to six decimals
// ("-5.865", "0.00"): a millionth of a cent, far below what anyone hears.
QByteArray TemperamentDefinitionLine(const QString& name, const std::array<double, 12>& cents);

// `file` (the bytes of the user's tuning.txt, possibly empty), unchanged,
// with a comment line and `definition` (UTF-8) after it, in `encoding` (the
// file's own: EncodingToAppendIn) and with the line ends the file already
// uses (CR LF when it has any, else LF).
QByteArray AppendTemperamentDefinition(const QByteArray& file, TextEncoding encoding,
                                       const QString& comment, const QByteArray& definition);

// A temperament as Scala files: a 12-note scale from C in cents with 2/1 as
// period, and the standard mapping (degree 0 on C4, reference A4) whose
// frequency is the pitch at which the program plays A4: the base frequency
// moved by A's own deviation (so exactly the base frequency for every
// temperament with A at 0, as all shipped ones are). Imported again, the
// pair gives the same pitch on every key.
struct ScalaFiles {
    QByteArray m_scl;
    QByteArray m_kbm;
};
ScalaFiles TemperamentToScala(const QString& name, const std::array<double, 12>& cents,
                              double baseFrequency, const QString& sclFileName,
                              const QString& kbmFileName);
