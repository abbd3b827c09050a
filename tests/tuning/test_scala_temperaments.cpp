// Scala files and the program's temperaments: the historical temperaments,
// written as Scala files in every tricky form the format allows, import
// within a thousandth of a cent of their definitions; every shipped
// temperament exported and imported again comes back; and what the import
// appends to tuning.txt reads back.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringDecoder>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tuning/CTemperamentTable.h"
#include "tuning/HistoricalTemperaments.h"
#include "tuning/NumberText.h"
#include "tuning/PitchRule.h"
#include "tuning/ScalaFile.h"
#include "tuning/ScalaTemperament.h"
#include "tuning/ShiftJis.h"

namespace test_scala_temperaments {

namespace {

using Cents = std::array<double, 12>;
using historical::Pitches;

constexpr double kGoal = 0.001;  // cents

// --- a generator of the format's tricky cases -------------------------------

// How one form writes a temperament.
struct Form {
    const char* name;
    int root = 0;           // pitch class of degree 0
    int middleOctave = 60;  // the key of C in the octave of the middle key
    int reference = 69;     // the mapping's reference key; 0: no .kbm
    bool ratios = false;    // ratios where the definition has them
    bool linear = false;    // a mapping of size 0
    const char* lineEnd = "\n";
    const char* period = "2/1";
    bool decorate = false;  // comments, remarks, tabs, blank lines, blank description
};

// Pitches from the root, one period up: degree i is the pitch class
// root + i, an octave higher once it passes B.
std::vector<double> DegreesFrom(const Pitches& p, int root) {
    std::vector<double> d;
    for (int i = 1; i < 12; ++i) {
        const int pc = (root + i) % 12;
        d.push_back(p[size_t(pc)] + (root + i >= 12 ? 1200.0 : 0.0) - p[size_t(root)]);
    }
    return d;
}

QByteArray RatioText(const historical::Ratios& r, int root, int i) {
    // (r[pc] / r[root]) with an octave when it wraps, reduced by nothing: the
    // reader takes any numbers.
    const int pc = (root + i) % 12;
    long long n = r[size_t(pc)].first * r[size_t(root)].second * (root + i >= 12 ? 2 : 1);
    long long d = r[size_t(pc)].second * r[size_t(root)].first;
    return QByteArray::number(n) + "/" + QByteArray::number(d);
}

struct Files {
    QByteArray scl;
    QByteArray kbm;
};

Files Write(const historical::Expected& t, const Form& f) {
    const QByteArray e = f.lineEnd;
    QByteArray scl = "! generated.scl" + e + "!" + e;
    scl += (f.decorate ? QByteArray() : QByteArray(t.name)) + e;
    scl += (f.decorate ? "\t12\t! notes" : " 12") + e + "!" + e;
    const std::vector<double> degrees = DegreesFrom(t.pitches, f.root);
    for (int i = 1; i < 12; ++i) {
        QByteArray value = (f.ratios && t.ratios)
                               ? RatioText(*t.ratios, f.root, i)
                               : FormatFixed(degrees[size_t(i - 1)], 5).toLatin1();
        if (f.decorate) {
            // Scala's archive carries comments between the values, some with
            // numbers in them, and names after them.
            if (i == 3) scl += "! Offset: 0.5" + e;
            if (i == 6) scl += e + "!" + e;
            value = (i % 2 ? "\t" : "   ") + value +
                    (i % 3 ? " ! degree " + QByteArray::number(i) : "");
        } else {
            value = " " + value;
        }
        scl += value + e;
    }
    scl += QByteArray(" ") + f.period + e;
    if (f.reference == 0) return {scl, {}};

    const int middle = f.middleOctave + f.root;
    // The reference key's frequency in the equal temperament of A4 = 440 Hz;
    // the import measures against it, so any frequency would give the same
    // cents.
    const double hz = 440.0 * std::exp2((f.reference - 69) / 12.0);
    QByteArray kbm = "! generated.kbm" + e + (f.linear ? "0" : "12") + e + "0" + e + "127" + e +
                     QByteArray::number(middle) + e + QByteArray::number(f.reference) + e +
                     FormatFixed(hz, 7).toLatin1() + e + "12" + e;
    if (!f.linear)
        for (int i = 0; i < 12; ++i) kbm += QByteArray::number(i) + e;
    return {scl, kbm};
}

// What the import must give: deviations from the equal temperament in which
// the reference key is in tune.
Cents ExpectedCents(const Pitches& p, int reference) {
    const int q = reference % 12;
    Cents c;
    for (int pc = 0; pc < 12; ++pc)
        c[size_t(pc)] = (p[size_t(pc)] - 100.0 * pc) - (p[size_t(q)] - 100.0 * q);
    return c;
}

std::vector<Form> Forms() {
    std::vector<Form> forms;
    forms.push_back({"CentsFromC", 0, 60, 0});
    forms.push_back({"RatiosFromC", 0, 60, 0, true});
    forms.push_back({"PeriodAsInteger", 0, 60, 0, false, false, "\n", "2"});
    forms.push_back({"PeriodInCents", 0, 60, 0, false, false, "\n", "1200.00000"});
    forms.push_back({"DecoratedCrLf", 0, 60, 0, true, false, "\r\n", "2/1", true});
    forms.push_back({"LoneCr", 0, 60, 0, false, false, "\r"});
    for (int root = 1; root < 12; ++root) {
        // Degree 0 on every other pitch class, A4 the reference; also with the
        // middle key an octave lower, and with the root itself as reference.
        static const char* const kRootNames[] = {"",       "RootCs", "RootD",  "RootDs",
                                                 "RootE",  "RootF",  "RootFs", "RootG",
                                                 "RootGs", "RootA",  "RootAs", "RootB"};
        forms.push_back({kRootNames[root], root, 60, 69, true});
        forms.push_back({"MiddleOctaveLower", root, 48, 69});
        forms.push_back({"ReferenceOnRoot", root, 60, 60 + root, false, true});
    }
    return forms;
}

TEST(ScalaTemperaments, HistoricalTemperamentsInEveryFormImportWithinAThousandthOfACent) {
    int imported = 0;
    for (const historical::Expected& t : historical::Definitions()) {
        for (const Form& f : Forms()) {
            SCOPED_TRACE(std::string(t.name) + " / " + f.name + " root " + std::to_string(f.root));
            const Files files = Write(t, f);
            ScalaError error;
            const auto result = ImportScala(files.scl, QStringLiteral("generated.scl"),
                                            files.kbm.isEmpty() ? nullptr : &files.kbm,
                                            QStringLiteral("generated.kbm"), &error);
            ASSERT_TRUE(result) << error.Message().toStdString();
            const Cents expected = ExpectedCents(t.pitches, f.reference == 0 ? 69 : f.reference);
            for (size_t pc = 0; pc < 12; ++pc)
                ASSERT_NEAR(result->m_dCents[pc], expected[pc], kGoal) << "pitch class " << pc;
            EXPECT_NEAR(result->m_dBaseFrequency, 440.0, 1e-6);
            EXPECT_EQ(result->m_strName,
                      f.decorate ? QStringLiteral("generated") : QString::fromUtf8(t.name));
            ++imported;
        }
    }
    EXPECT_EQ(imported, 11 * int(Forms().size()));
}

// --- export, then import ---------------------------------------------------

const char* const kShippedFile = KANVOXER_SOURCE_DIR "/data/tuning.txt";

TEST(ScalaTemperaments, EveryShippedTemperamentRoundTrips) {
    CTemperamentTable table;
    ASSERT_EQ(table.LoadTemperaments(QString::fromUtf8(kShippedFile)), 1);
    ASSERT_GT(table.m_nTemperamentCount, 0);
    for (int index = 1; index < table.EntryCount(); ++index) {
        const QString name = table.DisplayName(index);
        SCOPED_TRACE(name.toStdString());
        const ScalaFiles files = TemperamentToScala(
            name, table.Cents(index), 442.0, QStringLiteral("t.scl"), QStringLiteral("t.kbm"));
        ScalaError error;
        const auto back = ImportScala(files.m_scl, QStringLiteral("t.scl"), &files.m_kbm,
                                      QStringLiteral("t.kbm"), &error);
        ASSERT_TRUE(back) << error.Message().toStdString();
        for (size_t pc = 0; pc < 12; ++pc)
            EXPECT_NEAR(back->m_dCents[pc], table.Cents(index)[pc], kGoal);
        EXPECT_NEAR(back->m_dBaseFrequency, 442.0, 1e-6);
        EXPECT_EQ(back->m_strName, name);
        EXPECT_TRUE(back->m_warnings.isEmpty());
    }
}

// A temperament whose A is not at 0 cents: the files make A4 sound where the
// program plays it, so the import moves the whole temperament into the base
// frequency and every key sounds the same.
TEST(ScalaTemperaments, ATemperamentWithAOffZeroSoundsTheSameOnEveryKey) {
    const Cents cents{3.0, -4.5, 1.0, 12.0, -2.0, 5.5, 0.25, 7.0, -9.0, 10.0, 2.0, -1.0};
    const ScalaFiles files = TemperamentToScala(
        QStringLiteral("Own"), cents, 440.0, QStringLiteral("own.scl"), QStringLiteral("own.kbm"));
    const auto back = ImportScala(files.m_scl, QStringLiteral("own.scl"), &files.m_kbm,
                                  QStringLiteral("own.kbm"), nullptr);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->m_dCents[9], 0.0, 1e-9);
    // Six decimals of a hertz in the .kbm: 2e-6 cent.
    EXPECT_NEAR(back->m_dBaseFrequency, 440.0 * std::exp2(10.0 / 1200.0), 1e-6);
    for (int note = 0; note < 128; ++note)
        EXPECT_NEAR(NoteFrequency(note, back->m_dBaseFrequency, back->m_dCents.data(), 0) /
                        NoteFrequency(note, 440.0, cents.data(), 0),
                    1.0, 1e-8)
            << "note " << note;
}

// --- the name rule and the line for tuning.txt -----------------------------

struct NameCase {
    const char* label;
    const char* description;
    const char* baseName;
    const char* name;
};
void PrintTo(const NameCase& row, std::ostream* os) { *os << row.label; }

const NameCase kNames[] = {
    {"description", "1/4-comma meantone", "meanquar", "1/4-comma_meantone"},
    {"blanksAround", "  padded\tand tabbed  ", "x", "padded_and_tabbed"},
    {"noDescription", "", "my scale", "my_scale"},
    {"neitherDescriptionNorFile", "   ", "", "Scala"},
    {"leadingHash", "#12 tone", "x", "＃12_tone"},
    {"fullWidthSpace", "全角　スペース", "x", "全角_スペース"},
    {"controlCharacter", "bell\x07ring", "x", "bell_ring"},
    {"hashAtTheEnd", "x#", "y", "x#"},
    {"byteOrderMarks", "\xEF\xBB\xBF\xEF\xBB\xBF 1/4-comma meantone", "x", "1/4-comma_meantone"},
    {"byteOrderMarkInFileName", "\xEF\xBB\xBF", "my\xEF\xBB\xBF scale", "my_scale"},
};

class ScalaName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ScalaName, FollowsTheRule) {
    const NameCase& c = GetParam();
    EXPECT_EQ(
        TemperamentNameFromScala(QString::fromUtf8(c.description), QString::fromUtf8(c.baseName)),
        QString::fromUtf8(c.name));
}

