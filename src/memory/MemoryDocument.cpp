/*
 * Writes the memories as one document byte string and reads documents back, from bytes or from a
 * file, through CMemoryReader. Writing builds the whole text in memory, and SaveWholeFile then
 * stores it. Reading from a file first sorts out missing, unreadable and non-regular files, then
 * feeds chunks to the reader. ReadMemoriesFromFile commits to the memories only when the status is
 * Read, so on any other status they keep their contents.
 */
#include "memory/MemoryDocument.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <cerrno>

#include "base/WholeFile.h"
#include "memory/CMemoryReader.h"

namespace {
// Falls back to Latin-1 when the windows-31j codec is unavailable, so Japanese text is then not
// kept as Shift_JIS.
QByteArray ShiftJis(const QString& text) {
    QStringEncoder encoder("windows-31j");
    return encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toLatin1();
}

// Pads with zeros to at least two digits: 5 gives "05". A wider value is not cut.
QString TwoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

QString HeaderLine(const QDateTime& savedAt) {
    const QDate date = savedAt.date();
    const QTime time = savedAt.time();
    return QStringLiteral("% Kanvoxer DATA 作成日:[%1年%2月%3日%4時%5分%6秒]")
        .arg(QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')),
             TwoDigits(date.month()), TwoDigits(date.day()), TwoDigits(time.hour()),
             TwoDigits(time.minute()), TwoDigits(time.second()));
}

// Reading a file this many bytes at a time keeps memory use flat.
constexpr qint64 kChunkBytes = 64 * 1024;
}  // namespace

QByteArray WriteMemories(const MemoryArray& memories, const QDateTime& savedAt) {
    const QByteArray lineEnd = "\r\n";
    QByteArray bytes = ShiftJis(HeaderLine(savedAt)) + lineEnd;
    // The comment line numbers memories from 1, while n counts from 0.
    for (size_t n = 0; n < memories.size(); ++n) {
        const CPhrase& memory = *memories[n];
        bytes += ShiftJis(QStringLiteral("% メモリ%1").arg(n + 1)) + lineEnd;
        // Only settings of its own: a document of memories left at the
        // defaults reads as it always did.
        if (memory.m_warmUp != CWarmUpSettings())
            bytes += memory.m_warmUp.ToCommentLine() + lineEnd;
        // The first pitch class is written in hexadecimal without padding: 10 gives "$a".
        bytes += '$' + QByteArray::number(memory.m_nFirstPitchClass, 16) + lineEnd;
        // About 16 bytes a pair: "7f0490,500," is 11.
        bytes.reserve(bytes.size() + memory.m_nCount * 16 + 2);
        for (size_t i = 0; i < size_t(memory.m_nCount); ++i) {
            // Event words go in lower-case hexadecimal, which QByteArray::number gives for base
            // 16.
            bytes += QByteArray::number(memory.m_events[i], 16);
            bytes += ',';
            // Times are written signed: a time of 0xFFFFFFFB ms reads "-5".
            bytes += QByteArray::number(int32_t(memory.m_times[i]));
            bytes += ',';
        }
        // Ends the events line even for a memory without events, so each memory keeps its events
        // line.
        bytes += lineEnd;
    }
    return bytes;
}

void ReadMemories(QByteArrayView document, MemoryArray& memories) {
    // The reader starts from `memories`, and unlike ReadMemoriesFromFile this commits whatever was
    // read, whatever its status.
    CMemoryReader reader(memories);
    reader.Feed(document);
    reader.Finish();
    reader.CommitTo(memories);
}

bool WriteMemoriesToFile(const QString& path, const MemoryArray& memories, const QDateTime& savedAt,
                         QString* error) {
    QString reason;
    // The reason goes into a local first, so `error` is touched only on failure.
    if (SaveWholeFile(path, WriteMemories(memories, savedAt), &reason)) return true;
    if (error) *error = reason;
    return false;
}

MemoryFileStatus ReadMemoryFile(const QString& path, CMemoryReader& reader, QString* systemError) {
    const QFileInfo info(path);  // follows links: a link to nothing is not found
    if (!info.exists()) return MemoryFileStatus::NotFound;
    // Checked before opening, so a folder, device or pipe never reaches QFile::open or read.
    if (!info.isFile()) return MemoryFileStatus::NotAFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // QFile keeps no errno; ask the system again which it was.
        if (::access(QFile::encodeName(path).constData(), R_OK) != 0 && errno == EACCES)
            return MemoryFileStatus::NoPermission;
        if (!QFileInfo::exists(path)) return MemoryFileStatus::NotFound;  // gone meanwhile
        if (systemError) *systemError = file.errorString();
        return MemoryFileStatus::ReadError;
    }
    // One buffer is reused for every chunk, and only the `got` bytes of it are fed.
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    qint64 got = 0;
    // Stops when the reader is done, at end of file (read returns 0) or on an error (read returns
    // -1).
    while (!reader.Done() && (got = file.read(chunk.data(), kChunkBytes)) > 0)
        reader.Feed(QByteArrayView(chunk.constData(), got));
    // Only a failed read gives ReadError. Stopping because the reader was done leaves got at the
    // last chunk's positive size.
    if (got < 0) {
        if (systemError) *systemError = file.errorString();
        return MemoryFileStatus::ReadError;
    }
    // Finish runs even when the reader stopped early, before IsDocument chooses between Read and
    // NotADocument.
    reader.Finish();
    return reader.IsDocument() ? MemoryFileStatus::Read : MemoryFileStatus::NotADocument;
}

bool ReadMemoriesFromFile(const QString& path, MemoryArray& memories, MemoryFileStatus* status) {
    CMemoryReader reader(memories);
    const MemoryFileStatus read = ReadMemoryFile(path, reader);
    if (status) *status = read;
    // On any status but Read, the reader and what it holds are dropped and `memories` stay as they
    // were.
    if (read != MemoryFileStatus::Read) return false;
    reader.CommitTo(memories);
    return true;
}
