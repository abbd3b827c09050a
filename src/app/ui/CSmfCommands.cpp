#include "app/ui/CSmfCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <algorithm>
#include <mutex>

#include "app/MemoriesDocument.h"
#include "base/MessageBox.h"
#include "base/ui/FileDialogs.h"
#include "base/WholeFile.h"
#include "memory/SmfFile.h"
#include "memory/SmfMemory.h"
#include "midi/CTuningSender.h"
#include "midi/NoteEvent.h"
#include "keyboard/ui/KeyboardView.h"

namespace {

QString Filter() {
    return QCoreApplication::translate("CSmfCommands",
                                       "スタンダード MIDI ファイル (*.mid *.midi *.smf)");
}

bool WriteWhole(const QString& path, const QByteArray& bytes, QString* error) {
    QString reason;
    if (SaveWholeFile(path, bytes, &reason)) return true;
    *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
    return false;
}

// `path`, or "name (2).mid", "name (3).mid", ... when it is taken.
QString FreePath(const QString& path) {
    if (!QFileInfo::exists(path)) return path;
    const QFileInfo f(path);
    for (int n = 2;; ++n) {
        const QString candidate = f.dir().filePath(
            QStringLiteral("%1 (%2).%3").arg(f.completeBaseName()).arg(n).arg(f.suffix()));
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}

}  // namespace

CSmfCommands::CSmfCommands(QWidget* parent, MemoriesDocument* doc, KeyboardView* view)
    : m_pParent(parent), m_pDoc(doc), m_pView(view) {}

QString CSmfCommands::ProposedName(int index) const {
    QString title = m_pDoc->GetTitle();
    for (QChar& c : title)
        if (QStringLiteral("/\\:*?\"<>|").contains(c)) c = QLatin1Char('_');
    return QCoreApplication::translate("CSmfCommands", "%1_メモリ%2.mid").arg(title).arg(index + 1);
}

QString CSmfCommands::AskFile(Ask ask, const QString& proposed) {
    if (m_fileDialog) return m_fileDialog(ask, proposed);
    FileRequest request;
    request.kind = FileKind::Smf;
    request.filters = QStringList{Filter()};
    switch (ask) {
        case Ask::Open:
            request.mode = FileRequest::Mode::Open;
            request.title = QCoreApplication::translate("CSmfCommands", "SMFをメモリに読み込む");
            break;
        case Ask::Save:
            request.mode = FileRequest::Mode::Save;
            request.title = QCoreApplication::translate("CSmfCommands", "SMFで書き出す");
            break;
        case Ask::Folder:
            request.mode = FileRequest::Mode::Folder;
            request.title = QCoreApplication::translate("CSmfCommands", "SMFを書き出すフォルダ");
            request.filters.clear();
            break;
    }
    return ChooseFile(m_pParent, request, proposed);
}

int CSmfCommands::AskChannel(const std::vector<int>& channels, int proposed) {
    if (m_channelDialog) return m_channelDialog(channels, proposed);
    QStringList items;
    int current = 0;
    for (size_t i = 0; i < channels.size(); ++i) {
        items << (channels[i] == 9
                      ? QCoreApplication::translate("CSmfCommands", "チャンネル %1(打楽器)")
                      : QCoreApplication::translate("CSmfCommands", "チャンネル %1"))
                     .arg(channels[i] + 1);
        if (channels[i] == proposed) current = int(i);
    }
    bool ok = false;
    const QString chosen = QInputDialog::getItem(
        m_pParent, QCoreApplication::translate("CSmfCommands", "SMFをメモリに読み込む"),
        QCoreApplication::translate(
            "CSmfCommands",
            "このファイルには音符のあるチャンネルがいくつもあります。読み込むチャンネル:"),
        items, current, false, &ok);
    if (!ok) return -1;
    const qsizetype at = items.indexOf(chosen);
    return at < 0 ? -1 : channels[size_t(at)];
}

QByteArray CSmfCommands::FileOf(int index) const {
    return MemoryToStandardMidiFile(m_pView->Perf().MemoryPhrase(index), m_pView->Perf().SmfSetup());
}

void CSmfCommands::OnExportSmf() {
    const int index = m_pView->Perf().SelectedMemory();
    QString path = AskFile(Ask::Save, ProposedName(index));
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".mid");
    QString error;
    if (!WriteWhole(path, FileOf(index), &error))
        ShowMessage(QCoreApplication::translate("CSmfCommands", "SMFを書き出せませんでした。"),
                    MessageIcon::Exclamation, error);
}

