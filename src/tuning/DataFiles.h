#pragma once
// The program's own read-only files (tuning.txt, ReadMe.txt) live beside the
// executable in a build tree or a portable copy, and in <prefix>/share/kanvoxer
// when installed. A copy beside the executable wins, so a user can keep an
// edited tuning.txt next to a portable build.
#include <QString>
#include <QStringList>

// Folders searched, in order: the executable's folder, <exe>/../share/kanvoxer,
// /usr/local/share/kanvoxer, /usr/share/kanvoxer (clean absolute paths,
// without repeats: an executable in /usr/bin makes the second and the fourth
// the same folder). The executable's folders are left out while no
// QCoreApplication exists.
QStringList DataFileFolders();

// The first folder of `folders` holding a file `name`; when none does, the
// path in the first folder, so that the caller's open fails as a missing
// file would, and a command that hands the path to the desktop has a
// sensible one. Empty only when `folders` is empty.
QString FindDataFileIn(const QStringList& folders, const QString& name);

// FindDataFileIn(DataFileFolders(), name).
QString FindDataFile(const QString& name);

// --- the user's own copies ---
// The installed files are root's and Shift_JIS. The user gets copies in the
// user's data folder (QStandardPaths::AppDataLocation, on Linux
// ~/.local/share/Hollinwerk/カンヴォクサ), written in UTF-8 with LF line ends,
// which any Linux editor shows and saves as they are.

// That folder; empty when the system names none (no home folder).
QString UserDataFolder();

// The user's tuning.txt in that folder, whether or not it exists yet; empty
// without a folder.
QString UserTuningFilePath();

// The definition file the temperament dialog reads: the user's copy once it
// exists (it wins over the copy beside the executable and the installed
// one), else the shipped file where FindDataFile finds it.
QString TuningFileToRead();

// The user's own tuning.txt, made when missing from the shipped file
// (decoded from Shift_JIS or UTF-8, written as UTF-8) or, when none is
// shipped, as an empty file; from then on it is the program's own file and
// the temperament dialog reads it. An existing copy is returned as it is.
// Empty when the folder or the file cannot be made, with the system's reason
// in `error`; nothing that exists is changed then, and no half-written file
// is left behind.
QString UserTuningFile(QString* error = nullptr);
// The same, made from `shipped` (a path; none when it names no file).
QString UserTuningFileFrom(const QString& shipped, QString* error = nullptr);

// A UTF-8 copy of the shipped document `shipped` (ReadMe.txt), under the
// same name in the user's data folder, written afresh each time so that it
// follows a new version. Empty without `error` when `shipped` names no file;
// empty with the system's reason in `error` when the copy cannot be written.
QString UserReadableCopy(const QString& shipped, QString* error = nullptr);
