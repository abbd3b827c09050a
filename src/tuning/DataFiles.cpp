#include "tuning/DataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "base/WholeFile.h"
#include "tuning/ShiftJis.h"

namespace {

// The program's own files are small; a larger one is not one of them.
constexpr qint64 kMaxCopiedBytes = 16 * 1024 * 1024;

// `text` as UTF-8 with LF line ends, written whole or not at all.
bool WriteUtf8(const QString& path, const QString& text, QString* error) {
    QString lf = text;
    lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return SaveWholeFile(path, lf.toUtf8(), error);
}

// The shipped file's text; false with the reason when it cannot be read.
bool ReadShipped(const QString& path, QString* text, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.read(kMaxCopiedBytes);
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = file.errorString();
        return false;
    }
    *text = DecodeUtf8OrShiftJis(bytes);
    return true;
}

// The user's data folder, made when missing.
bool MakeUserDataFolder(QString* folder, QString* error) {
    *folder = UserDataFolder();
    if (folder->isEmpty()) {
        if (error)
            *error = QCoreApplication::translate(
                "DataFiles",
                "ユーザーのデータフォルダーがわかりません (HOME が設定されていません)");
        return false;
    }
    if (!QDir().mkpath(*folder)) {
        if (error)
            *error =
                QCoreApplication::translate("DataFiles", "フォルダー %1 を作れません").arg(*folder);
        return false;
    }
    return true;
}

}  // namespace

QStringList DataFileFolders() {
    QStringList folders;
    auto add = [&folders](const QString& path) {
        const QString clean = QDir::cleanPath(path);
        if (!clean.isEmpty() && !folders.contains(clean)) folders.append(clean);
    };
    if (QCoreApplication::instance()) {
        const QString exeDir = QCoreApplication::applicationDirPath();
        add(exeDir);
        add(exeDir + QStringLiteral("/../share/kanvoxer"));
    }
    add(QStringLiteral("/usr/local/share/kanvoxer"));
    add(QStringLiteral("/usr/share/kanvoxer"));
    return folders;
}

QString FindDataFileIn(const QStringList& folders, const QString& name) {
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile()) return path;
    }
    return folders.isEmpty() ? QString() : QDir(folders.front()).filePath(name);
}

QString FindDataFile(const QString& name) { return FindDataFileIn(DataFileFolders(), name); }

QString UserDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString UserTuningFilePath() {
    const QString folder = UserDataFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("tuning.txt"));
}

QString TuningFileToRead() {
    const QString user = UserTuningFilePath();
    if (!user.isEmpty() && QFileInfo::exists(user)) return user;
    return FindDataFile(QStringLiteral("tuning.txt"));
}

QString UserTuningFile(QString* error) {
    return UserTuningFileFrom(FindDataFile(QStringLiteral("tuning.txt")), error);
}

QString UserTuningFileFrom(const QString& shipped, QString* error) {
    const QString user = UserTuningFilePath();
    if (!user.isEmpty() && QFileInfo(user).isFile()) return user;
    QString folder;
    if (!MakeUserDataFolder(&folder, error)) return QString();
    QString text;
    if (QFileInfo(shipped).isFile() && !ReadShipped(shipped, &text, error)) return QString();
    if (!WriteUtf8(user, text, error)) return QString();
    return user;
}

QString UserReadableCopy(const QString& shipped, QString* error) {
    if (shipped.isEmpty() || !QFileInfo(shipped).isFile()) return QString();
    QString folder;
    if (!MakeUserDataFolder(&folder, error)) return QString();
    QString text;
    if (!ReadShipped(shipped, &text, error)) return QString();
    const QString copy = QDir(folder).filePath(QFileInfo(shipped).fileName());
    if (!WriteUtf8(copy, text, error)) return QString();
    return copy;
}
