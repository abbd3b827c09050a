#pragma once
// The memory document (.kvx): the eight memories as Shift_JIS text with CR LF
// line ends. For the memories as created it reads
//   % Kanvoxer DATA 作成日:[2024年05月06日07時08分09秒]
//   % メモリ1
//   $0
//   7f0090,0,7f0490,500,7f0790,1000,80,1800,480,1800,780,1800,
//   % メモリ2
//   $0
//   7f0090,0,80,3000,
//   ... and so on to memory 8.
// Each memory: a comment line, its first pitch class in hexadecimal, then its
// events as "word,time," pairs (word in lower-case hexadecimal, time in ms as
// signed decimal) on one line, empty for a memory without events. Names are
// not written; a "!name" line before a memory's events line sets its name.
// A memory whose warm-up settings differ from the defaults has them on a
// second comment line, which every reader of the format skips:
//   % メモリ1
//   % warmup low=C3 high=G4 step=2 direction=up repeat=2 gap=1 tempo=120 cue=chord cuebeats=2
//   countin=4 $0
// (memory/CWarmUpSettings.h gives the keys and their values).
// The grammar the reader accepts is described in CMemoryReader.h.
//
// The byte-string functions do the work; the file functions wrap them and
// tell the user when the file cannot be written or read.
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QtGlobal>
#include <QString>

#include "memory/PhraseSet.h"

// Texts of the message boxes shown by the file functions.
inline const char* const kWriteFailedText =
    QT_TRANSLATE_NOOP("MemoryDocument", "書き込みに失敗しました");
inline const char* const kReadFailedText =
    QT_TRANSLATE_NOOP("MemoryDocument", "読み込みに失敗しました");

// The whole document for `memories`, its header dated `savedAt` (local time).
QByteArray WriteMemories(const MemoryArray& memories, const QDateTime& savedAt);

// Reads a whole document into `memories`. Every byte string is readable:
// malformed numbers read as far as their leading valid digits (0 if none),
// and memories that the text gives no events line keep their contents.
void ReadMemories(QByteArrayView document, MemoryArray& memories);

// Writes the document to `path` through a temporary file in the same folder
// that replaces the old file only once everything has been written, so a
// failed save leaves the old file as it was. On failure shows
// "書き込みに失敗しました" and returns false.
bool WriteMemoriesToFile(const QString& path, const MemoryArray& memories,
                         const QDateTime& savedAt = QDateTime::currentDateTime());

// Reads the document at `path` into `memories`. Only a regular file is read,
// in chunks, so that neither a device such as /dev/zero nor a file of many
// gigabytes can hold the program. The memories change only when the whole
// file has been read; if it cannot be opened or read, shows
// "読み込みに失敗しました", returns false and leaves them untouched.
bool ReadMemoriesFromFile(const QString& path, MemoryArray& memories);
