#pragma once
// The language of the program's texts. Japanese is the language the texts
// are written in; English comes from the translation embedded under
// ":/i18n". Which one a start uses, strongest first:
//   1. the command line:  --lang=ja|en
//   2. the profile:       [Settings] Language=ja|en (empty or missing: no choice)
//   3. the desktop:       the first of its UI languages (LANGUAGE, else LC_ALL,
//                         LC_MESSAGES or LANG, as QLocale::system() reads them)
//                         that is Japanese or English; English when none is.
// Qt's own texts (standard buttons, file dialogs) follow the same choice.
#include <QString>
#include <QStringList>

enum class UiLanguage { Japanese, English };

// "ja" or "en", in any case and with surrounding blanks; false for anything
// else, the empty text included.
bool ParseLanguage(const QString& code, UiLanguage* language);
// "ja" or "en".
QString LanguageCode(UiLanguage language);

// `option` and `setting` as given (empty: not given; a code ParseLanguage
// does not take counts as not given); `uiLanguages` as
// QLocale::system().uiLanguages() lists them ("ja-JP", "en", "de_DE", "C" ...).
UiLanguage ChooseLanguage(const QString& option, const QString& setting,
                          const QStringList& uiLanguages);
