/*
 * Opening goes through a CMemoryReader made from the current memories: ReadDocument reads the file
 * into it and shows why a read failed, and only TakeDocument or TakeRecovered commits it to the
 * view's memories. Saving writes straight from the memories. SetPathName and SetModifiedFlag hold
 * the title and flag and emit their signals, so a change of either reaches whoever shows them.
 */
#include "app/CRuziZidDoc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

#include "base/MessageBox.h"
#include "memory/CMemoryReader.h"
#include "memory/MemoryDocument.h"

namespace {

// The reason a file did not read, for the line under "読み込みに失敗しました".
QString ReasonText(MemoryFileStatus status, const CMemoryReader& reader, const QString& system) {
    // Read never reaches the message, so it falls through to an empty reason.
    switch (status) {
        case MemoryFileStatus::Read:
            break;
        case MemoryFileStatus::NotFound:
            return CRuziZidDoc::tr("ファイルが見つかりません。");
        case MemoryFileStatus::NoPermission:
            return CRuziZidDoc::tr("このファイルを読む権限がありません。");
        case MemoryFileStatus::NotAFile:
            return CRuziZidDoc::tr("フォルダや装置は開けません。");
        case MemoryFileStatus::ReadError:
            return system;
        case MemoryFileStatus::NotADocument:
            // A NUL byte points to a binary file; without one, no line of the file could be read.
            return reader.HasNulByte() ? CRuziZidDoc::tr(
                                             "カンヴォクサのメモリ情報ファイルではありません"
                                             "（文字でないバイトがあります）。")
                                       : CRuziZidDoc::tr(
                                             "カンヴォクサのメモリ情報ファイルではありません"
                                             "（読める行が一つもありません）。");
    }
    return QString();
}

// What stood in the file, as the user typed it: "7f0090x", "zz".
QString Shown(const CMemoryReader::Problem& p) {
    // Bytes are decoded as windows-31j; Latin-1 is used when this Qt build has no such codec.
    QStringDecoder decoder("windows-31j");
    QString shown =
        (decoder.isValid() ? QString(decoder.decode(p.text)) : QString::fromLatin1(p.text))
            .trimmed();
    // The reader marks text it shortened, and the ellipsis shows the user it goes on.
    if (p.cut) shown += QStringLiteral("…");
    return shown;
}

QString ProblemText(const CMemoryReader::Problem& p) {
    using Kind = CMemoryReader::Problem::Kind;
    const QString line = QString::number(p.line);
    switch (p.kind) {
        case Kind::BadWord:
            return CRuziZidDoc::tr("%1 行目: 出来事「%2」が16進数ではありません")
                .arg(line, Shown(p));
        case Kind::BadTime:
            return CRuziZidDoc::tr("%1 行目: 時刻「%2」が数ではありません").arg(line, Shown(p));
        case Kind::Unpaired:
            return CRuziZidDoc::tr(
                       "%1 行目: 行末の「%2」は出来事と時刻の組になっていないため"
                       "読み込みませんでした")
                .arg(line, Shown(p));
        case Kind::TooManyPairs:
            return CRuziZidDoc::tr("%1 行目: 1000 組を超える出来事は読み込みませんでした")
                .arg(line);
        case Kind::BadPitchClass:
            return CRuziZidDoc::tr("%1 行目: 最初の音の「%2」が16進数ではありません")
                .arg(line, Shown(p));
    }
    return QString();
}

}  // namespace

CRuziZidDoc::CRuziZidDoc(QObject* parent) : QObject(parent) {}

CRuziZidDoc::~CRuziZidDoc() = default;

bool CRuziZidDoc::OnNewDocument() {
    SetPathName(QString());
    return true;
}

