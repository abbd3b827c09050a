#include "app/Language.h"

bool ParseLanguage(const QString& code, UiLanguage* language) {
    const QString c = code.trimmed().toLower();
    if (c == QLatin1String("ja")) {
        *language = UiLanguage::Japanese;
        return true;
    }
    if (c == QLatin1String("en")) {
        *language = UiLanguage::English;
        return true;
    }
    return false;
}

QString LanguageCode(UiLanguage language) {
    return language == UiLanguage::Japanese ? QStringLiteral("ja") : QStringLiteral("en");
}

UiLanguage ChooseLanguage(const QString& option, const QString& setting,
                          const QStringList& uiLanguages) {
    UiLanguage language = UiLanguage::English;
    if (ParseLanguage(option, &language) || ParseLanguage(setting, &language)) return language;
    // "ja-JP", "ja_JP.UTF-8", "ja": the part before the territory decides.
    for (const QString& entry : uiLanguages) {
        const QString base = entry.section(QLatin1Char('-'), 0, 0)
                                 .section(QLatin1Char('_'), 0, 0)
                                 .section(QLatin1Char('.'), 0, 0);
        if (ParseLanguage(base, &language)) return language;
    }
    return UiLanguage::English;
}
