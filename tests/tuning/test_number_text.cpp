// Numbers in text, read and written alike under every locale, and the
// Shift_JIS decoding of names.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <memory>
#include <string>

#include "tuning/BaseFrequency.h"
#include "tuning/CTemperamentTable.h"
#include "tuning/NumberText.h"
#include "tuning/ShiftJis.h"

namespace test_number_text {

namespace {

TEST(ScanDecimalNumberTest, LongestLeadingNumber) {
    const struct {
        const char* text;
        size_t length;
        double value;
    } cases[] = {
        {"1e1", 3, 10.0},
        {"+5x", 2, 5.0},
        {"abc", 0, 0.0},
        {"1e", 1, 1.0},
        {"1e+", 1, 1.0},
        {"1e-2", 4, 0.01},
        {"-.5", 3, -0.5},
        {"5.", 2, 5.0},
        {".", 0, 0.0},
        {"+", 0, 0.0},
        {"-e5", 0, 0.0},
        {"0x1p3", 1, 0.0},
        {" 5", 0, 0.0},
        {"12.5.3", 4, 12.5},
        {"1,5", 1, 1.0},
        {"007", 3, 7.0},
        {"1e999", 5, HUGE_VAL},
        {"-1e999", 6, -HUGE_VAL},
        {"1e-999", 6, 0.0},
        {"0.000001e-320", 13, 0.0},
        {"123456789e-330", 14, 1.23456789e-322},
    };
    for (const auto& c : cases) {
        double value = -7.0;
        EXPECT_EQ(ScanDecimalNumber(c.text, &value), c.length) << c.text;
        if (c.length) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    EXPECT_EQ(ReadLeadingNumber(" \t\v-2.5abc"), -2.5);
    EXPECT_EQ(ReadLeadingNumber("x1"), 0.0);
}

// A deviation is a finite number within an octave; anything else counts as
// an unreadable value, 0 cents.
TEST(ReadCentsValueTest, OnlyFiniteValuesWithinAnOctave) {
    const struct {
        const char* text;
        double cents;
    } cases[] = {
        {"-15.6", -15.6}, {"1200", 1200.0},  {"-1200", -1200.0}, {"1200.0001", 0.0},
        {"2e6", 0.0},     {"1e999", 0.0},    {"-1e999", 0.0},    {"inf", 0.0},
        {"nan", 0.0},     {"1.2e3x", 1200.0}, {"abc", 0.0},      {"1e-999", 0.0},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadCentsValue(c.text), c.cents) << c.text;
}

class CommaNumpunct : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// Puts the C library's LC_NUMERIC on a locale with a decimal comma for the
// test's life. Debian images often carry no such locale; then one is built
// with localedef into a temporary folder and found through LOCPATH.
class CommaLocale {
public:
    CommaLocale() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"}) {
            if (std::setlocale(LC_NUMERIC, name)) {
                m_active = true;
                return;
            }
        }
        if (!m_dir.isValid()) return;
        QProcess localedef;
        localedef.start("localedef", {"-i", "de_DE", "-f", "UTF-8", m_dir.filePath("de_DE.UTF-8")});
        if (!localedef.waitForFinished(60000)) return;
        qputenv("LOCPATH", QFile::encodeName(m_dir.path()));
        m_active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
    ~CommaLocale() {
        std::setlocale(LC_NUMERIC, "C");
        qunsetenv("LOCPATH");
    }
    bool Active() const { return m_active; }

private:
    QTemporaryDir m_dir;
    bool m_active = false;
};

// Everything that reads or writes a number, checked while the locales say a
// decimal comma: printf would write 442,5 and strtod stop at the point.
void ExpectLocaleIndependent() {
    CTemperamentTable table;
    table.ParseTemperaments("n 1.5 -2.25 1e1 0,5\n");
    ASSERT_EQ(table.m_nTemperamentCount, 1);
    EXPECT_EQ(table.m_pTemperamentCents[0][0], 1.5);
    EXPECT_EQ(table.m_pTemperamentCents[0][1], -2.25);
    EXPECT_EQ(table.m_pTemperamentCents[0][2], 10.0);
    EXPECT_EQ(table.m_pTemperamentCents[0][3], 0.0);
    double hz = 0.0;
    EXPECT_TRUE(ReadFrequencyText(QStringLiteral("442.5"), &hz));
    EXPECT_EQ(hz, 442.5);
    EXPECT_TRUE(ReadFrequencyText(QStringLiteral("442,5"), &hz));
    EXPECT_EQ(hz, 442.0);
    EXPECT_EQ(FormatFrequencyText(442.5), QStringLiteral("442.5"));
    EXPECT_EQ(FormatProfileFrequency(442.5), QStringLiteral("442.500000"));
    EXPECT_EQ(ParseProfileFrequency(QStringLiteral("442.500000")), 442.5);
    EXPECT_EQ(ParseProfileFrequency(QStringLiteral("442,5")), 442.0);
}

TEST(LocaleTest, CLibraryLocaleWithDecimalComma) {
    CommaLocale locale;
    ASSERT_TRUE(locale.Active())
        << "no locale with a decimal comma could be made here (localedef needs the locales package)";
    // The locale really is in force.
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 1.5);
    ASSERT_STREQ(printed, "1,5");
    ExpectLocaleIndependent();
}

TEST(LocaleTest, CppGlobalAndQtDefaultLocaleWithDecimalComma) {
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaNumpunct));
    const QLocale previousQt;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(std::use_facet<std::numpunct<char>>(std::locale()).decimal_point(), ',');
    ExpectLocaleIndependent();
    QLocale::setDefault(previousQt);
    std::locale::global(previous);
}

TEST(ShiftJisTest, QtAndIconvAgree) {
    const char* const texts[] = {
        "平均律", "ソプラノ用",  "表示", "能力", "キルンベルガー第3", "1/4コンマ中全音律",
        "C♯ D♭",  "back\\slash", "ｶﾅ",   "",
    };
    for (const char* utf8 : texts) {
        const QString text = QString::fromUtf8(utf8);
        const QByteArray sjis = EncodeShiftJis(text);
        EXPECT_EQ(EncodeShiftJisWithIconv(text), sjis) << utf8;
        EXPECT_EQ(DecodeShiftJis(sjis), text) << utf8;
        EXPECT_EQ(DecodeShiftJisWithIconv(sjis), text) << utf8;
    }
    // 0x5C is a backslash, also as the second byte of ソ (83 5C).
    EXPECT_EQ(EncodeShiftJis(QStringLiteral("ソ\\")), QByteArray("\x83\x5C\x5C"));
    EXPECT_EQ(EncodeShiftJis(QStringLiteral("平均律")), CTemperamentTable::EqualTemperamentName());
}

TEST(ShiftJisTest, BadBytesCostOneCharacter) {
    // 0x80 and a lead byte at the end are not Shift_JIS.
    const QByteArray bytes(
        "A\x80"
        "B\x83",
        4);
    const QString decoded = DecodeShiftJisWithIconv(bytes);
    EXPECT_TRUE(decoded.startsWith(QStringLiteral("A")));
    EXPECT_TRUE(decoded.contains(QLatin1Char('B')));
    EXPECT_TRUE(decoded.contains(QChar(0xFFFD)));
}

}  // namespace

}  // namespace test_number_text