std::unique_ptr<CMemoryReader> CRuziZidDoc::ReadDocument(const QString& path) const {
    // With no memories set, there is nothing to read into and no message is shown.
    if (!m_pMemories) return nullptr;
    auto reader = std::make_unique<CMemoryReader>(*m_pMemories);
    QString system;
    const MemoryFileStatus status = ReadMemoryFile(path, *reader, &system);
    if (status == MemoryFileStatus::Read) return reader;
    ShowMessage(
        QCoreApplication::translate("MemoryDocument", kReadFailedText), MessageIcon::Exclamation,
        QDir::toNativeSeparators(path) + QLatin1Char('\n') + ReasonText(status, *reader, system));
    return nullptr;
}

void CRuziZidDoc::TakeDocument(const CMemoryReader& reader, const QString& path) {
    // The title and flag are set before the problems are shown, so the message follows a document
    // that is already open.
    reader.CommitTo(*m_pMemories);
    SetPathName(path);
    SetModifiedFlag(false);
    ShowProblems(reader, path);
}

bool CRuziZidDoc::OnOpenDocument(const QString& path) {
    const std::unique_ptr<CMemoryReader> reader = ReadDocument(path);
    if (!reader) return false;
    TakeDocument(*reader, path);
    return true;
}

// The document takes the path the copy was made of, and is marked modified because that file does
// not yet hold these memories; no problems are shown here.
void CRuziZidDoc::TakeRecovered(const CMemoryReader& reader, const QString& documentPath) {
    reader.CommitTo(*m_pMemories);
    SetPathName(documentPath);
    SetModifiedFlag(true);
}

bool CRuziZidDoc::OnSaveDocument(const QString& path) {
    if (!m_pMemories) return false;
    QString error;
    if (!WriteMemoriesToFile(path, *m_pMemories, QDateTime::currentDateTime(), &error)) {
        ShowMessage(QCoreApplication::translate("MemoryDocument", kWriteFailedText),
                    MessageIcon::Exclamation,
                    QDir::toNativeSeparators(path) + QLatin1Char('\n') + error);
        return false;
    }
    // The path changes only after a successful write, so a failed save keeps the old name.
    SetPathName(path);
    SetModifiedFlag(false);
    return true;
}

void CRuziZidDoc::ShowProblems(const CMemoryReader& reader, const QString& path) const {
    if (reader.ProblemCount() == 0) return;
    QStringList lines{QDir::toNativeSeparators(path)};
    for (const CMemoryReader::Problem& p : reader.Problems()) lines << ProblemText(p);
    // Problems() may keep fewer than were counted: with 25 counted and 20 kept, more is 5 and the
    // line reads "ほか 5 件".
    const qint64 more = reader.ProblemCount() - qint64(reader.Problems().size());
    if (more > 0) lines << tr("ほか %1 件").arg(more);
    using Kind = CMemoryReader::Problem::Kind;
    const auto& kept = reader.Problems();
    // The note is shown only for the kinds that were read as a partial value; Unpaired and
    // TooManyPairs leave data out instead.
    if (std::any_of(kept.begin(), kept.end(), [](const CMemoryReader::Problem& p) {
            return p.kind == Kind::BadWord || p.kind == Kind::BadTime ||
                   p.kind == Kind::BadPitchClass;
        }))
        lines << tr("読めない値は頭の読める数字まで（なければ 0）として読み込みました。");
    ShowMessage(tr("メモリ情報ファイルに読めない値がありました。"), MessageIcon::Exclamation,
                lines.join(QLatin1Char('\n')));
}

void CRuziZidDoc::SetModifiedFlag(bool modified) {
    // The signal goes out only on a real change.
    if (m_bModified == modified) return;
    m_bModified = modified;
    emit modifiedChanged(modified);
}

void CRuziZidDoc::SetPathName(const QString& path) {
    // An empty path stays empty and gives the untitled title; titleChanged is emitted on every
    // call, even when the title is the same.
    m_strPathName = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    m_strTitle = path.isEmpty() ? UntitledTitle() : QFileInfo(path).fileName();
    emit titleChanged(m_strTitle);
}

QString CRuziZidDoc::UntitledTitle() { return tr("無題"); }