void CSmfCommands::OnExportAllSmf() {
    const QString folder = AskFile(Ask::Folder, QString());
    if (folder.isEmpty()) return;
    QStringList written;
    for (int index = 0; index < 8; ++index) {
        const QString path = FreePath(QDir(folder).filePath(ProposedName(index)));
        QString error;
        if (!WriteWhole(path, FileOf(index), &error)) {
            ShowMessage(QCoreApplication::translate("CSmfCommands", "SMFを書き出せませんでした。"),
                        MessageIcon::Exclamation,
                        written.isEmpty() ? error
                                          : error + QLatin1Char('\n') +
                                                QCoreApplication::translate(
                                                    "CSmfCommands", "書き出したファイル: %1")
                                                    .arg(written.join(QCoreApplication::translate(
                                                        "CSmfCommands", "、"))));
            return;
        }
        written << QFileInfo(path).fileName();
    }
    ShowMessage(QCoreApplication::translate("CSmfCommands", "%1 に8つのメモリを書き出しました。")
                    .arg(QDir::toNativeSeparators(folder)),
                MessageIcon::Information, written.join(QLatin1Char('\n')));
}

void CSmfCommands::OnImportSmf() {
    if (m_pView->Perf().IsRecording()) return;  // the command is disabled then
    const QString path = AskFile(Ask::Open, QString());
    if (path.isEmpty()) return;
    QByteArray bytes;
    QString error;
    std::optional<SmfContent> content;
    if (ReadSmfFileBytes(path, &bytes, &error)) content = ReadStandardMidiFile(bytes, &error);
    if (!content) {
        ShowMessage(QCoreApplication::translate("CSmfCommands", "SMFを読み込めませんでした。"),
                    MessageIcon::Exclamation,
                    QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), error));
        return;
    }
    const std::vector<int> channels = SmfChannelsWithNotes(*content);
    if (channels.empty()) {
        ShowMessage(
            QCoreApplication::translate("CSmfCommands", "SMFを読み込めませんでした。"),
            MessageIcon::Exclamation,
            QCoreApplication::translate("CSmfCommands", "このファイルには音符がありません。"));
        return;
    }
    int channel = -1;
    if (channels.size() > 1) {
        // The channel the import takes by itself, offered first.
        channel = AskChannel(channels, SmfDefaultChannel(*content));
        if (channel < 0) return;
    }
    std::optional<SmfImport> imported;
    imported = m_pView->Perf().FillSelectedMemory(
        [&](CPhrase& memory) { return ImportSmfIntoMemory(*content, channel, memory, &error); });
    if (!imported) {
        ShowMessage(QCoreApplication::translate("CSmfCommands", "SMFを読み込めませんでした。"),
                    MessageIcon::Exclamation, error);
        return;
    }
    // Like a recording: the document has changed.
    m_pView->Perf().NotifyMemoriesModified();
    m_pView->DrawView();
    QStringList notes;
    if (imported->m_nClipped > 0)
        notes << QCoreApplication::translate(
                     "CSmfCommands",
                     "メモリに入りきらないため、最初の %1 個の音符イベントだけを読み込みました(%2 "
                     "個は読み込んでいません)。")
                     .arg(imported->m_nEvents)
                     .arg(imported->m_nClipped);
    if (content->m_bDamaged)
        notes << QCoreApplication::translate(
            "CSmfCommands", "ファイルの一部が壊れていたため、読めたところまでを読み込みました。");
    if (!notes.isEmpty())
        ShowMessage(QCoreApplication::translate("CSmfCommands", "メモリ%1 に読み込みました。")
                        .arg(m_pView->Perf().SelectedMemory() + 1),
                    MessageIcon::Information, notes.join(QLatin1Char('\n')));
}
