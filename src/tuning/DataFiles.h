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
