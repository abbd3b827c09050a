#include "app/CTranslations.h"

#include <QLibraryInfo>

CTranslations::CTranslations(QCoreApplication& app, UiLanguage language)
    : m_app(app), m_language(language) {
    const QString program = ProgramTranslation(language);
    if (!program.isEmpty() && m_program.load(program))
        m_bProgram = m_app.installTranslator(&m_program);
    if (m_qt.load(QStringLiteral("qtbase_") + LanguageCode(language),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        m_bQt = m_app.installTranslator(&m_qt);
}

CTranslations::~CTranslations() {
    if (m_bQt) m_app.removeTranslator(&m_qt);
    if (m_bProgram) m_app.removeTranslator(&m_program);
}

QString CTranslations::ProgramTranslation(UiLanguage language) {
    if (language == UiLanguage::Japanese) return QString();
    return QStringLiteral(":/i18n/kanvoxer_%1.qm").arg(LanguageCode(language));
}
