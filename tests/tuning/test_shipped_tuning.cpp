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

namespace {

using Pitches = std::array<double, 12>;  // cents above C, C..B

double Cents(double ratio) { return 1200.0 * std::log2(ratio); }

const double kFifth = Cents(3.0 / 2.0);
const double kPythagoreanComma = Cents(std::pow(3.0, 12) / std::pow(2.0, 19));
const double kSyntonicComma = Cents(81.0 / 80.0);

Pitches FromRatios(const std::array<std::pair<int, int>, 12>& ratios) {
    Pitches p;
    for (size_t i = 0; i < 12; ++i) p[i] = Cents(double(ratios[i].first) / ratios[i].second);
    return p;
}

// A regular meantone from E-flat to G-sharp: the pitch class k fifths above C
// (k = -3..8) lies k fifths of size `fifth` away, folded into one octave.
Pitches Meantone(double fifth) {
    Pitches p;
    for (int k = -3; k <= 8; ++k) {
        const int pc = ((7 * k) % 12 + 12) % 12;
        p[size_t(pc)] = std::fmod(k * fifth + 1200.0 * 12, 1200.0);
    }
    return p;
}

// A circulating temperament: walking up the circle of fifths from C, each
// fifth is pure less the narrowing given for the note it starts from.
Pitches Circle(const std::map<int, double>& narrowingFrom) {
    Pitches p{};
    double position = 0.0;
    int pc = 0;
    for (int step = 0; step < 11; ++step) {
        const auto it = narrowingFrom.find(pc);
        position += kFifth - (it == narrowingFrom.end() ? 0.0 : it->second);
        pc = (pc + 7) % 12;
        p[size_t(pc)] = std::fmod(position, 1200.0);
    }
    return p;
}

// Deviations from equal temperament with A at 0.
std::array<double, 12> FromEqualWithAAtZero(const Pitches& p) {
    std::array<double, 12> d;
    for (size_t i = 0; i < 12; ++i) d[i] = (p[i] - 100.0 * i) - (p[9] - 900.0);
    return d;
}

enum { C = 0, Cs = 1, D = 2, Ds = 3, E = 4, F = 5, Fs = 6, G = 7, Gs = 8, A = 9, As = 10, B = 11 };

struct Expected {
    const char* name;
    Pitches pitches;
};

std::vector<Expected> Definitions() {
    const double pc = kPythagoreanComma, sc = kSyntonicComma;
    const double schisma = pc - sc;
    return {
        {"ピタゴラス音律", FromRatios({{{1, 1},
                                        {2187, 2048},
                                        {9, 8},
                                        {32, 27},
                                        {81, 64},
                                        {4, 3},
                                        {729, 512},
                                        {3, 2},
                                        {6561, 4096},
                                        {27, 16},
                                        {16, 9},
                                        {243, 128}}})},
        {"1/4コンマ中全音律", Meantone(Cents(std::pow(5.0, 0.25)))},
        {"1/5コンマ中全音律", Meantone(kFifth - sc / 5)},
        {"1/6コンマ中全音律", Meantone(kFifth - sc / 6)},
        {"ヴェルクマイスター第3", Circle({{C, pc / 4}, {G, pc / 4}, {D, pc / 4}, {B, pc / 4}})},
        {"キルンベルガー第2", Circle({{D, sc / 2}, {A, sc / 2}, {Fs, schisma}})},
        {"キルンベルガー第3",
         Circle({{C, sc / 4}, {G, sc / 4}, {D, sc / 4}, {A, sc / 4}, {Fs, schisma}})},
        {"ヴァロッティ",
         Circle({{F, pc / 6}, {C, pc / 6}, {G, pc / 6}, {D, pc / 6}, {A, pc / 6}, {E, pc / 6}})},
        {"ヤング第2",
         Circle({{C, pc / 6}, {G, pc / 6}, {D, pc / 6}, {A, pc / 6}, {E, pc / 6}, {B, pc / 6}})},
        {"ケルナー", Circle({{C, pc / 5}, {G, pc / 5}, {D, pc / 5}, {A, pc / 5}, {B, pc / 5}})},
        {"純正律", FromRatios({{{1, 1},
                                {16, 15},
                                {9, 8},
                                {6, 5},
                                {5, 4},
                                {4, 3},
                                {45, 32},
                                {3, 2},
                                {8, 5},
                                {5, 3},
                                {16, 9},
                                {15, 8}}})},
    };
}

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
