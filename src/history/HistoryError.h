#pragma once
// What went wrong in the practice history or with a take, for the caller to
// check and the window to show: a code, the system's own words (SQLite's,
// the file system's, libsndfile's) and, where a file or a line is at fault,
// which. Message() is the Japanese text in the program's language; the core
// never shows it itself.
#include <QString>

enum class HistoryErrorCode {
    None,
    DriverMissing,  // Qt has no SQLite driver (package libqt6sql6-sqlite)
    Locked,         // another program held the database past the busy timeout
    MovedAside,     // the database was unreadable: kept under m_strPath, a new one made
    CannotOpen,     // not even a new database could be made
    TooNew,         // written by a newer version of the program: left as it is
    WriteFailed,    // a change was refused (disk full, read-only, ...): nothing of it was kept
    ReadFailed,
    NotFound,      // no such take or singer
    FileFailed,    // a file beside the database (export, audio) could not be read or written
    ImportHeader,  // the CSV's first line lacks a column
    ImportRow,     // a row of the CSV is broken: m_nLine, m_strDetail says why
};

struct HistoryError {
    HistoryErrorCode m_code = HistoryErrorCode::None;
    QString m_strDetail;  // the system's words, or the reason a row was refused
    QString m_strPath;    // MovedAside: where the old file went; FileFailed: the file
    int m_nLine = 0;      // ImportRow: from 1, the header being line 1

    HistoryError() = default;
    HistoryError(HistoryErrorCode code, QString detail = QString(), QString path = QString(),
                 int line = 0)
        : m_code(code), m_strDetail(std::move(detail)), m_strPath(std::move(path)), m_nLine(line) {}

    bool Ok() const { return m_code == HistoryErrorCode::None; }
    explicit operator bool() const { return !Ok(); }
    // "練習の記録が壊れていたので、別の名前で残して新しく始めました: …"
    QString Message() const;
};

// Why a take stopped before it was asked to, or could not begin.
enum class TakeErrorCode {
    None,
    CannotCreate,  // the folder or the file could not be made
    DiskFull,      // ENOSPC, EDQUOT
    FileTooLarge,  // EFBIG: the file system's or the process's limit on a file's size
    WriteFailed,   // any other write error (EIO, ...)
    InputLost,     // the microphone went away
};

struct TakeError {
    TakeErrorCode m_code = TakeErrorCode::None;
    QString m_strDetail;  // strerror's words, or libsndfile's

    bool Ok() const { return m_code == TakeErrorCode::None; }
    explicit operator bool() const { return !Ok(); }
    // "ディスクがいっぱいになったので録音を止めました。…"
    QString Message() const;
    // The code a write's errno stands for.
    static TakeErrorCode FromErrno(int error);
};
