#pragma once
// The translators of one language, installed into the application from
// construction to destruction: the program's own texts (English from
// ":/i18n/kanvoxer_en.qm"; Japanese is what the texts are written in) and
// Qt's (standard buttons, file dialogs, the usage line of --help) from Qt's
// translations folder. Make it before the first widget and keep it until the
// last is gone. UI thread.
#include <QCoreApplication>
#include <QTranslator>

#include "app/Language.h"

class CTranslations {
public:
    CTranslations(QCoreApplication& app, UiLanguage language);
    ~CTranslations();
    CTranslations(const CTranslations&) = delete;
    CTranslations& operator=(const CTranslations&) = delete;

    UiLanguage Language() const { return m_language; }
    // Whether the program's translation (English only) and Qt's were found.
    bool ProgramLoaded() const { return m_bProgram; }
    bool QtLoaded() const { return m_bQt; }

    // Where the program's translation of `language` is; empty for Japanese.
    static QString ProgramTranslation(UiLanguage language);
    // The language of the translators installed now: Japanese while none
    // are (the texts as written). For what follows the language beyond the
    // texts: the help document in that language.
    static UiLanguage Current();

private:
    QCoreApplication& m_app;
    UiLanguage m_language;
    UiLanguage m_previous = UiLanguage::Japanese;  // Current() before this one
    QTranslator m_program;
    QTranslator m_qt;
    bool m_bProgram = false;
    bool m_bQt = false;
};
