// The Scala reader: good files of every shape the format allows, and broken
// files refused with one message that names the reason and the line.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cctype>
#include <cmath>
#include <string>

#include "tuning/HistoricalTemperaments.h"
#include "tuning/ScalaFile.h"
#include "tuning/ScalaTemperament.h"

namespace test_scala_reader {

namespace {

const QString kData = QStringLiteral(KANVOXER_TEST_DATA "/scala/");

QByteArray Load(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

using Cents = std::array<double, 12>;

// A scale of twelve values after a description and the count.
QByteArray Scale(const char* description, std::initializer_list<const char*> values) {
    QByteArray text = QByteArray("! test.scl\n!\n") + description + "\n 12\n!\n";
    for (const char* v : values) text += QByteArray(" ") + v + "\n";
    return text;
}

const std::initializer_list<const char*> kEqualValues = {"100.0", "200.0",  "300.0",  "400.0",
                                                         "500.0", "600.0",  "700.0",  "800.0",
                                                         "900.0", "1000.0", "1100.0", "2/1"};

QByteArray Mapping(int size, int middle, int reference, const char* frequency, int octaveDegree,
                   const QByteArray& pattern) {
    return "! test.kbm\n" + QByteArray::number(size) + "\n0\n127\n" + QByteArray::number(middle) +
           "\n" + QByteArray::number(reference) + "\n" + frequency + "\n" +
           QByteArray::number(octaveDegree) + "\n" + pattern;
}

QByteArray Pattern(std::initializer_list<const char*> entries) {
    QByteArray p;
    for (const char* e : entries) p += QByteArray(e) + "\n";
    return p;
}

struct GoodFile {
    const char* name;
    QByteArray scl;
    QByteArray kbm;  // empty: no mapping
    Cents cents;     // expected, to 1e-6 cent
    const char* temperamentName;
    double baseFrequency;
    int warnings;
};
void PrintTo(const GoodFile& row, std::ostream* os) { *os << row.name; }

// Cents of the equal temperament with every value moved: a test of where the
// reference lies.
Cents All(double value) {
    Cents c;
    c.fill(value);
    return c;
}

const GoodFile kGoodFiles[] = {
    {"EqualInCents", Scale("Equal temperament", kEqualValues), {}, All(0.0), "Equal_temperament", 440.0, 0},
    // Ratios, a bare integer for 2/1, blanks and tabs around values, text
    // after a value, comment lines among the pitches ("! Offset" style ones
    // with numbers in them), CR LF.
    {"RatiosCommentsRemarks",
     QByteArray("! just.scl\r\n!\r\n\tFive-limit just\t\r\n12\r\n! Offset: 13.7\r\n 16/15\r\n9/8 ! D\r\n"
                "\t6/5\tminor third\r\n!\r\n 5/4\r\n! 0.5\r\n4/3\r\n45/32\r\n\r\n3/2\r\n8/5\r\n5/3\r\n"
                "16/9\r\n15/8\r\n2\r\n"),
     {},
     historical::FromEqualWithAAtZero(historical::FromRatios(historical::kJustRatios)),
     "Five-limit_just",
     440.0,
     0},
    // Old Mac line ends: a lone CR.
    {"LoneCarriageReturns",
     QByteArray("! cr.scl\r!\rEqual\r 12\r100.0\r200.0\r300.0\r400.0\r500.0\r600.0\r700.0\r800.0\r"
                "900.0\r1000.0\r1100.0\r1200.0\r"),
     {},
     All(0.0),
     "Equal",
     440.0,
     0},
    // An empty description names the temperament after the file.
    {"BlankDescription", Scale("", kEqualValues), {}, All(0.0), "test", 440.0, 0},
    // A value below 1/1: C# 10 cents under C. With A as reference that is
    // -110 cents, beyond what the scale-tuning message carries: a warning.
    {"NegativeValue",
     Scale("Low C sharp",
           {"-10.0", "200.0", "300.0", "400.0", "500.0", "600.0", "700.0", "800.0", "900.0", "1000.0", "1100.0", "2/1"}),
     {},
     {0, -110, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     "Low_C_sharp",
     440.0,
     1},
    // A value beyond the period: C# an octave up less 10 cents.
    {"OverOctaveValue",
     Scale("High C sharp",
           {"1290.0", "200.0", "300.0", "400.0", "500.0", "600.0", "700.0", "800.0", "900.0", "1000.0", "1100.0", "2/1"}),
     {},
     {0, 1190, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     "High_C_sharp",
     440.0,
     1},
    // A stretched octave: 100.1-cent steps, period 1201.2. The twelve keys
    // from C4 are taken as written, A4 the reference.
    {"PeriodOtherThanOctave",
     Scale("Stretched",
           {"100.1", "200.2", "300.3", "400.4", "500.5", "600.6", "700.7", "800.8", "900.9", "1001.0", "1101.1", "1201.2"}),
     {},
     {-0.9, -0.8, -0.7, -0.6, -0.5, -0.4, -0.3, -0.2, -0.1, 0.0, 0.1, 0.2},
     "Stretched",
     440.0,
     1},
    {"PeriodAsRatioFourHalves",
     Scale("Four halves", {"100.0", "200.0", "300.0", "400.0", "500.0", "600.0", "700.0", "800.0", "900.0", "1000.0", "1100.0", "4/2"}),
     {},
     All(0.0),
     "Four_halves",
     440.0,
     0},
    // Latin-1 and UTF-8 descriptions; a leading '#' would make a comment.
    {"Latin1Description", Scale("Sch\xf6ne Stimmung", kEqualValues), {}, All(0.0), "Schöne_Stimmung", 440.0, 0},
    {"Utf8Description", Scale("純正律 5-limit", kEqualValues), {}, All(0.0), "純正律_5-limit", 440.0, 0},
    {"LeadingHash", Scale("#12 tone", kEqualValues), {}, All(0.0), "＃12_tone", 440.0, 0},
    {"ByteOrderMark", "\xEF\xBB\xBF" + Scale("Equal", kEqualValues), {}, All(0.0), "Equal", 440.0, 0},
    // The mapping's frequency only tells the base frequency it has in mind.
    {"MappingA415",
     Scale("Equal", kEqualValues),
     Mapping(12, 60, 69, "415.0", 12, Pattern({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"})),
     All(0.0),
     "Equal",
     415.0,
     0},
    // Reference on C4 at its equal-tempered 440 Hz pitch: C is 0 and A takes
    // what the scale gives it (+5.87 - ... of Pythagorean: here 1/1 and 27/16).
    {"ReferenceOnC",
     Scale("Pythagorean",
           {"2187/2048", "9/8", "32/27", "81/64", "4/3", "729/512", "3/2", "6561/4096", "27/16", "16/9", "243/128", "2/1"}),
     Mapping(0, 60, 60, "261.6255653", 12, {}),
     [] {
         Cents c = historical::FromEqualWithAAtZero(historical::FromRatios(historical::kPythagoreanRatios));
         const double shift = c[0];
         for (double& v : c) v -= shift;
         return c;
     }(),
     "Pythagorean",
     440.0,
     0},
    // Degree 0 on A: the scale is written from A and placed from key 69.
    {"ScaleWrittenFromA",
     Scale("From A", {"100.0", "200.0", "300.0", "390.0", "500.0", "600.0", "700.0", "800.0", "900.0", "1000.0", "1100.0", "2/1"}),
     Mapping(12, 69, 69, "440.0", 12, Pattern({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"})),
     {0, -10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // degree 4 above A is C#
     "From_A",
     440.0,
     0},
    // An unmapped key stays in equal temperament, with a warning; entries
    // missing at the end of the pattern are unmapped too.
    {"UnmappedKeys",
     Scale("Gaps", {"90.0", "200.0", "300.0", "400.0", "500.0", "600.0", "700.0", "800.0", "900.0", "1000.0", "1110.0", "2/1"}),
     Mapping(12, 60, 69, "440.0", 12, Pattern({"0", "x", "2", "3", "4", "5", "6", "7", "8", "9", "10"})),
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     "Gaps",
     440.0,
     1},
    // Formal octave 0: the scale's own period.
    {"OctaveDegreeZero",
     Scale("Equal", kEqualValues),
     Mapping(12, 60, 69, "440.0", 0, Pattern({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"})),
     All(0.0),
     "Equal",
     440.0,
     0},
    // A pattern of seven keys that climbs an octave (12 degrees) every seven
    // keys: C..F# take degrees 0..6, G..B degrees 12..16, so the twelve keys
    // from C4 do not repeat an octave higher. Against A4 (degree 14):
    // C..F# lie 500 cents low, G..B in tune.
    {"PatternOfSevenKeys",
     Scale("Equal", kEqualValues),
     Mapping(7, 60, 69, "440.0", 12, Pattern({"0", "1", "2", "3", "4", "5", "6"})),
     {-500, -500, -500, -500, -500, -500, -500, 0, 0, 0, 0, 0},
     "Equal",
     440.0,
     2},
};

class ScalaGoodFile : public ::testing::TestWithParam<GoodFile> {};

TEST_P(ScalaGoodFile, ImportsAsTheFormatDefines) {
    const GoodFile& f = GetParam();
    ScalaError error;
    const std::optional<ScalaTemperament> t =
        ImportScala(f.scl, QStringLiteral("test.scl"), f.kbm.isEmpty() ? nullptr : &f.kbm,
                    QStringLiteral("test.kbm"), &error);
    ASSERT_TRUE(t) << error.Message().toStdString();
    for (size_t pc = 0; pc < 12; ++pc)
        EXPECT_NEAR(t->m_dCents[pc], f.cents[pc], 1e-6) << "pitch class " << pc;
    EXPECT_EQ(t->m_strName, QString::fromUtf8(f.temperamentName));
    EXPECT_NEAR(t->m_dBaseFrequency, f.baseFrequency, 1e-6);
    EXPECT_EQ(t->m_bMapped, !f.kbm.isEmpty());
    EXPECT_EQ(t->m_warnings.size(), f.warnings)
        << t->m_warnings.join(QStringLiteral("\n")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, ScalaGoodFile, ::testing::ValuesIn(kGoodFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// The fixture written as Scala's archive writes its files.
TEST(ScalaReader, QuarterCommaMeantoneFixture) {
    const QByteArray scl = Load(kData + QStringLiteral("meantone_quarter.scl"));
    const QByteArray kbm = Load(kData + QStringLiteral("a415.kbm"));
    ScalaError error;
    const auto t = ImportScala(scl, QStringLiteral("meantone_quarter.scl"), &kbm,
                               QStringLiteral("a415.kbm"), &error);
    ASSERT_TRUE(t) << error.Message().toStdString();
    const Cents expected = historical::FromEqualWithAAtZero(
        historical::Meantone(historical::Cents(std::pow(5.0, 0.25))));
    for (size_t pc = 0; pc < 12; ++pc) EXPECT_NEAR(t->m_dCents[pc], expected[pc], 0.001);
    EXPECT_EQ(t->m_strName, QStringLiteral("Quarter-comma_meantone,_E-flat_to_G-sharp"));
    EXPECT_DOUBLE_EQ(t->m_dBaseFrequency, 415.0);
    EXPECT_TRUE(t->m_bMapped);
    EXPECT_TRUE(t->m_warnings.isEmpty());
}

// The warning names each pitch class whose rounded cents leave -64..+63, by
// the same rounding (half up) as the tuning byte: +63.49 and -63.5 stay in,
// +63.5 and -64.51 go out.
TEST(ScalaReader, WarningNamesThePitchClassesOutsideTheMessage) {
    const QByteArray scl = Scale("Edges", {"163.49", "200.0", "236.5", "463.5", "435.49", "600.0",
                                           "700.0", "800.0", "900.0", "1000.0", "1100.0", "2/1"});
    const auto t = ImportScala(scl, QStringLiteral("edges.scl"), nullptr, QString(), nullptr);
    ASSERT_TRUE(t);
    EXPECT_NEAR(t->m_dCents[1], 63.49, 1e-9);
    EXPECT_NEAR(t->m_dCents[3], -63.5, 1e-9);
    EXPECT_NEAR(t->m_dCents[4], 63.5, 1e-9);
    EXPECT_NEAR(t->m_dCents[5], -64.51, 1e-9);
    ASSERT_EQ(t->m_warnings.size(), 1);
    const QString w = t->m_warnings[0];
    EXPECT_TRUE(w.contains(QStringLiteral(": E (+64)、F (-65)。"))) << w.toStdString();
    EXPECT_FALSE(w.contains(QStringLiteral("C♯")));
    EXPECT_FALSE(w.contains(QStringLiteral("D♯")));
}

struct BadFile {
    const char* scl;
    const char* kbm;  // null: none
    const char* message;
};
void PrintTo(const BadFile& row, std::ostream* os) { *os << (row.kbm ? row.kbm : row.scl); }

const BadFile kBadFiles[] = {
    {"bad/seven_notes.scl", nullptr,
     "seven_notes.scl の 4 行目: 音の数が 7 です。読み込めるのは12音のスケールだけです。"},
    {"bad/unreadable_value.scl", nullptr,
     "unreadable_value.scl の 9 行目: 値を読み取れません: 「ten」"},
    {"bad/comma_decimal.scl", nullptr,
     "comma_decimal.scl の 10 行目: 値を読み取れません: 「500,5」"},
    {"bad/negative_ratio.scl", nullptr,
     "negative_ratio.scl の 7 行目: 負の比は音の高さになりません: 「-9/8」"},
    {"bad/zero_denominator.scl", nullptr,
     "zero_denominator.scl の 12 行目: 0 を含む比は音の高さになりません: 「3/0」"},
    {"bad/missing_notes.scl", nullptr,
     "missing_notes.scl の 4 行目: 音の数は 12 ですが、ファイルには音の高さが 10 "
     "個しかありません。"},
    {"bad/count_not_number.scl", nullptr,
     "count_not_number.scl の 4 行目: 音の数を読み取れません: 「twelve」"},
    {"bad/empty.scl", nullptr, "empty.scl: スケールの説明の行がありません。"},
    {"bad/description_only.scl", nullptr, "description_only.scl: 音の数の行がありません。"},
    {"bad/long_ratio.scl", nullptr,
     "long_ratio.scl の 6 行目: 比の数の桁が多すぎます: 「1234567890123456789/2」"},
    {"bad/far_from_equal.scl", nullptr,
     "far_from_equal.scl の 6 行目: C♯ の音が平均律から 1400.00 "
     "セント離れています。音律にできるのは ±1200 "
     "セントまでです。"},
    {"meantone_quarter.scl", "bad/unmapped_reference.kbm",
     "unmapped_reference.kbm の 11 行目: 基準の鍵 69 に音が割り当てられていません。"},
    {"meantone_quarter.scl", "bad/zero_frequency.kbm",
     "zero_frequency.kbm の 13 行目: 周波数は正の数でなければなりません: 「0.0」"},
    {"meantone_quarter.scl", "bad/truncated.kbm",
     "truncated.kbm: ファイルが途中で終わっています(基準の鍵の周波数の行がありません)。"},
    {"meantone_quarter.scl", "bad/middle_out_of_range.kbm",
     "middle_out_of_range.kbm の 9 行目: 0 から 127 までの数ではありません: 「200」"},
};

class ScalaBadFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(ScalaBadFile, IsRefusedWithItsReasonAndLine) {
    const BadFile& f = GetParam();
    const QString sclPath = kData + QString::fromUtf8(f.scl);
    const QByteArray scl = Load(sclPath);
    QByteArray kbm;
    QString kbmName;
    if (f.kbm) {
        kbm = Load(kData + QString::fromUtf8(f.kbm));
        kbmName = QFileInfo(QString::fromUtf8(f.kbm)).fileName();
    }
    ScalaError error;
    const auto t =
        ImportScala(scl, QFileInfo(sclPath).fileName(), f.kbm ? &kbm : nullptr, kbmName, &error);
    EXPECT_FALSE(t);
    EXPECT_EQ(error.Message().toStdString(), f.message);
}

INSTANTIATE_TEST_SUITE_P(Files, ScalaBadFile, ::testing::ValuesIn(kBadFiles), [](const auto& info) {
    std::string name =
        QFileInfo(QString::fromUtf8(info.param.kbm ? info.param.kbm : info.param.scl))
            .completeBaseName()
            .toStdString();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

TEST(ScalaReader, FilesBeyondTheSizeLimitAreRefusedUnread) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("huge.scl"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A valid scale followed by a megabyte of comments.
        QByteArray big = Scale("Equal", kEqualValues);
        big += QByteArray("! padding\n").repeated(int(kMaxScalaFileBytes / 10) + 1);
        ASSERT_EQ(file.write(big), big.size());
    }
    QByteArray bytes;
    ScalaError error;
    EXPECT_FALSE(ReadScalaFileBytes(path, &bytes, &error));
    EXPECT_EQ(error.Message(),
              QStringLiteral("huge.scl: ファイルが大きすぎます(1024 KiB まで読み込めます)。"));
    EXPECT_FALSE(ReadScalaFileBytes(QStringLiteral("/dev/zero"), &bytes, &error));
    EXPECT_FALSE(ReadScalaFileBytes(dir.filePath(QStringLiteral("missing.scl")), &bytes, &error));
    EXPECT_EQ(error.Message(), QStringLiteral("missing.scl: ファイルを開けません。"));
}

// A count of a billion notes in a small file is refused at its line, before
// anything is set aside for it.
TEST(ScalaReader, CountLargerThanTheFileIsRefusedAtOnce) {
    ScalaError error;
    EXPECT_FALSE(ReadScalaScale("Big\n 999999999\n 100.0\n", &error));
    EXPECT_EQ(error.m_nLine, 2);
    EXPECT_FALSE(ReadScalaScale("Big\n 99999999999999999999\n", &error));
    EXPECT_EQ(error.m_nLine, 2);
}

// The writers' files read back to what was written: the scale to a millionth
// of a cent, the mapping exactly.
TEST(ScalaReader, WrittenFilesReadBack) {
    ScalaScale scale;
    scale.m_strDescription = QStringLiteral("ヴァロッティ");
    for (int i = 1; i <= 12; ++i)
        scale.m_dCents.push_back(100.0 * i + (i == 12 ? 0.0 : std::sin(i) * 7.0));
    const QByteArray scl = WriteScalaScale(scale, QStringLiteral("vallotti.scl"));
    EXPECT_TRUE(scl.startsWith("! vallotti.scl\n!\nヴァロッティ\n 12\n"));
    EXPECT_TRUE(scl.endsWith("\n 2/1\n"));
    const auto read = ReadScalaScale(scl, nullptr);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->m_strDescription, scale.m_strDescription);
    ASSERT_EQ(read->NoteCount(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(read->m_dCents[size_t(i)], scale.m_dCents[size_t(i)], 5e-7);

    // A description that begins like a comment.
    scale.m_strDescription = QStringLiteral("!Bang");
    const auto bang = ReadScalaScale(WriteScalaScale(scale, QStringLiteral("bang.scl")), nullptr);
    ASSERT_TRUE(bang);
    EXPECT_EQ(bang->m_strDescription, QStringLiteral("!Bang"));

    ScalaKeyboardMapping mapping = ScalaKeyboardMapping::Standard();
    mapping.m_nMap[3] = ScalaKeyboardMapping::kUnmapped;
    mapping.m_dReferenceFrequency = 442.5;
    const auto m = ReadScalaKeyboardMapping(
        WriteScalaKeyboardMapping(mapping, QStringLiteral("a.kbm")), nullptr);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->m_nSize, 12);
    EXPECT_EQ(m->m_nMiddleNote, 60);
    EXPECT_EQ(m->m_nReferenceNote, 69);
    EXPECT_EQ(m->m_dReferenceFrequency, 442.5);
    EXPECT_EQ(m->m_nOctaveDegree, 12);
    EXPECT_EQ(m->m_nMap, mapping.m_nMap);
}

}  // namespace

}  // namespace test_scala_reader
