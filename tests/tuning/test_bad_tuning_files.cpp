// Broken definition files: whatever is in them, the table loads what the
// format allows, never crashes, and every tuning byte stays a 7-bit value.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <random>

#include "tuning/CTemperamentTable.h"

namespace test_bad_tuning_files {

namespace {

// One row of the parameterised table: the raw bytes handed to ParseTemperaments, the number of
// definitions they must yield, and the cents of C in the first of them, checked only when entries
// is above zero.
struct BadFile {
    const char* name;
    QByteArray content;
    int entries;        // definitions expected
    double firstC;      // cents of C in the first definition (if any)
};
// Lets gtest print a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const BadFile& row, std::ostream* os) { *os << row.name; }

// The seed is fixed at 7, so the same garbage is parsed on every run and a failure can be
// repeated; each byte keeps the low 8 bits of one generator output.
QByteArray Random(int n) {
    std::mt19937 gen(7);
    QByteArray b(n, '\0');
    for (char& c : b) c = char(gen());
    return b;
}

// Each content is cut where its name says: "3." and "Kirnb" end with no line break, and "\x82 4"
// puts a lone lead byte before the value, yet C must still read as 4. NulBytes passes an explicit
// length of 14, because QByteArray built from a plain char pointer would stop at the first NUL;
// "A\0B 1 2" and "C 3" then give two definitions, the first with C = 1.
const BadFile kFiles[] = {
    {"TruncatedMidValue", "Pyth 0 -9.8 3.", 1, 0.0},
    {"TruncatedMidName", "Kirnb", 1, 0.0},
    {"InvalidShiftJisName", "\x81\xff\x82 1 2 3\r\n", 1, 1.0},
    {"LoneLeadByteName", "\x82 4\r\n", 1, 4.0},
    // Past an octave, or not finite: read as 0 cents, like an unreadable value.
    {"NumbersOutOfRange", "Big 1e999 -1e999 70 -70 1e308 nan inf 0x10\r\n", 1, 0.0},
    {"NulBytes", QByteArray("A\0B 1 2\r\nC 3\r\n", 14), 2, 1.0},
    {"OnlyBlanks", " \t\r\n\r\n\t\r\n", 0, 0.0},
};

class BadTuningFile : public ::testing::TestWithParam<BadFile> {};

// Definitions start at index 1, so Cents(1) is the first one read from the file. DisplayName(1) is
// called even when the row expects no definitions, and its result is dropped: that index must be
// tolerated without a crash.
TEST_P(BadTuningFile, LoadsWhatTheFormatAllows) {
    const BadFile& f = GetParam();
    CTemperamentTable table;
    table.ParseTemperaments(f.content);
    EXPECT_EQ(table.m_nTemperamentCount, f.entries);
    if (f.entries > 0) {
        EXPECT_EQ(table.Cents(1)[0], f.firstC);
    }
    // Index 0 is skipped because it holds the built-in entry, not anything parsed from the file.
    for (int i = 1; i < table.EntryCount(); ++i)
        for (uint8_t b : table.Bytes(i)) EXPECT_LE(b, 0x7F);
    (void)table.DisplayName(1);
}

// The row name becomes the test name, so each name must stay a plain identifier that gtest
// accepts.
INSTANTIATE_TEST_SUITE_P(Files, BadTuningFile, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// One MiB of random bytes: how many definitions come out depends on the bytes, so only the upper
// bound and the byte range are checked.
TEST(BadTuningFile, BinaryGarbage) {
    CTemperamentTable table;
    table.ParseTemperaments(Random(1 << 20));
    EXPECT_LE(table.m_nTemperamentCount, CTemperamentTable::kMaxTemperaments);
    for (int i = 1; i < table.EntryCount(); ++i)
        for (uint8_t b : table.Bytes(i)) EXPECT_LE(b, 0x7F);
}

// An 8 MiB name is cut to kMaxNameBytes, but the parser must still find the value after it, so C
// reads as 5.
TEST(BadTuningFile, HugeLineKeepsABoundedName) {
    QByteArray line(8 * 1024 * 1024, 'x');
    line += " 5\r\n";
    CTemperamentTable table;
    table.ParseTemperaments(line);
    ASSERT_EQ(table.m_nTemperamentCount, 1);
    EXPECT_EQ(table.Name(1).size(), CTemperamentTable::kMaxNameBytes);
    EXPECT_EQ(table.Cents(1)[0], 5.0);
}

// The chunk repeats one line, and the loop writes whole chunks until at least 100 MiB are on disk.
// Reading stops at kMaxTemperaments, and entry 4096 still comes from that same line, so its second
// value, C-sharp, is -10.
TEST(BadTuningFile, HundredMegabytesIsReadAsFarAsTheBoundsReach) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tuning.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray chunk = QByteArray("Werck 0 -10 -8 -6 -10 -2 -12 -4 -8 -12 -4 -8\r\n").repeated(20000);
        for (qint64 written = 0; written < 100LL * 1024 * 1024; written += chunk.size())
            ASSERT_EQ(file.write(chunk), chunk.size());
    }
    CTemperamentTable table;
    EXPECT_EQ(table.LoadTemperaments(path), 1);
    EXPECT_EQ(table.m_nTemperamentCount, CTemperamentTable::kMaxTemperaments);
    EXPECT_EQ(table.Cents(4096)[1], -10.0);
}

// /dev/zero never ends: LoadTemperaments reports 0 and leaves the table holding only its built-in
// entry.
TEST(BadTuningFile, DeviceIsNotRead) {
    CTemperamentTable table;
    EXPECT_EQ(table.LoadTemperaments(QStringLiteral("/dev/zero")), 0);
    EXPECT_EQ(table.EntryCount(), 1);  // the built-in entry alone
}

}  // namespace

}  // namespace test_bad_tuning_files
