#pragma once
// The File menu's Standard MIDI File commands, so that an exercise can leave
// the program for other players and sequencers, and come in from them:
//
//   "SMFで書き出す..."                the selected memory, as it plays from
//                                     note 60 plus its first pitch class,
//                                     with the program change and the tuning
//                                     messages of the MIDI Out device's
//                                     method in front (memory/SmfMemory.h)
//   "すべてのメモリをSMFで書き出す..."  the eight memories into a chosen
//                                     folder, one file each, never over an
//                                     existing file
//   "SMFをメモリに読み込む..."          the notes of one channel of a file into
//                                     the selected memory, as a recording of
//                                     them would store them; the document is
//                                     then modified. Not while recording.
//
// UI thread only.
#include <QString>
#include <functional>
#include <vector>

class MemoriesDocument;
class KeyboardView;
class QWidget;

class CSmfCommands {
public:
    CSmfCommands(QWidget* parent, MemoriesDocument* doc, KeyboardView* view);

    void OnExportSmf();
    void OnExportAllSmf();
    void OnImportSmf();

    // What the commands ask the user, replaceable in tests. A file to read
    // (Open), a file to write with a proposed name (Save), or a folder
    // (Folder): empty when cancelled.
    enum class Ask { Open, Save, Folder };
    using FileDialog = std::function<QString(Ask ask, const QString& proposed)>;
    void SetFileDialog(FileDialog dialog) { m_fileDialog = std::move(dialog); }
    // Which of `channels` (0..15, more than one) to read, `proposed` first
    // offered; -1 when cancelled.
    using ChannelDialog = std::function<int(const std::vector<int>& channels, int proposed)>;
    void SetChannelDialog(ChannelDialog dialog) { m_channelDialog = std::move(dialog); }

    // The file name proposed for memory `index` (0..7): "練習_メモリ3.mid".
    QString ProposedName(int index) const;

private:
    QString AskFile(Ask ask, const QString& proposed);
    int AskChannel(const std::vector<int>& channels, int proposed);
    QByteArray FileOf(int index) const;

    QWidget* m_pParent;
    MemoriesDocument* m_pDoc;
    KeyboardView* m_pView;
    FileDialog m_fileDialog;
    ChannelDialog m_channelDialog;
};
