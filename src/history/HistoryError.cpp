/*
 * Turns history and take error codes into the translated Japanese messages that the window shows,
 * and maps a failed write's errno to a take error code. Each code has one fixed text. MovedAside
 * and FileFailed insert the path with native separators, ImportHeader inserts the missing column
 * name, and ImportRow inserts the line number and the row's reason.
 */
#include "history/HistoryError.h"

#include <QCoreApplication>
#include <QDir>
#include <cerrno>

QString HistoryError::Message() const {
    switch (m_code) {
        // None yields an empty string.
        case HistoryErrorCode::None:
            return QString();
        case HistoryErrorCode::DriverMissing:
            return QCoreApplication::translate(
                "History",
                "練習の記録を開けません。SQLite のドライバー (libqt6sql6-sqlite) が"
                "入っていません。");
        case HistoryErrorCode::Locked:
            return QCoreApplication::translate(
                "History",
                "練習の記録はほかのプログラムが使っています。そのプログラムを閉じてから"
                "やり直してください。");
        case HistoryErrorCode::MovedAside:
            return QCoreApplication::translate(
                       "History",
                       "練習の記録のファイルが壊れていたので、「%1」として残し、新しい記録を"
                       "始めました。録音はそのまま残っています。")
                .arg(QDir::toNativeSeparators(m_strPath));
        case HistoryErrorCode::CannotOpen:
            return QCoreApplication::translate(
                "History", "練習の記録を開くことも新しく作ることもできません。");
        case HistoryErrorCode::TooNew:
            return QCoreApplication::translate(
                "History",
                "練習の記録は新しい版のカンヴォクサで書かれています。この版では"
                "開きません。");
        case HistoryErrorCode::WriteFailed:
            return QCoreApplication::translate(
                "History", "練習の記録に書き込めませんでした。変更は記録されていません。");
        case HistoryErrorCode::ReadFailed:
            return QCoreApplication::translate("History", "練習の記録を読めませんでした。");
        case HistoryErrorCode::NotFound:
            return QCoreApplication::translate("History", "その録音は練習の記録にありません。");
        case HistoryErrorCode::FileFailed:
            return QCoreApplication::translate("History",
                                               "ファイル「%1」を読み書きできませんでした。")
                .arg(QDir::toNativeSeparators(m_strPath));
        case HistoryErrorCode::ImportHeader:
            return QCoreApplication::translate(
                       "History",
                       "読み込むファイルの 1 行目に列「%1」がありません。何も読み込んでいません。")
                .arg(m_strDetail);
        // %1 takes m_nLine and %2 the row's reason, which ends in its own full stop before the
        // closing note that nothing was imported.
        case HistoryErrorCode::ImportRow:
            return QCoreApplication::translate(
                       "History", "読み込むファイルの %1 行目: %2 何も読み込んでいません。")
                .arg(m_nLine)
                .arg(m_strDetail);
    }
    // Reached only for a value outside the enumerators.
    return QString();
}

QString TakeError::Message() const {
    switch (m_code) {
        case TakeErrorCode::None:
            return QString();
        case TakeErrorCode::CannotCreate:
            return QCoreApplication::translate("History",
                                               "録音のファイルを作れません。録音していません。");
        case TakeErrorCode::DiskFull:
            return QCoreApplication::translate(
                "History",
                "ディスクがいっぱいになったので録音を止めました。そこまでの録音は"
                "残っています。");
        case TakeErrorCode::FileTooLarge:
            return QCoreApplication::translate(
                "History",
                "録音のファイルが大きくなりすぎたので録音を止めました。そこまでの録音は"
                "残っています。");
        case TakeErrorCode::WriteFailed:
            return QCoreApplication::translate(
                "History",
                "録音のファイルに書き込めなくなったので録音を止めました。そこまでの録音は"
                "残っています。");
        case TakeErrorCode::InputLost:
            return QCoreApplication::translate(
                "History", "入力が途切れたので録音を止めました。そこまでの録音は残っています。");
    }
    // Reached only for a value outside the enumerators.
    return QString();
}

// ENOSPC and EDQUOT both mean no room is left, and EFBIG means a size limit was reached. Every
// other errno, including 0, falls to WriteFailed.
TakeErrorCode TakeError::FromErrno(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return TakeErrorCode::DiskFull;
        case EFBIG:
            return TakeErrorCode::FileTooLarge;
        default:
            return TakeErrorCode::WriteFailed;
    }
}
