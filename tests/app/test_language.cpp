// The language of a start: --lang, then the profile's setting, then the
// desktop's UI languages; and the translators that make it so.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "app/CProfile.h"
#include "app/CTranslations.h"
#include "app/Language.h"
#include "app/ProfileSandbox.h"

namespace test_language {

namespace {

struct LanguageRow {
    const char* name;
    const char* option;
    const char* setting;
    QStringList uiLanguages;
    UiLanguage expected;
};
void PrintTo(const LanguageRow& row, std::ostream* os) { *os << row.name; }

class LanguageChoiceTest : public ::testing::TestWithParam<LanguageRow> {};

TEST_P(LanguageChoiceTest, StrongestChoiceWins) {
    const LanguageRow& row = GetParam();
    EXPECT_EQ(ChooseLanguage(QString::fromUtf8(row.option), QString::fromUtf8(row.setting),
                             row.uiLanguages),
              row.expected)
        << "option '" << row.option << "', setting '" << row.setting << "', desktop "
        << row.uiLanguages.join(':').toStdString();
}

using L = UiLanguage;
const LanguageRow kRows[] = {
    // The desktop alone.
    {"desktopJapanese", "", "", {"ja-JP", "ja"}, L::Japanese},
    {"desktopJapanesePosix", "", "", {"ja_JP.UTF-8"}, L::Japanese},
    {"desktopEnglish", "", "", {"en-US", "en"}, L::English},
    {"desktopGerman", "", "", {"de-DE", "de"}, L::English},
    {"desktopC", "", "", {"C"}, L::English},
    {"desktopNone", "", "", {}, L::English},
    // LANGUAGE lists: the first language there is a translation for.
    {"languageListFrenchThenJapanese", "", "", {"fr-FR", "ja-JP"}, L::Japanese},
    {"languageListEnglishBeforeJapanese", "", "", {"fr-FR", "en-GB", "ja-JP"}, L::English},
    // The profile over the desktop, the option over both.
    {"settingEnglishOverDesktop", "", "en", {"ja-JP"}, L::English},
    {"settingJapaneseOverDesktop", "", "ja", {"en-US"}, L::Japanese},
    {"optionEnglishOverSetting", "en", "ja", {"ja-JP"}, L::English},
    {"optionJapaneseOverSetting", "ja", "en", {"en-US"}, L::Japanese},
    {"optionInCapitals", "JA", "", {"en-US"}, L::Japanese},
    // A setting that is none counts as not given.
    {"settingFrenchCountsAsNone", "", "fr", {"ja-JP"}, L::Japanese},
    {"settingBlankCountsAsNone", "", " ", {"en-US"}, L::English},
};
INSTANTIATE_TEST_SUITE_P(Language, LanguageChoiceTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Language, TheProfileSettingAsStored) {
    ClearProfile();
    EXPECT_EQ(CProfile().ReadLanguage(), QString());
    // As a user writes it into the profile by hand.
    {
        QFile file(ProfileSandbox::ProfileFile());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Settings]\nLanguage= en\n");
    }
    EXPECT_EQ(CProfile().ReadLanguage(), QStringLiteral("en"));
    ClearProfile();
}

// The English translation is embedded and complete enough to load; taking it
// away again leaves the texts as written.
TEST(Language, EnglishTranslatorsComeAndGo) {
    const QString before = QCoreApplication::translate("CommandTable", "保存");
    ASSERT_EQ(before, QStringLiteral("保存"));
    {
        const CTranslations english(*QCoreApplication::instance(), UiLanguage::English);
        EXPECT_TRUE(english.ProgramLoaded());  // Qt's own texts are English as written
        EXPECT_EQ(QCoreApplication::translate("CommandTable", "保存"), QStringLiteral("&Save"));
        EXPECT_EQ(QCoreApplication::translate("InstrumentNames", "41:バイオリン"),
                  QStringLiteral("41:Violin"));
    }
    EXPECT_EQ(QCoreApplication::translate("CommandTable", "保存"), before);
    const CTranslations japanese(*QCoreApplication::instance(), UiLanguage::Japanese);
    EXPECT_FALSE(japanese.ProgramLoaded());
    EXPECT_TRUE(japanese.QtLoaded());  // qt6-translations-l10n
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
}

}  // namespace

}  // namespace test_language
