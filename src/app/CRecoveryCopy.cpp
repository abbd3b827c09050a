/*
 * Keeps at most one recovery copy, the file recovery.kvx in the application data folder, and
 * writes the path of the document it belongs to into the same settings store as CProfile. Write,
 * Remove and KeepAside each change the file and then the profile key, and call sync() at once so
 * the key reaches disk before the program goes on.
 */
#include "app/CRecoveryCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "app/CProfile.h"
#include "memory/MemoryDocument.h"

namespace {
const QString kFileName = QStringLiteral("recovery.kvx");
const QString kDocumentKey = QStringLiteral("Recovery/Document");

// The same organization and application names as CProfile, so "Recovery/Document" lands in the
// [Recovery] section of the user's profile.
QSettings Profile() { return QSettings(CProfile::kOrganization, CProfile::kApplication); }

QString Folder() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }
}  // namespace

QString CRecoveryCopy::Path() {
    const QString folder = Folder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(kFileName);
}

bool CRecoveryCopy::Exists() {
    const QString path = Path();
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString CRecoveryCopy::DocumentPath() { return Profile().value(kDocumentKey).toString(); }

bool CRecoveryCopy::Write(const MemoryArray& memories, const QString& documentPath,
                          QString* error) {
    const QString path = Path();
    // mkpath creates the data folder on the first write; the error then names the folder, which is
    // empty when the system gives none.
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error) *error = QStringLiteral("no data folder: %1").arg(Folder());
        return false;
    }
    // The older copy takes a dated name before the new one takes its place; KeepAside clears the
    // document key, which is set again for the new copy only after the file is written.
    if (Exists()) KeepAside();
    if (!WriteMemoriesToFile(path, memories, QDateTime::currentDateTime(), error)) return false;
    QSettings profile = Profile();
    profile.setValue(kDocumentKey, documentPath);
    profile.sync();
    return true;
}

void CRecoveryCopy::Remove() {
    QFile::remove(Path());
    QSettings profile = Profile();
    profile.remove(kDocumentKey);
    profile.sync();
}

QString CRecoveryCopy::DatedPath(const QDateTime& now) {
    const QDir folder(Folder());
    const QString stem =
        QStringLiteral("recovery-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = folder.filePath(stem + QStringLiteral(".kvx"));
    // Two in the same second: "recovery-20240506-070809-2.kvx".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(QStringLiteral("%1-%2.kvx").arg(stem).arg(n));
    return path;
}

QString CRecoveryCopy::KeepAside(const QDateTime& now) {
    const QString aside = DatedPath(now);
    // Not moved (a folder that turned read-only): left as it is, and offered
    // again, rather than lost.
    if (!QFile::rename(Path(), aside)) return QString();
    QSettings profile = Profile();
    profile.remove(kDocumentKey);
    profile.sync();
    return aside;
}