INSTANTIATE_TEST_SUITE_P(Names, ScalaName, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ScalaTemperaments, LongNamesAreCutWholeCharacters) {
    EXPECT_EQ(TemperamentNameFromScala(QString(300, QLatin1Char('a')), QString()).size(),
              kMaxTemperamentNameLength);
    // A character outside the BMP across the cut goes whole.
    const QString clef =
        QString(kMaxTemperamentNameLength - 1, QLatin1Char('a')) + QStringLiteral("𝄞");
    const QString name = TemperamentNameFromScala(clef, QString());
    EXPECT_EQ(name, QString(kMaxTemperamentNameLength - 1, QLatin1Char('a')));
}

TEST(ScalaTemperaments, UniqueNamesAreNeverShadowedByAnEarlierEntry) {
    EXPECT_EQ(
        UniqueTemperamentName(QStringLiteral("Werckmeister"), {QStringLiteral("Werckmeister_III")}),
        QStringLiteral("Werckmeister_2"));
    EXPECT_EQ(UniqueTemperamentName(QStringLiteral("Werck"),
                                    {QStringLiteral("Werck"), QStringLiteral("Werck_2")}),
              QStringLiteral("Werck_3"));
    EXPECT_EQ(UniqueTemperamentName(QStringLiteral("werck"), {QStringLiteral("WERCK")}),
              QStringLiteral("werck_2"));
    // A shorter earlier name does not shadow a longer new one.
    EXPECT_EQ(UniqueTemperamentName(QStringLiteral("Kirnberger"), {QStringLiteral("Kirn")}),
              QStringLiteral("Kirnberger"));
}

