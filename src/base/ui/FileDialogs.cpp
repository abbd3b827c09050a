/*
 * Works out where each file dialog starts, shows it, and remembers the folder of what was chosen.
 * ChooseFiles is the one path through: it takes the kind's last folder from the profile (else the
 * documents folder), joins a proposed Save name onto it, and shows either the test hook or a
 * QFileDialog set up from the request's mode. It then writes the folder of the first chosen path
 * back under the kind's key. ChooseFile only keeps the first result.
 */
#include "base/ui/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/CProfile.h"

namespace {

// A function-local static, built on first use and shared by every dialog; while it is empty, the
// real QFileDialog is shown.
FileDialogHook& Hook() {
    static FileDialogHook hook;
    return hook;
}

QString KindKey(FileKind kind) {
    switch (kind) {
        case FileKind::Document:
            return QStringLiteral("Document");
        case FileKind::Scala:
            return QStringLiteral("Scala");
        case FileKind::Smf:
            return QStringLiteral("Smf");
        case FileKind::PitchCsv:
            return QStringLiteral("PitchCsv");
    }
    return QString();
}

// ~/Documents, or the home folder where that does not exist.
QString DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

// For Save, `start` is a file path: the dialog opens on its folder with the name already filled
// in. The other modes take `start` as the folder itself.
QStringList ShowDialog(QWidget* parent, const FileRequest& request) {
    using Mode = FileRequest::Mode;
    QFileDialog dialog(parent, request.title);
    if (!request.filters.isEmpty()) dialog.setNameFilters(request.filters);
    if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
    switch (request.mode) {
        case Mode::Open:
            dialog.setFileMode(QFileDialog::ExistingFile);
            break;
        case Mode::OpenMany:
            dialog.setFileMode(QFileDialog::ExistingFiles);
            break;
        case Mode::Save:
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            break;
        case Mode::Folder:
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly);
            break;
    }
    if (request.mode == Mode::Save) {
        dialog.setDirectory(QFileInfo(request.start).absolutePath());
        dialog.selectFile(QFileInfo(request.start).fileName());
    } else {
        dialog.setDirectory(request.start);
    }
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

}  // namespace

QString StartFolder(FileKind kind) {
    const QString last = CProfile().ReadLastFolder(KindKey(kind));
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    return DocumentsFolder();
}

QStringList ChooseFiles(QWidget* parent, FileRequest request, const QString& proposed) {
    const QString folder = StartFolder(request.kind);
    request.start = folder;
    // A relative proposal is joined to the kind's folder, so "take.kvx" becomes <folder>/take.kvx;
    // an absolute one starts where that file is.
    if (request.mode == FileRequest::Mode::Save && !proposed.isEmpty())
        request.start =
            QFileInfo(proposed).isAbsolute() ? proposed : QDir(folder).filePath(proposed);
    const QStringList chosen = Hook() ? Hook()(request) : ShowDialog(parent, request);
    if (!chosen.isEmpty()) {
        const QFileInfo first(chosen.front());
        // For a folder choice, the chosen path itself is remembered; for files, their containing
        // folder. Of several files, only the first counts.
        const QString used = request.mode == FileRequest::Mode::Folder ? first.absoluteFilePath()
                                                                       : first.absolutePath();
        CProfile().WriteLastFolder(KindKey(request.kind), used);
    }
    return chosen;
}

QString ChooseFile(QWidget* parent, FileRequest request, const QString& proposed) {
    const QStringList chosen = ChooseFiles(parent, std::move(request), proposed);
    return chosen.isEmpty() ? QString() : chosen.front();
}

// The previous hook comes back so that a test can put it in place again.
FileDialogHook SetFileDialogHook(FileDialogHook hook) {
    std::swap(Hook(), hook);
    return hook;
}
