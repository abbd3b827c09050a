// Test entry point: a QApplication on the offscreen platform, so widget tests
// render without a display and queued deliveries to the UI thread work.
//
// Every test runs in one language, whatever the machine's desktop uses:
// Japanese, the texts as written, or English in the program built with
// KANVOXER_TEST_LANG="en" (tests/lang). The desktop's locale is set to match
// and the language is chosen from it as the program chooses, so the programs
// a test starts (which inherit the environment) speak the same language.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

#include "app/CTranslations.h"
#include "app/Language.h"

#ifndef KANVOXER_TEST_LANG
#define KANVOXER_TEST_LANG "ja"
#endif

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    const bool english = qstrcmp(KANVOXER_TEST_LANG, "en") == 0;
    qputenv("LANG", english ? "en_US.UTF-8" : "ja_JP.UTF-8");
    qunsetenv("LANGUAGE");
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    QApplication app(argc, argv);
    const CTranslations translations(
        app, ChooseLanguage(QString(), QString(), QLocale::system().uiLanguages()));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
