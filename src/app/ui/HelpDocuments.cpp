#include "app/ui/HelpDocuments.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "tuning/DataFiles.h"

bool OpenDataDocument(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    return true;
}

// The desktop opens its own window; the owner has no part in it.
void OpenReadMe(QWidget*) { OpenDataDocument(FindDataFile(QStringLiteral("ReadMe.txt"))); }

void OpenTuningFile(QWidget*) { OpenDataDocument(FindDataFile(QStringLiteral("tuning.txt"))); }
