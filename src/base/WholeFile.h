#pragma once
// Files written whole or not at all.
//
// SaveWholeFile writes a file the program writes in one go (a .kvx
// document, a Standard MIDI File, a .scl and its .kbm, the pitch meter's
// CSV, the user's tuning.txt) into a temporary file beside it (QSaveFile),
// which takes the old file's place only once every byte has been written
// and flushed. Anything less (a full disk, a file size limit, a folder that
// takes no new file) leaves the old file as it was and no temporary file
// behind. `error` then holds the system's words ("File too large", "No
// space left on device"); the caller names the file.
//
// The flush before commit() matters: a write that the file's buffer takes
// whole (anything under 16 KB) fails only when the buffer goes to disk, and
// QSaveFile::commit() would put the cut file in place without a word: the
// shipped tuning.txt (3.8 KB) copied under a 1 KB size limit became a 1 KB
// user's copy.
//
// AppendWhole adds bytes at the end of an open file (the pitch meter's
// log). When they cannot all go to disk, it cuts the file back to where it
// ended before, so a reader never finds half a row.
#include <QByteArray>
#include <QString>
#include <functional>

class QFileDevice;
class QIODevice;

bool SaveWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The same, with the contents written by `write` into the device it is
// given (the CSV of an hour of singing goes in pieces); `write` returns
// false when the device did not take them all.
bool SaveWholeFile(const QString& path, const std::function<bool(QIODevice&)>& write,
                   QString* error = nullptr);

// `file` is open for writing, unbuffered or flushed so far (QIODevice::Unbuffered
// keeps it so). True when all of `bytes` reached the system.
bool AppendWhole(QFileDevice& file, const QByteArray& bytes, QString* error = nullptr);
