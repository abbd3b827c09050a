#include "tuning/DataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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
