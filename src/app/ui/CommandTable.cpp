#include "app/ui/CommandTable.h"

#include <QCoreApplication>

#include "app/CommandIds.h"

namespace {

using namespace CommandId;
using K = QKeySequence;

QString Tr(const char* text) { return QCoreApplication::translate("CommandTable", text); }

std::vector<CommandText> BuildTexts() {
    std::vector<CommandText> t = {
        {FileOpen, QStringLiteral("ファイルを開く"), {K(Qt::CTRL | Qt::Key_O)},
         QStringLiteral("既存のファイルを開く"), QStringLiteral("ファイルを開く"),
         QStringLiteral(":/icons/open.svg")},
        {FileSave, QStringLiteral("保存"), {K(Qt::CTRL | Qt::Key_S)},
         QStringLiteral("作業中の情報を保存"), QStringLiteral("保存"),
         QStringLiteral(":/icons/save.svg")},
        {FileSaveAs, QStringLiteral("名前を付けて保存"), {},
         QStringLiteral("作業中のファイルを新しい名前で保存"), QStringLiteral("名前をつけて保存"),
         {}},
        {FileMru1, QStringLiteral("最近使ったファイル"), {}, QStringLiteral("指定のファイルを開く"),
         {}, {}},
        {FileImportSmf, Tr("SMFをメモリに読み込む..."), {},
         Tr("スタンダード MIDI ファイルの音符を、選択しているメモリに読み込みます"),
         Tr("SMFをメモリに読み込む"), {}},
        {FileExportSmf, Tr("SMFで書き出す..."), {},
         Tr("選択しているメモリをスタンダード MIDI ファイルに書き出します"), Tr("SMFで書き出す"),
         {}},
        {FileExportAllSmf, Tr("すべてのメモリをSMFで書き出す..."), {},
         Tr("8つのメモリを、メモリごとに1つのスタンダード MIDI ファイルに書き出します"),
         Tr("すべてのメモリをSMFで書き出す"), {}},
        {AppExit, QStringLiteral("終了(&X)"), {},
         QStringLiteral("アプリケーションを終了し、ファイルの保存を指示"), QStringLiteral("終了"),
         {}},
        {MidiDevice, QStringLiteral("MIDI デバイスの選択"), {},
         QStringLiteral("MIDI デバイスを選択します"), QStringLiteral("MIDI デバイスの選択"), {}},
        {Instrument, QStringLiteral("楽器の選択"), {K(Qt::CTRL | Qt::Key_I)},
         QStringLiteral("楽器を選択します"), QStringLiteral("楽器の選択"),
         QStringLiteral(":/icons/instrument.svg")},
        {Temperament, QStringLiteral("音律の選択"), {K(Qt::CTRL | Qt::Key_T)},
         QStringLiteral("音律を選択します"), QStringLiteral("音律の選択"),
         QStringLiteral(":/icons/temperament.svg")},
        {BaseFrequency, QStringLiteral("基準音の設定"), {K(Qt::CTRL | Qt::Key_B)},
         QStringLiteral("基準音を設定します"), QStringLiteral("基準音の設定"),
         QStringLiteral(":/icons/basefrequency.svg")},
        {PitchMeter, QCoreApplication::translate("CommandTable", "音程メーター"),
         {K(Qt::CTRL | Qt::Key_M)},
         QCoreApplication::translate("CommandTable", "歌う声の音程を測って表示します"),
         QCoreApplication::translate("CommandTable", "音程メーター"),
         QStringLiteral(":/icons/pitchmeter.svg")},
        {WarmUp, Tr("ウォームアップ"), {K(Qt::CTRL | Qt::Key_W)},
         Tr("選択しているメモリを、開始音を動かしながら自動でくり返し再生します"),
         Tr("ウォームアップ"), QStringLiteral(":/icons/warmup.svg")},
        {HelpReadMe, QStringLiteral("プログラムの説明"), {},
         QStringLiteral("ReadMe.txt を参照します。"), QStringLiteral("ReadMe.txt の参照"), {}},
        {HelpTuningFile, QStringLiteral("音律定義ファイルの参照"), {},
         QStringLiteral("音律定義ファイル(tuning.txt) を参照します。"),
         QStringLiteral("音律定義ファイルの参照"), {}},
        {AppAbout, QStringLiteral("バージョン情報(&A)..."), {},
         QStringLiteral("プログラムの情報、バージョン、著作権を表示します"),
         QStringLiteral("バージョン情報"), {}},
        {Record, {}, {K(Qt::CTRL | Qt::Key_R)},
         QStringLiteral("現在選択しているメモリに新しいフレーズを録音します"),
         QStringLiteral("選択しているメモリに録音"), QStringLiteral(":/icons/record.svg")},
        {FileNew, {}, {K(Qt::CTRL | Qt::Key_N)}, QStringLiteral("新規にファイルを作成"),
         QStringLiteral("新規ファイル"), {}},
        {Connect, {}, {}, QStringLiteral("演奏を開始します"), QStringLiteral("演奏の開始"), {}},
        {Disconnect, {}, {}, QStringLiteral("演奏を停止します"), QStringLiteral("演奏の停止"), {}},
        // The standard edit, print and pane keys: nothing serves them, so
        // they are swallowed and do nothing.
        {EditCopy, {}, {K(Qt::CTRL | Qt::Key_C), K(Qt::CTRL | Qt::Key_Insert)}, {}, {}, {}},
        {EditCut, {}, {K(Qt::CTRL | Qt::Key_X), K(Qt::SHIFT | Qt::Key_Delete)}, {}, {}, {}},
        {EditPaste, {}, {K(Qt::CTRL | Qt::Key_V), K(Qt::SHIFT | Qt::Key_Insert)}, {}, {}, {}},
        {EditUndo, {}, {K(Qt::CTRL | Qt::Key_Z), K(Qt::ALT | Qt::Key_Backspace)}, {}, {}, {}},
        {FilePrint, {}, {K(Qt::CTRL | Qt::Key_P)}, {}, {}, {}},
        {NextPane, {}, {K(Qt::Key_F6)}, {}, {}, {}},
        {PrevPane, {}, {K(Qt::SHIFT | Qt::Key_F6)}, {}, {}, {}},
    };
    // Memories 1..8: the plain digit keys of the main row.
    for (int n = 0; n < 8; ++n) {
        t.push_back({Memory(n), {}, {K(Qt::Key(Qt::Key_1 + n))},
                     QStringLiteral("メモリ%1を選択します").arg(n + 1),
                     QStringLiteral("メモリ%1を選択").arg(n + 1),
                     QStringLiteral(":/icons/memory%1.svg").arg(n + 1)});
    }
    return t;
}

}  // namespace

const std::vector<CommandText>& CommandTexts() {
    static const std::vector<CommandText> texts = BuildTexts();
    return texts;
}

const CommandText* FindCommandText(int id) {
    for (const CommandText& c : CommandTexts())
        if (c.id == id) return &c;
    return nullptr;
}