TEST(ScalaTemperaments, DefinitionLineReadsBackThroughTheDefinitionFileReader) {
    const Cents cents{0.0,     -5.865,     12.5, 1e-9,  -1e-9, 100.0,
                      -1200.0, 3.14159265, 4e-7, -6e-7, 63.49, 1199.999999};
    const QByteArray line = TemperamentDefinitionLine(QStringLiteral("Own_1"), cents);
    EXPECT_EQ(
        line,
        QByteArray("Own_1\t0.00 -5.865 12.50 0.00 0.00 100.00 -1200.00 3.141593 0.00 -0.000001 "
                   "63.49 1199.999999"));
    CTemperamentTable table;
    table.ParseTemperaments(line);
    ASSERT_EQ(table.m_nTemperamentCount, 1);
    EXPECT_EQ(table.Name(1), QByteArray("Own_1"));
    for (size_t pc = 0; pc < 12; ++pc) EXPECT_NEAR(table.Cents(1)[pc], cents[pc], 1e-6);
}

// A Shift_JIS file stays Shift_JIS: its bytes as they were, the new lines
// in the same encoding.
TEST(ScalaTemperaments, AppendingToTheShiftJisFileKeepsItShiftJis) {
    QFile file(QString::fromUtf8(kShippedFile));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray shipped = file.readAll();
    ASSERT_EQ(EncodingToAppendIn(shipped), TextEncoding::ShiftJis);
    const QByteArray line = TemperamentDefinitionLine(QStringLiteral("純正律_5"), Cents{});
    const QByteArray appended = AppendTemperamentDefinition(
        shipped, TextEncoding::ShiftJis, QStringLiteral("Scala ファイル just.scl から"), line);

    ASSERT_TRUE(appended.startsWith(shipped));
    const QByteArray added = appended.mid(shipped.size());
    EXPECT_TRUE(IsValidShiftJis(appended));
    EXPECT_EQ(DecodeShiftJis(added),
              QStringLiteral("\r\n# Scala ファイル just.scl から\r\n") + QString::fromUtf8(line) +
                  QStringLiteral("\r\n"));
    EXPECT_EQ(appended.count('\n'), appended.count("\r\n"));

    CTemperamentTable before, after;
    before.ParseTemperaments(shipped);
    after.ParseTemperaments(appended);
    ASSERT_EQ(after.m_nTemperamentCount, before.m_nTemperamentCount + 1);
    EXPECT_EQ(after.DisplayName(after.m_nTemperamentCount), QStringLiteral("純正律_5"));
}

TEST(ScalaTemperaments, AppendingKeepsLineEndsAndClosesALastLine) {
    const TextEncoding utf8 = TextEncoding::Utf8;
    EXPECT_EQ(AppendTemperamentDefinition({}, utf8, QStringLiteral("c"), "A\t1"),
              QByteArray("# c\nA\t1\n"));
    EXPECT_EQ(AppendTemperamentDefinition("X 1", utf8, QStringLiteral("c"), "A\t1"),
              QByteArray("X 1\n\n# c\nA\t1\n"));
    EXPECT_EQ(AppendTemperamentDefinition("X 1\r\n", utf8, QStringLiteral("c\nd"), "A\t1"),
              QByteArray("X 1\r\n\r\n# c d\r\nA\t1\r\n"));
}

}  // namespace

}  // namespace test_scala_temperaments
