/*
 * Installs the program's and Qt's translators for one language, records that language as the
 * process-wide current one, and undoes both on destruction.
 */
#include "app/CTranslations.h"

#include <QLibraryInfo>
#include <atomic>

namespace {
std::atomic<UiLanguage> g_current{UiLanguage::Japanese};
}  // namespace

CTranslations::CTranslations(QCoreApplication& app, UiLanguage language)
    : m_app(app), m_language(language) {
    const QString program = ProgramTranslation(language);
    // Japanese has no program file, so only Qt's translator is tried.
    if (!program.isEmpty() && m_program.load(program))
        m_bProgram = m_app.installTranslator(&m_program);
    if (m_qt.load(QStringLiteral("qtbase_") + LanguageCode(language),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        m_bQt = m_app.installTranslator(&m_qt);
    // The language it replaces is kept, so destroying this instance brings back the earlier
    // Current().
    m_previous = g_current.exchange(language);
}

CTranslations::~CTranslations() {
    g_current = m_previous;
    if (m_bQt) m_app.removeTranslator(&m_qt);
    if (m_bProgram) m_app.removeTranslator(&m_program);
}

QString CTranslations::ProgramTranslation(UiLanguage language) {
    if (language == UiLanguage::Japanese) return QString();
    return QStringLiteral(":/i18n/kanvoxer_%1.qm").arg(LanguageCode(language));
}

UiLanguage CTranslations::Current() { return g_current; }
