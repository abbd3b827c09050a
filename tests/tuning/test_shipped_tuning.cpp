// The tuning.txt shipped with the program, checked against each
// temperament's definition worked out here from its ratios or from the
// tempering of its fifths.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringDecoder>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tuning/CTemperamentTable.h"
#include "tuning/HistoricalTemperaments.h"

namespace test_shipped_tuning {

namespace {

using namespace historical;

const char* const kShippedFile = KANVOXER_SOURCE_DIR "/data/tuning.txt";

TEST(ShippedTuningTest, FileIsShiftJisWithCrLf) {
    QFile file(kShippedFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QStringDecoder decoder("windows-31j");
    const QString text = decoder.decode(bytes);
    EXPECT_FALSE(decoder.hasError());
    EXPECT_TRUE(text.startsWith(QStringLiteral("#")));
    EXPECT_FALSE(text.contains(QChar(0xFFFD)));
}

TEST(ShippedTuningTest, EveryTemperamentMatchesItsDefinition) {
    CTemperamentTable table;
    ASSERT_EQ(table.LoadTemperaments(QString::fromUtf8(kShippedFile)), 1);
    const std::vector<Expected> definitions = Definitions();
    ASSERT_EQ(table.m_nTemperamentCount, int(definitions.size()));
    for (size_t i = 0; i < definitions.size(); ++i) {
        const int index = int(i) + 1;
        SCOPED_TRACE(definitions[i].name);
        EXPECT_EQ(table.DisplayName(index), QString::fromUtf8(definitions[i].name));
        // A name that begins another one would shadow it when the dialog looks
        // the current temperament up by its beginning.
        EXPECT_EQ(table.FindEntry(table.DisplayName(index)), index);
        const std::array<double, 12> expected = FromEqualWithAAtZero(definitions[i].pitches);
        for (size_t k = 0; k < 12; ++k) {
            // The file gives each value to a hundredth of a cent.
            EXPECT_NEAR(table.Cents(index)[k], expected[k], 0.0051) << "pitch class " << k;
            EXPECT_GT(table.Bytes(index)[k], 0x00) << "pitch class " << k;
            EXPECT_LT(table.Bytes(index)[k], 0x7F) << "pitch class " << k;
        }
        EXPECT_EQ(table.Cents(index)[A], 0.0);
    }
}

// A few musical facts of the definitions, so that the definitions above are
// checked as well as the file: the pure thirds and the size of the tempered
// fifths each temperament is known by.
TEST(ShippedTuningTest, DefinitionsHaveTheirKnownIntervals) {
    std::map<std::string, Pitches> p;
    for (const Expected& e : Definitions()) p[e.name] = e.pitches;
    const double pureThird = Cents(5.0 / 4.0);
    EXPECT_NEAR(p["1/4コンマ中全音律"][E], pureThird, 1e-9);
    EXPECT_NEAR(p["キルンベルガー第2"][E], pureThird, 1e-9);
    EXPECT_NEAR(p["キルンベルガー第3"][E], pureThird, 1e-9);
    EXPECT_NEAR(p["純正律"][E], pureThird, 1e-9);
    EXPECT_NEAR(p["ヴェルクマイスター第3"][E], 390.225, 0.001);
    EXPECT_NEAR(p["ヴェルクマイスター第3"][G], 696.090, 0.001);
    EXPECT_NEAR(p["ヴァロッティ"][G], 698.045, 0.001);
    EXPECT_NEAR(p["ヴァロッティ"][F], 501.955, 0.001);
    EXPECT_NEAR(p["ヤング第2"][Fs], 588.270, 0.001);
    EXPECT_NEAR(p["ケルナー"][E], 389.05, 0.01);
    EXPECT_NEAR(p["キルンベルガー第2"][Cs], Cents(256.0 / 243.0), 1e-9);
    EXPECT_NEAR(p["ピタゴラス音律"][G], kFifth, 1e-9);
    EXPECT_NEAR(p["1/6コンマ中全音律"][G], 698.371, 0.001);
    EXPECT_NEAR(p["1/4コンマ中全音律"][G], 696.578, 0.001);
}

}  // namespace

}  // namespace test_shipped_tuning
