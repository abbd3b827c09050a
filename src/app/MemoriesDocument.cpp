#include "app/MemoriesDocument.h"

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
    switch (status) {
        case MemoryFileStatus::Read:
            break;
        case MemoryFileStatus::NotFound:
            return MemoriesDocument::tr("ファイルが見つかりません。");
        case MemoryFileStatus::NoPermission:
            return MemoriesDocument::tr("このファイルを読む権限がありません。");
        case MemoryFileStatus::NotAFile:
            return MemoriesDocument::tr("フォルダや装置は開けません。");
        case MemoryFileStatus::ReadError:
            return system;
        case MemoryFileStatus::NotADocument:
            return reader.HasNulByte() ? MemoriesDocument::tr(
                                             "カンヴォクサのメモリ情報ファイルではありません"
                                             "（文字でないバイトがあります）。")
                                       : MemoriesDocument::tr(
                                             "カンヴォクサのメモリ情報ファイルではありません"
                                             "（読める行が一つもありません）。");
    }
    return QString();
}

// What stood in the file, as the user typed it: "7f0090x", "zz".
QString Shown(const CMemoryReader::Problem& p) {
    QStringDecoder decoder("windows-31j");
    QString shown =
        (decoder.isValid() ? QString(decoder.decode(p.text)) : QString::fromLatin1(p.text))
            .trimmed();
    if (p.cut) shown += QStringLiteral("…");
    return shown;
}

QString ProblemText(const CMemoryReader::Problem& p) {
    using Kind = CMemoryReader::Problem::Kind;
    const QString line = QString::number(p.line);
    switch (p.kind) {
        case Kind::BadWord:
            return MemoriesDocument::tr("%1 行目: 出来事「%2」が16進数ではありません")
                .arg(line, Shown(p));
        case Kind::BadTime:
            return MemoriesDocument::tr("%1 行目: 時刻「%2」が数ではありません").arg(line, Shown(p));
        case Kind::Unpaired:
            return MemoriesDocument::tr(
                       "%1 行目: 行末の「%2」は出来事と時刻の組になっていないため"
                       "読み込みませんでした")
                .arg(line, Shown(p));
        case Kind::TooManyPairs:
            return MemoriesDocument::tr("%1 行目: 1000 組を超える出来事は読み込みませんでした")
                .arg(line);
        case Kind::BadPitchClass:
            return MemoriesDocument::tr("%1 行目: 最初の音の「%2」が16進数ではありません")
                .arg(line, Shown(p));
    }
    return QString();
}

}  // namespace

MemoriesDocument::MemoriesDocument(QObject* parent) : QObject(parent) {}

MemoriesDocument::~MemoriesDocument() = default;

bool MemoriesDocument::OnNewDocument() {
    SetPathName(QString());
    return true;
}

std::unique_ptr<CMemoryReader> MemoriesDocument::ReadDocument(const QString& path) const {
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

void MemoriesDocument::TakeDocument(const CMemoryReader& reader, const QString& path) {
    reader.CommitTo(*m_pMemories);
    SetPathName(path);
    SetModifiedFlag(false);
    ShowProblems(reader, path);
}

bool MemoriesDocument::OnOpenDocument(const QString& path) {
    const std::unique_ptr<CMemoryReader> reader = ReadDocument(path);
    if (!reader) return false;
    TakeDocument(*reader, path);
    return true;
}

void MemoriesDocument::TakeRecovered(const CMemoryReader& reader, const QString& documentPath) {
    reader.CommitTo(*m_pMemories);
    SetPathName(documentPath);
    SetModifiedFlag(true);
}

bool MemoriesDocument::OnSaveDocument(const QString& path) {
    if (!m_pMemories) return false;
    QString error;
    if (!WriteMemoriesToFile(path, *m_pMemories, QDateTime::currentDateTime(), &error)) {
        ShowMessage(QCoreApplication::translate("MemoryDocument", kWriteFailedText),
                    MessageIcon::Exclamation,
                    QDir::toNativeSeparators(path) + QLatin1Char('\n') + error);
        return false;
    }
    SetPathName(path);
    SetModifiedFlag(false);
    return true;
}

void MemoriesDocument::ShowProblems(const CMemoryReader& reader, const QString& path) const {
    if (reader.ProblemCount() == 0) return;
    QStringList lines{QDir::toNativeSeparators(path)};
    for (const CMemoryReader::Problem& p : reader.Problems()) lines << ProblemText(p);
    const qint64 more = reader.ProblemCount() - qint64(reader.Problems().size());
    if (more > 0) lines << tr("ほか %1 件").arg(more);
    using Kind = CMemoryReader::Problem::Kind;
    const auto& kept = reader.Problems();
    if (std::any_of(kept.begin(), kept.end(), [](const CMemoryReader::Problem& p) {
            return p.kind == Kind::BadWord || p.kind == Kind::BadTime ||
                   p.kind == Kind::BadPitchClass;
        }))
        lines << tr("読めない値は頭の読める数字まで（なければ 0）として読み込みました。");
    ShowMessage(tr("メモリ情報ファイルに読めない値がありました。"), MessageIcon::Exclamation,
                lines.join(QLatin1Char('\n')));
}

void MemoriesDocument::SetModifiedFlag(bool modified) {
    if (m_bModified == modified) return;
    m_bModified = modified;
    emit modifiedChanged(modified);
}

void MemoriesDocument::SetPathName(const QString& path) {
    m_strPathName = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    m_strTitle = path.isEmpty() ? UntitledTitle() : QFileInfo(path).fileName();
    emit titleChanged(m_strTitle);
}

QString MemoriesDocument::UntitledTitle() { return tr("無題"); }
