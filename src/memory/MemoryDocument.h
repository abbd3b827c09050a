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
// give the reason when a file cannot be written or read. They show nothing:
// the caller tells the user.
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include "memory/PhraseSet.h"

class CMemoryReader;

// Texts of the message boxes shown when a file cannot be written or read.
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
// failed save leaves the old file as it was. On failure returns false with
// the system's words in `error` ("No space left on device").
bool WriteMemoriesToFile(const QString& path, const MemoryArray& memories,
                         const QDateTime& savedAt = QDateTime::currentDateTime(),
                         QString* error = nullptr);

// Why a file did not read as a memory document.
enum class MemoryFileStatus {
    Read,          // it did: the reader holds it
    NotFound,      // no such file
    NoPermission,  // the user may not read it
    NotAFile,      // a folder, a device, a pipe
    ReadError,     // opening or reading failed otherwise (the system's words)
    NotADocument,  // NUL bytes, or no line the reader understands (CMemoryReader.h)
};

// Reads the file at `path` through `reader`, whose memories stay untouched
// until the caller commits (CMemoryReader::CommitTo). Only a regular file is
// read, in chunks, so that neither a device such as /dev/zero nor a file of
// many gigabytes can hold the program; a NUL byte ends the reading at once.
// `systemError` receives the system's words for ReadError.
MemoryFileStatus ReadMemoryFile(const QString& path, CMemoryReader& reader,
                                QString* systemError = nullptr);

// ReadMemoryFile, then the memories take what was read when it is a
// document; otherwise they stay untouched. True when read.
bool ReadMemoriesFromFile(const QString& path, MemoryArray& memories,
                          MemoryFileStatus* status = nullptr);
