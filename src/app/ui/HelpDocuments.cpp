#include "app/ui/HelpDocuments.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "app/CTranslations.h"
#include "base/MessageBox.h"
#include "tuning/DataFiles.h"

namespace {

// The copy could not be written: says where, why, and what opens instead.
void ReportNoCopy(const QString& text, const QString& copy, const QString& reason,
                  const QString& instead) {
    QString detail = reason;
    if (!copy.isEmpty())
        detail = QCoreApplication::translate("HelpDocuments", "写し先: %1").arg(copy) +
                 QLatin1Char('\n') + reason;
    if (!instead.isEmpty())
        detail += QLatin1Char('\n') +
                  QCoreApplication::translate("HelpDocuments",
                                              "代わりにインストールされたファイル %1 を開きます。")
                      .arg(instead);
    ShowMessage(text, MessageIcon::Exclamation, detail);
}

}  // namespace

bool OpenDataDocument(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    return true;
}

QString ReadMeFileName(UiLanguage language) {
    return language == UiLanguage::Japanese
               ? QStringLiteral("ReadMe.txt")
               : QStringLiteral("ReadMe-%1.txt").arg(LanguageCode(language));
}

QString ShippedReadMe(UiLanguage language, const QStringList& folders) {
    const QString own = FindDataFileIn(folders, ReadMeFileName(language));
    if (QFileInfo(own).isFile()) return own;
    return FindDataFileIn(folders, ReadMeFileName(UiLanguage::Japanese));
}

// The desktop opens its own window; the owner has no part in it.
void OpenReadMe(QWidget*) {
    QString error;
    const QString shipped = ShippedReadMe(CTranslations::Current(), DataFileFolders());
    const QString copy = UserReadableCopy(shipped, &error);
    if (!copy.isEmpty()) {
        OpenDataDocument(copy);
        return;
    }
    if (error.isEmpty()) return;  // nothing shipped
    const QString folder = UserDataFolder();
    ReportNoCopy(
        QCoreApplication::translate("HelpDocuments", "説明書の写しを作れませんでした。"),
        folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QFileInfo(shipped).fileName(),
        error, shipped);
    OpenDataDocument(shipped);
}

void OpenTuningFile(QWidget*) {
    QString error;
    const QString user = UserTuningFile(&error);
    if (!user.isEmpty()) {
        OpenDataDocument(user);
        return;
    }
    const QString shipped = FindDataFile(QStringLiteral("tuning.txt"));
    const bool present = QFileInfo(shipped).isFile();
    ReportNoCopy(QCoreApplication::translate(
                     "HelpDocuments", "音律定義ファイルを書き込める場所に写せませんでした。"),
                 UserTuningFilePath(), error, present ? shipped : QString());
    if (present) OpenDataDocument(shipped);
}
