/*
 * Converts a Scala scale and keyboard mapping into the program's temperament of twelve deviations,
 * and converts a temperament back into Scala files. ImportScala reads the bytes with the ScalaFile
 * readers and uses the standard mapping when no .kbm is given. It hands both to
 * ScalaToTemperament, which walks the twelve keys from the middle key through a Placement that
 * turns keys into degrees and degrees into cents. Refusals come back as a ScalaError, and lesser
 * problems become warnings on the result. To save a temperament, TemperamentNameFromScala and
 * UniqueTemperamentName pick a name, TemperamentDefinitionLine formats it with the cents, and
 * AppendTemperamentDefinition adds it to the user's tuning.txt.
 */
#include "tuning/ScalaTemperament.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cmath>
#include <optional>

#include "tuning/NumberText.h"
#include "tuning/ShiftJis.h"

namespace {

// This is both the only note count accepted and the number of keys per octave. Placement counts
// degrees in turns of 12, which matches the scale only because ScalaToTemperament refuses every
// other note count.
constexpr int kNotes = 12;
// Two tunings closer than this are the same: far below the millionth of a
// cent that the files are written with, far above a double's rounding.
constexpr double kSameCents = 1e-6;

// Indexed by MIDI key modulo 12, with key 60 on C. The sharps are UTF-8 in the source, hence
// fromUtf8 below, and `pc` must lie in 0..11.
const char* const kPitchClassNames[12] = {"C",  "C♯", "D",  "D♯", "E",  "F",
                                          "F♯", "G",  "G♯", "A",  "A♯", "B"};

QString PitchClassName(int pc) { return QString::fromUtf8(kPitchClassNames[pc]); }

// The separator of the lists in the warnings: "、" in Japanese, ", " in
// English.
QString ListSeparator() { return QCoreApplication::translate("Scala", "、"); }

// Division that rounds toward negative infinity, so keys below the middle key fall into the
// pattern's previous turn: FloorDiv(-3, 12) is -1 where -3 / 12 is 0. `b` must not be zero.
long long FloorDiv(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Degrees and keys of one scale on one mapping.
class Placement {
public:
    // Holds references only, so the scale and mapping must outlive it. The caller checks the note
    // count and the pattern size before any lookup.
    Placement(const ScalaScale& scale, const ScalaKeyboardMapping& mapping)
        : m_scale(scale), m_mapping(mapping) {}

    // The degree of key `k`, none for an unmapped key. The range of retuned
    // keys is not consulted: the temperament repeats on every octave.
    std::optional<long long> Degree(int key) const {
        const long long i = key - m_mapping.m_nMiddleNote;
        const int m = m_mapping.m_nSize;
        if (m == 0) return i;
        // With middle key 60 and the pattern 0..11, key 57 gives i = -3, q = -1 and the entry at
        // index 9, so its degree is 9 - 12 = -3.
        const long long q = FloorDiv(i, m);
        const int entry = m_mapping.m_nMap[size_t(i - q * m)];
        if (entry == ScalaKeyboardMapping::kUnmapped) return std::nullopt;
        // The formal octave is counted in degrees. Its 0 stands for 12, which is the scale's own
        // period in degrees because the note count is 12.
        const long long octave =
            m_mapping.m_nOctaveDegree == 0 ? kNotes : m_mapping.m_nOctaveDegree;
        return entry + q * octave;
    }
    // Cents of a degree above degree 0: within the first period as written,
    // then one period higher or lower per turn.
    double Pitch(long long degree) const {
        // For an octave scale, degree -3 gives turn -1 and d = 9, so its pitch is the ninth
        // written value minus 1200.
        const long long turn = FloorDiv(degree, kNotes);
        const long long d = degree - turn * kNotes;
        const double within = d == 0 ? 0.0 : m_scale.m_dCents[size_t(d - 1)];
        return within + double(turn) * m_scale.Period();
    }
    // The scale's line that gives a degree, for messages (0 for degree 0).
    int LineOf(long long degree) const {
        // Whole turns (0, 12, -12, ...) are never written in the file, so these degrees name the
        // line of the note count.
        const long long d = degree - FloorDiv(degree, kNotes) * kNotes;
        return d == 0 ? m_scale.m_nCountLine : m_scale.m_nLines[size_t(d - 1)];
    }

private:
    const ScalaScale& m_scale;
    const ScalaKeyboardMapping& m_mapping;
};

// Cents with up to six decimals and at least two: "-5.865", "0.00", "12.50".
QByteArray CentsText(double cents) {
    // No "-0.00" for what rounds to zero.
    if (std::abs(cents) < 5e-7) cents = 0.0;
    QByteArray text = FormatFixed(cents, 6).toLatin1();
    while (text.endsWith('0') && text.size() - text.indexOf('.') > 3) text.chop(1);
    return text;
}

QString Blanked(const QString& text) {
    // A byte-order mark (U+FEFF) shows nothing and is no part of a name; the
    // reader of tuning.txt would take one at the start of the file away.
    QString shown = text;
    shown.remove(QChar(QChar::ByteOrderMark));
    QString out;
    out.reserve(shown.size());
    // Trimming comes first, so only blanks inside the text become '_': " a b " gives "a_b".
    // Control characters that trimming leaves at the ends are replaced as well.
    for (const QChar c : shown.trimmed())
        out += (c.isSpace() || c.category() == QChar::Other_Control) ? QChar(u'_') : c;
    return out;
}

}  // namespace

std::optional<ScalaTemperament> ScalaToTemperament(const ScalaScale& scale,
                                                   const ScalaKeyboardMapping& mapping,
                                                   const QString& baseName, ScalaError* error) {
    // Every refusal passes through here. It returns std::nullopt and leaves m_strFile for the
    // caller to set. `error` may be null.
    auto fail = [error](int line, const QString& reason, bool inMapping = false) {
        if (error) {
            error->m_nLine = line;
            error->m_strReason = reason;
            error->m_bInMapping = inMapping;
        }
        return std::nullopt;
    };
    // Checked first, because Placement indexes the scale's values by degree modulo 12.
    if (scale.NoteCount() != kNotes)
        return fail(scale.m_nCountLine,
                    QCoreApplication::translate(
                        "Scala", "音の数が %1 です。読み込めるのは12音のスケールだけです。")
                        .arg(scale.NoteCount()));
    // A pattern whose length differs from its declared size would let Degree index past m_nMap.
    if (mapping.m_nSize > 0 && int(mapping.m_nMap.size()) != mapping.m_nSize)
        return fail(0, QCoreApplication::translate("Scala",
                                                   "キーボード・マッピングの鍵の数が合いません。"));

    const Placement place(scale, mapping);
    const int ref = mapping.m_nReferenceNote;
    // Without a degree for the reference key there is no pitch to measure the other keys against.
    const std::optional<long long> refDegree = place.Degree(ref);
    if (!refDegree)
        return fail(
            mapping.m_nReferenceLine,
            QCoreApplication::translate("Scala", "基準の鍵 %1 に音が割り当てられていません。")
                .arg(ref),
            true);
    const double refPitch = place.Pitch(*refDegree);

    ScalaTemperament t;
    t.m_strName = TemperamentNameFromScala(scale.m_strDescription, baseName);
    // A4 of the equal temperament in which the reference key sounds at its
    // frequency: 440 Hz at key 60 means A4 = 440 * 2^(9/12) = 739.99 Hz.
    t.m_dBaseFrequency = mapping.m_dReferenceFrequency * std::exp2((69 - ref) / 12.0);

    QStringList unmapped, outside;
    bool repeats = true;
    // Each pitch class gets exactly one of the twelve consecutive keys. A class whose key is
    // unmapped keeps the 0 that m_dCents starts with, which is equal temperament.
    for (int i = 0; i < kNotes; ++i) {
        const int key = mapping.m_nMiddleNote + i;
        const int pc = key % kNotes;
        const std::optional<long long> degree = place.Degree(key);
        // The same key an octave lower and higher: does the files' tuning
        // repeat there as the program's does?
        for (const int other : {key - kNotes, key + kNotes}) {
            // `repeats` stays true only while every neighbour is mapped like its key and sounds
            // exactly 1200 cents away. Having only one of the two mapped also clears it.
            const std::optional<long long> d = place.Degree(other);
            if (d.has_value() != degree.has_value() ||
                (degree && std::abs(place.Pitch(*d) - place.Pitch(*degree) -
                                    (other - key) * 100.0) > kSameCents))
                repeats = false;
        }
        if (!degree) {
            unmapped << PitchClassName(pc);
            continue;
        }
        // With reference key 69 on a degree at 900 cents, key 64 at 390 cents deviates by 390 -
        // 900 + 500 = -10.
        const double deviation = place.Pitch(*degree) - refPitch - 100.0 * (key - ref);
        // Written as a negated <= so that a NaN deviation is refused too.
        if (!(std::abs(deviation) <= kMaxDeviationCents))
            return fail(place.LineOf(*degree),
                        QCoreApplication::translate(
                            "Scala",
                            "%1 の音が平均律から %2 セント離れています。音律にできるのは ±1200 "
                            "セントまでです。")
                            .arg(PitchClassName(pc), FormatFixed(deviation, 2)));
        t.m_dCents[size_t(pc)] = deviation;
        // Rounds half up: -64.5 becomes -64 and stays in range, while 63.5 becomes 64 and is
        // listed as "+64".
        const double rounded = std::floor(deviation + 0.5);
        if (rounded < kMinMessageCents || rounded > kMaxMessageCents)
            outside << QStringLiteral("%1 (%2%3)")
                           .arg(PitchClassName(pc), rounded > 0 ? QStringLiteral("+") : QString())
                           .arg(qint64(rounded));
    }

    if (!unmapped.isEmpty())
        t.m_warnings << QCoreApplication::translate(
                            "Scala",
                            "キーボード・マッピングで音の割り当てられていない鍵は平均律のままにしま"
                            "した: %1。")
                            .arg(unmapped.join(ListSeparator()));
    // Only one warning is given, whichever neighbour broke the repetition. A period other than
    // 1200 cents is named as the cause before the mapping is blamed.
    if (!repeats) {
        if (std::abs(scale.Period() - 1200.0) > kSameCents)
            t.m_warnings
                << QCoreApplication::translate(
                       "Scala",
                       "このスケールは 2/1 でなく %1 セントごとに繰り返します。中央の鍵 %2 "
                       "からの12鍵を音律にしたので、ほかのオクターブはファイルの高さと違います。")
                       .arg(FormatFixed(scale.Period(), 3))
                       .arg(mapping.m_nMiddleNote);
        else
            t.m_warnings
                << QCoreApplication::translate(
                       "Scala",
                       "このキーボード・マッピングは12鍵ごとに1オクターブ上がる形ではありません。中"
                       "央の鍵 %1 "
                       "からの12鍵を音律にしたので、ほかのオクターブはファイルの高さと違います。")
                       .arg(mapping.m_nMiddleNote);
    }
    if (!outside.isEmpty())
        t.m_warnings
            << QCoreApplication::translate(
                   "Scala",
                   "MIDI 音源へのスケール・チューニングで送れるのは -64 から +63 "
                   "セントまでです。次の音は MIDI 音源では範囲の端の値になります(内蔵音源と内蔵 GM "
                   "音源は正確に鳴らします): %1。")
                   .arg(outside.join(ListSeparator()));
    return t;
}

std::optional<ScalaTemperament> ImportScala(QByteArrayView scl, const QString& sclFileName,
                                            const QByteArray* kbm, const QString& kbmFileName,
                                            ScalaError* error) {
    // `local` takes the error when the caller passed none, so the code below writes to `e` without
    // checks. The reset clears anything left from an earlier call.
    ScalaError local;
    ScalaError& e = error ? *error : local;
    e = ScalaError();
    e.m_strFile = sclFileName;
    const std::optional<ScalaScale> scale = ReadScalaScale(scl, &e);
    if (!scale) return std::nullopt;
    // The note count is refused at its own line before the mapping is read.
    if (scale->NoteCount() != kNotes)
        return ScalaToTemperament(*scale, ScalaKeyboardMapping::Standard(), QString(), &e);
    ScalaKeyboardMapping mapping = ScalaKeyboardMapping::Standard();
    if (kbm) {
        e.m_strFile = kbmFileName;
        const std::optional<ScalaKeyboardMapping> read = ReadScalaKeyboardMapping(*kbm, &e);
        if (!read) {
            // Marks the fault as the mapping's, whatever the reader set.
            e.m_bInMapping = true;
            return std::nullopt;
        }
        mapping = *read;
    }
    // A refusal from here on names a line of the scale, or the mapping's
    // reference key.
    ScalaError conversion;
    std::optional<ScalaTemperament> t =
        ScalaToTemperament(*scale, mapping, QFileInfo(sclFileName).completeBaseName(), &conversion);
    if (!t) {
        conversion.m_strFile = conversion.m_bInMapping ? kbmFileName : sclFileName;
        e = conversion;
    } else {
        t->m_bMapped = kbm != nullptr;
    }
    return t;
}

QString TemperamentNameFromScala(const QString& description, const QString& baseName) {
    // Falls back from the description to the file's base name, then to "Scala", each step taken
    // only when the previous one came out empty after blanking.
    QString name = Blanked(description);
    if (name.isEmpty()) name = Blanked(baseName);
    if (name.isEmpty()) name = QStringLiteral("Scala");
    if (name.startsWith(QLatin1Char('#'))) name.replace(0, 1, QChar(0xFF03));
    // The length counts UTF-16 units. A cut right after a high surrogate drops that unit too, so
    // the name may end at 127.
    if (name.size() > kMaxTemperamentNameLength) {
        name.truncate(kMaxTemperamentNameLength);
        // Never half of a surrogate pair.
        if (name.back().isHighSurrogate()) name.chop(1);
    }
    return name;
}

QString UniqueTemperamentName(const QString& name, const QStringList& existing) {
    // A candidate is shadowed when it begins any existing name, ignoring case; an equal name
    // counts.
    auto shadowed = [&existing](const QString& candidate) {
        for (const QString& e : existing)
            if (e.startsWith(candidate, Qt::CaseInsensitive)) return true;
        return false;
    };
    if (!shadowed(name)) return name;
    // The loop ends because each existing name can shadow only finitely many candidates. With
    // {"Werckmeister_III"}, "Werckmeister" is shadowed and "Werckmeister_2" is returned.
    for (int n = 2;; ++n) {
        const QString candidate = name + QStringLiteral("_%1").arg(n);
        if (!shadowed(candidate)) return candidate;
    }
}

// Through CentsText, values within half a millionth of a cent of zero are written as "0.00".
QByteArray TemperamentDefinitionLine(const QString& name, const std::array<double, 12>& cents) {
    QByteArray line = name.toUtf8() + '\t';
    for (size_t i = 0; i < cents.size(); ++i) {
        if (i > 0) line += ' ';
        line += CentsText(cents[i]);
    }
    return line;
}

QByteArray AppendTemperamentDefinition(const QByteArray& file, TextEncoding encoding,
                                       const QString& comment, const QByteArray& definition) {
    QByteArray out = file;
    // A single CR LF anywhere in the file makes CR LF the line end of the added lines.
    const QByteArray lineEnd = out.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    // The first step finishes a last line that lacks its end, and the second adds a blank line
    // before the comment. An empty file gets neither, so the comment becomes its first line.
    if (!out.isEmpty() && !out.endsWith('\n')) out += lineEnd;
    if (!out.isEmpty()) out += lineEnd;
    QString oneLine = comment;
    // Line breaks in the comment become spaces, so it stays one '#' line.
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString lines = QStringLiteral("# ") + oneLine + QString::fromLatin1(lineEnd) +
                          QString::fromUtf8(definition) + QString::fromLatin1(lineEnd);
    // The UTF-8 definition is decoded and encoded again together with the comment, so for Shift
    // JIS the name is converted as well.
    out += encoding == TextEncoding::Utf8 ? lines.toUtf8() : EncodeShiftJis(lines);
    return out;
}

ScalaFiles TemperamentToScala(const QString& name, const std::array<double, 12>& cents,
                              double baseFrequency, const QString& sclFileName,
                              const QString& kbmFileName) {
    ScalaScale scale;
    scale.m_strDescription = name;
    // Degrees are measured from C's own pitch: degree i lies 100 i cents above it, plus the
    // difference between the two deviations. The period is exactly 1200.
    for (int i = 1; i < kNotes; ++i)
        scale.m_dCents.push_back(100.0 * i + cents[size_t(i)] - cents[0]);
    scale.m_dCents.push_back(1200.0);

    ScalaKeyboardMapping mapping = ScalaKeyboardMapping::Standard();
    // With A at -2 cents and base 440, this gives 440 * 2^(-2/1200) ≈ 439.49 Hz. Read back, key k
    // deviates by cents[k] - cents[9] against a base moved by cents[9], which gives the same
    // pitches.
    mapping.m_dReferenceFrequency = baseFrequency * std::exp2(cents[9] / 1200.0);
    return {WriteScalaScale(scale, sclFileName), WriteScalaKeyboardMapping(mapping, kbmFileName)};
}
