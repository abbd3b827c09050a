#pragma once
// Every file dialog of the program goes through here, so that each starts
// where the user last was for its kind of file: the folder of the last file
// chosen (kept in the profile, [FileDialogs]), else the user's documents
// folder (~/Documents), never the folder the program happened to be started
// from. Documents, Scala files, Standard MIDI Files and the pitch meter's
// CSV files each keep their own folder. UI thread.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

enum class FileKind {
    Document,  // .kvx memory documents
    Scala,     // .scl and .kbm
    Smf,       // Standard MIDI Files, and the folder all memories go to
    PitchCsv,  // the pitch meter's take and summary
};

// A file to open (Open), several (OpenMany), one to write (Save) or a folder
// (Folder). `filters` as QFileDialog takes them ("KVX メモリ情報(*.kvx)",
// ...); `proposed` a name for Save, which starts in the kind's folder, or a
// whole path (the document's own file), which starts where it is.
struct FileRequest {
    enum class Mode { Open, OpenMany, Save, Folder };
    FileKind kind = FileKind::Document;
    Mode mode = Mode::Open;
    QString title;
    QStringList filters;
    QString defaultSuffix;  // appended to a name typed without one ("kvx")
    // Where the dialog starts: a folder, or for Save the proposed file in it.
    QString start;
};

// Shows the dialog for `request` (its `start` filled in here) and returns the
// chosen paths, none when cancelled. The folder of what was chosen becomes
// the kind's folder.
QStringList ChooseFiles(QWidget* parent, FileRequest request, const QString& proposed = QString());
// One path, or empty: for Open, Save and Folder.
QString ChooseFile(QWidget* parent, FileRequest request, const QString& proposed = QString());

// The folder a dialog for `kind` starts in now.
QString StartFolder(FileKind kind);

// Tests replace the dialog: it gets the request as it would be shown and
// answers with the paths chosen. Returns the previous one; null restores
// QFileDialog.
using FileDialogHook = std::function<QStringList(const FileRequest& request)>;
FileDialogHook SetFileDialogHook(FileDialogHook hook);
