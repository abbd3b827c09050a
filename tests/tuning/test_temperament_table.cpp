// The temperament table: the line grammar of tuning.txt, the tuning bytes,
// the list with the built-in entry in front, and reading the file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <vector>

#include "tuning/CTemperamentTable.h"
#include "tuning/ShiftJis.h"

namespace test_temperament_table {

namespace {

// Encodes a UTF-8 literal as Shift_JIS, so cases can be written readably while the table gets the
// bytes a Shift_JIS file would hold.
QByteArray Sjis(const char* utf8) { return EncodeShiftJis(QString::fromUtf8(utf8)); }

struct Entry {
    // The name's bytes as the table stores them, not decoded.
    QByteArray name;
    std::vector<double> cents;  // the first values; the rest must be 0
};

struct ParseCase {
    const char* label;
    QByteArray text;
    std::vector<Entry> entries;
};

// Lets gtest print a case by its label instead of dumping its bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.label; }

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

// Parsing alone marks the table loaded; the names, cents and bytes arrays must each hold exactly
// one element per entry line, in file order, and each byte must be what TuningByte makes of the
// same cents.
TEST_P(ParseTest, Entries) {
    const ParseCase& c = GetParam();
    CTemperamentTable table;
    table.ParseTemperaments(c.text);
    EXPECT_EQ(table.m_bTemperamentsLoaded, 1);
    ASSERT_EQ(table.m_nTemperamentCount, int(c.entries.size()));
    ASSERT_EQ(table.m_pTemperamentNames.size(), c.entries.size());
    ASSERT_EQ(table.m_pTemperamentCents.size(), c.entries.size());
    ASSERT_EQ(table.m_pTuningBytes.size(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table.m_pTemperamentNames[i], c.entries[i].name);
        for (size_t k = 0; k < 12; ++k) {
            // Values a line does not give read as 0 cents.
            const double expected = k < c.entries[i].cents.size() ? c.entries[i].cents[k] : 0.0;
            EXPECT_EQ(table.m_pTemperamentCents[i][k], expected) << "pitch class " << k;
            EXPECT_EQ(table.m_pTuningBytes[i][k], TuningByte(expected)) << "pitch class " << k;
        }
    }
}

const std::vector<double> kOneToTwelve{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// Fields are split on spaces and tabs only: vertical tab and form feed are trimmed at a line's
// ends but otherwise stay in a field, and a lone CR ends no line. Each value is the longest
// leading decimal number of its field, or 0 ('1e1' is 10, 'abc' 0, '+5x' 5, '0x10', 'inf' and
// 'nan' 0). Values past the twelfth are dropped, and cents stay unclamped: 70 is kept and only the
// overflowing 1e999 becomes 0. A comment is a line whose first non-blank character is '#'.
INSTANTIATE_TEST_SUITE_P(
    Grammar, ParseTest,
    ::testing::Values(
        ParseCase{"empty file", "", {}},
        ParseCase{"comments and blank lines only",
                  "# a\r\n\r\n   \r\n\t\v\f\r\n  # indented 1 2\n#\n",
                  {}},
        ParseCase{"name only", "Equal\r\n", {{"Equal", {}}}},
        ParseCase{"comment whatever follows, x# is a name", "#x 1 2\n  # 3\nx# 1\n", {{"x#", {1}}}},
        ParseCase{"two tabs, two spaces", "name\t\t1  2\n", {{"name", {1, 2}}}},
        ParseCase{"fourteen values keep twelve",
                  "n 1 2 3 4 5 6 7 8 9 10 11 12 13 14\n",
                  {{"n", kOneToTwelve}}},
        ParseCase{"atof prefixes", "n 1e1 abc +5x\n", {{"n", {10, 0, 5}}}},
        ParseCase{"number forms",
                  "n -.5 5. . - 1.5e 2E+1 1e-1x 0x10 inf nan -0\n",
                  {{"n", {-0.5, 5, 0, 0, 1.5, 20, 0.1, 0, 0, 0, 0, -0.0}}}},
        ParseCase{"CR LF, LF and no final line end",
                  "a 1\r\nb 2\nc 3",
                  {{"a", {1}}, {"b", {2}}, {"c", {3}}}},
        ParseCase{"blanks around the line", " \t\v n 1 2 \t\r\n", {{"n", {1, 2}}}},
        ParseCase{"names repeat", "n 1\nn 2\n", {{"n", {1}}, {"n", {2}}}},
        ParseCase{"only space and tab split fields",
                  "a\vb 1\x0c"
                  "2 3\n",
                  {{"a\vb", {1, 3}}}},
        ParseCase{"a lone CR is no line end", "a 1\rb 2\n", {{"a", {1, 2}}}},
        ParseCase{"full-width space is part of the name",
                  Sjis("ソ　プラノ 1\r\n"),
                  {{Sjis("ソ　プラノ"), {1}}}},
        ParseCase{"Shift_JIS name kept byte for byte",
                  Sjis("ソプラノ用\t-5.5 12.5\r\n"),
                  {{Sjis("ソプラノ用"), {-5.5, 12.5}}}},
        ParseCase{
            "rounding and clamping",
            "n 63.4 -64.4 0.5 -0.5 -0.51 2.5 70 -70 63.5 -64.5 -64.51 1e999\n",
            {{"n", {63.4, -64.4, 0.5, -0.5, -0.51, 2.5, 70, -70, 63.5, -64.5, -64.51, 0.0}}}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) {
        // Cases are named by index, since labels hold spaces and other characters a test name
        // cannot.
        return "case" + std::to_string(info.index);
    });

struct ByteCase {
    double cents;
    uint8_t byte;
};

// A byte is 0x40 plus the cents rounded half up, held to 0x00..0x7F: -0.5 rounds to 0 (0x40),
// -0.51 to -1 (0x3F), 2.5 to 3 (0x43), and 63.5 to 64, which is held at 0x7F; NaN gives 0x40.
TEST(TuningByteTest, RoundsHalfUpAndHoldsTheDataRange) {
    const ByteCase cases[] = {
        {0.0, 0x40},   {63.4, 0x7F},   {-64.4, 0x00},    {0.5, 0x41},       {-0.5, 0x40},
        {-0.51, 0x3F}, {2.5, 0x43},    {-5.5, 0x3B},     {12.5, 0x4D},      {63.49, 0x7F},
        {63.5, 0x7F},  {70.0, 0x7F},   {-64.5, 0x00},    {-64.51, 0x00},    {-70.0, 0x00},
        {1e300, 0x7F}, {-1e300, 0x00}, {HUGE_VAL, 0x7F}, {-HUGE_VAL, 0x00}, {std::nan(""), 0x40},
    };
    for (const ByteCase& c : cases) EXPECT_EQ(TuningByte(c.cents), c.byte) << c.cents;
}

// Three file lines give four entries, because index 0 is the built-in equal temperament and the
// file's lines follow from index 1.
TEST(TemperamentListTest, BuiltInEntryComesFirst) {
    CTemperamentTable table;
    table.ParseTemperaments("Xa 1 2\nX -3\nabcDEF 4\n");
    ASSERT_EQ(table.EntryCount(), 4);
    // Name gives the stored Shift_JIS bytes, DisplayName the decoded text.
    EXPECT_EQ(table.Name(0), CTemperamentTable::EqualTemperamentName());
    EXPECT_EQ(DecodeShiftJis(table.Name(0)), QStringLiteral("平均律"));
    EXPECT_EQ(table.DisplayName(0), QStringLiteral("平均律"));
    EXPECT_EQ(table.Cents(0), (std::array<double, 12>{}));
    EXPECT_EQ(table.Bytes(0), kEqualTuningBytes);
    EXPECT_EQ(table.DisplayName(1), QStringLiteral("Xa"));
    EXPECT_EQ(table.Cents(2)[0], -3.0);
    // -3 cents gives 0x40 - 3 = 0x3D.
    EXPECT_EQ(table.Bytes(2)[0], 0x3D);
    // Out of the list: the built-in entry, never a read past the arrays.
    EXPECT_EQ(table.DisplayName(4), QStringLiteral("平均律"));
    EXPECT_EQ(table.Bytes(-1), kEqualTuningBytes);
}

// FindEntry returns the first entry, in list order, whose display name begins with the given text,
// ignoring letter case, and 0 when none does: 'X' finds 'Xa' at 1 before 'X' at 2, 'abc' finds
// 'abcDEF', and 'Xab', longer than 'Xa', finds nothing.
TEST(TemperamentListTest, FindEntryTakesTheFirstThatBeginsWithTheName) {
    CTemperamentTable table;
    table.ParseTemperaments(Sjis("Xa 1\nX 2\nabcDEF 3\n純正律 4\n"));
    const struct {
        const char* name;
        int index;
    } cases[] = {
        {"X", 1},      {"Xa", 1},     {"x", 1},       {"ABCdef", 3}, {"abc", 3},
        {"純正律", 4}, {"平均律", 0}, {"missing", 0}, {"Xab", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.FindEntry(QString::fromUtf8(c.name)), c.index) << c.name;
}

TEST(TemperamentListTest, DisplayNamesAreDecodedFromShiftJis) {
    CTemperamentTable table;
    table.ParseTemperaments(Sjis("ソプラノ用 1\r\nキルンベルガー第3 2\r\n"));
    ASSERT_EQ(table.EntryCount(), 3);
    EXPECT_EQ(table.DisplayName(1), QStringLiteral("ソプラノ用"));
    EXPECT_EQ(table.DisplayName(2), QStringLiteral("キルンベルガー第3"));
    // Only the file's entries are kept decoded here; the built-in one is not among them.
    EXPECT_EQ(table.m_strDisplayNames.size(), 2);
}

// A file is UTF-8 when all of it is (with or without a byte-order mark),
// Shift_JIS otherwise; one that is neither reads as Shift_JIS, the bad bytes
// becoming substitute characters, and its values still count.
TEST(TemperamentListTest, NamesInUtf8OrShiftJis) {
    struct Row {
        const char* label;
        QByteArray text;
        TextEncoding encoding;
        QString first;  // display name of entry 1
    };
    const QByteArray utf8 = QStringLiteral("# 自分用\nソプラノ用 1 -2.5\n").toUtf8();
    // Plain ASCII is valid UTF-8 and reads as such; 'A\xFF\x81' is not, so it reads as Shift_JIS.
    // In every row, entry 1 keeps its values 1 and -2.5 and is found by its decoded name, so a
    // leading byte-order mark never becomes part of the first name.
    const Row rows[] = {
        {"UTF-8", utf8, TextEncoding::Utf8, QStringLiteral("ソプラノ用")},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + utf8, TextEncoding::Utf8, QStringLiteral("ソプラノ用")},
        {"BOM before the first name", "\xEF\xBB\xBF" + QStringLiteral("ソプラノ用 1 -2.5\n").toUtf8(),
         TextEncoding::Utf8, QStringLiteral("ソプラノ用")},
        {"Shift_JIS", Sjis("# 自分用\r\nソプラノ用 1 -2.5\r\n"), TextEncoding::ShiftJis,
         QStringLiteral("ソプラノ用")},
        {"ASCII", "Pythagorean 1 -2.5\n", TextEncoding::Utf8, QStringLiteral("Pythagorean")},
        {"neither", "A\xFF\x81 1 -2.5\n", TextEncoding::ShiftJis, DecodeShiftJis("A\xFF\x81")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        CTemperamentTable table;
        table.ParseTemperaments(row.text);
        EXPECT_EQ(table.Encoding(), row.encoding);
        ASSERT_EQ(table.EntryCount(), 2);
        EXPECT_EQ(table.DisplayName(1), row.first);
        EXPECT_EQ(table.Cents(1)[0], 1.0);
        EXPECT_EQ(table.Cents(1)[1], -2.5);
        EXPECT_EQ(table.FindEntry(row.first), 1);
    }
}

// A file that holds only comments still counts as read: LoadTemperaments returns 1 with no file
// entries, leaving the built-in entry alone.
TEST(TemperamentFileTest, CommentsOnlyGivesTheBuiltInEntryAlone) {
    CTemperamentTable table;
    EXPECT_EQ(table.LoadTemperaments(KANVOXER_TEST_DATA "/tuning/comments_only.txt"), 1);
    EXPECT_EQ(table.m_bTemperamentsLoaded, 1);
    EXPECT_EQ(table.m_nTemperamentCount, 0);
    EXPECT_EQ(table.EntryCount(), 1);
    EXPECT_EQ(table.DisplayName(0), QStringLiteral("平均律"));
}

TEST(TemperamentFileTest, ReadsShiftJisFile) {
    CTemperamentTable table;
    ASSERT_EQ(table.LoadTemperaments(KANVOXER_TEST_DATA "/tuning/two_entries.txt"), 1);
    ASSERT_EQ(table.m_nTemperamentCount, 3);
    EXPECT_EQ(table.DisplayName(1), QStringLiteral("ソプラノ用"));
    EXPECT_EQ(table.DisplayName(2), QStringLiteral("ヴァロッティ"));
    EXPECT_EQ(table.DisplayName(3), QStringLiteral("最後の行"));
    EXPECT_EQ(table.Cents(1)[0], -5.5);
    EXPECT_EQ(table.Cents(1)[11], 1.0);
    // -5.5 and 12.5 round half up to -5 and 13 cents.
    EXPECT_EQ(table.Bytes(1)[0], 0x40 - 5);
    EXPECT_EQ(table.Bytes(1)[1], 0x40 + 13);
    // Cents keep the value as written; only the bytes are rounded.
    EXPECT_EQ(table.Cents(2)[11], -3.91);
    EXPECT_EQ(table.Cents(3)[0], 1.0);
}

// A missing file, a directory and an empty path each make LoadTemperaments return 0, clear the
// loaded flag and drop the entries parsed before, so only the built-in entry remains.
TEST(TemperamentFileTest, UnreadableFileLeavesOnlyTheBuiltInEntry) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CTemperamentTable table;
    const QString cases[] = {dir.filePath("missing.txt"), dir.path(), QString()};
    for (const QString& path : cases) {
        // A table from an earlier reading must not survive a failed one.
        table.ParseTemperaments("old 1\n");
        EXPECT_EQ(table.LoadTemperaments(path), 0) << path.toStdString();
        EXPECT_EQ(table.m_bTemperamentsLoaded, 0);
        EXPECT_EQ(table.m_nTemperamentCount, 0);
        EXPECT_EQ(table.EntryCount(), 1);
        EXPECT_TRUE(table.m_pTemperamentNames.empty());
    }
}

// An empty file can be opened, so unlike a missing one it counts as read (1), with the built-in
// entry alone.
TEST(TemperamentFileTest, EmptyFileIsReadWithNoDefinition) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath("tuning.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    CTemperamentTable table;
    EXPECT_EQ(table.LoadTemperaments(f.fileName()), 1);
    EXPECT_EQ(table.m_bTemperamentsLoaded, 1);
    EXPECT_EQ(table.EntryCount(), 1);
}

}  // namespace

}  // namespace test_temperament_table
