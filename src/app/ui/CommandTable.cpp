#include "app/ui/CommandTable.h"

#include <QCoreApplication>

#include "app/CommandIds.h"

namespace {

using namespace CommandId;
using K = QKeySequence;

// A tooltip whose Japanese is the menu item's own is told apart ("tooltip"),
// since the translation of the menu item carries an accelerator and an ellipsis.
std::vector<CommandText> BuildTexts() {
    std::vector<CommandText> t = {
        {FileOpen,
         QCoreApplication::translate("CommandTable", "ファイルを開く"),
         {K(Qt::CTRL | Qt::Key_O)},
         QCoreApplication::translate("CommandTable", "既存のファイルを開く"),
         QCoreApplication::translate("CommandTable", "ファイルを開く", "tooltip"),
         QStringLiteral(":/icons/open.svg")},
        {FileSave,
         QCoreApplication::translate("CommandTable", "保存"),
         {K(Qt::CTRL | Qt::Key_S)},
         QCoreApplication::translate("CommandTable", "作業中の情報を保存"),
         QCoreApplication::translate("CommandTable", "保存", "tooltip"),
         QStringLiteral(":/icons/save.svg")},
        {FileSaveAs,
         QCoreApplication::translate("CommandTable", "名前を付けて保存"),
         {},
         QCoreApplication::translate("CommandTable", "作業中のファイルを新しい名前で保存"),
         QCoreApplication::translate("CommandTable", "名前をつけて保存"),
         {}},
        {FileMru1,
         QCoreApplication::translate("CommandTable", "最近使ったファイル"),
         {},
         QCoreApplication::translate("CommandTable", "指定のファイルを開く"),
         {},
         {}},
        {FileImportSmf,
         QCoreApplication::translate("CommandTable", "SMFをメモリに読み込む..."),
         {},
         QCoreApplication::translate(
             "CommandTable",
             "スタンダード MIDI ファイルの音符を、選択しているメモリに読み込みます"),
         QCoreApplication::translate("CommandTable", "SMFをメモリに読み込む"),
         {}},
        {FileExportSmf,
         QCoreApplication::translate("CommandTable", "SMFで書き出す..."),
         {},
         QCoreApplication::translate(
             "CommandTable", "選択しているメモリをスタンダード MIDI ファイルに書き出します"),
         QCoreApplication::translate("CommandTable", "SMFで書き出す"),
         {}},
        {FileExportAllSmf,
         QCoreApplication::translate("CommandTable", "すべてのメモリをSMFで書き出す..."),
         {},
         QCoreApplication::translate(
             "CommandTable",
             "8つのメモリを、メモリごとに1つのスタンダード MIDI ファイルに書き出します"),
         QCoreApplication::translate("CommandTable", "すべてのメモリをSMFで書き出す"),
         {}},
        {AppExit,
         QCoreApplication::translate("CommandTable", "終了(&X)"),
         {},
         QCoreApplication::translate("CommandTable",
                                     "アプリケーションを終了し、ファイルの保存を指示"),
         QCoreApplication::translate("CommandTable", "終了"),
         {}},
        {MidiDevice,
         QCoreApplication::translate("CommandTable", "MIDI デバイスの選択"),
         {},
         QCoreApplication::translate("CommandTable", "MIDI デバイスを選択します"),
         QCoreApplication::translate("CommandTable", "MIDI デバイスの選択", "tooltip"),
         {}},
        {Instrument,
         QCoreApplication::translate("CommandTable", "楽器の選択"),
         {K(Qt::CTRL | Qt::Key_I)},
         QCoreApplication::translate("CommandTable", "楽器を選択します"),
         QCoreApplication::translate("CommandTable", "楽器の選択", "tooltip"),
         QStringLiteral(":/icons/instrument.svg")},
        {Temperament,
         QCoreApplication::translate("CommandTable", "音律の選択"),
         {K(Qt::CTRL | Qt::Key_T)},
         QCoreApplication::translate("CommandTable", "音律を選択します"),
         QCoreApplication::translate("CommandTable", "音律の選択", "tooltip"),
         QStringLiteral(":/icons/temperament.svg")},
        {BaseFrequency,
         QCoreApplication::translate("CommandTable", "基準音の設定"),
         {K(Qt::CTRL | Qt::Key_B)},
         QCoreApplication::translate("CommandTable", "基準音を設定します"),
         QCoreApplication::translate("CommandTable", "基準音の設定", "tooltip"),
         QStringLiteral(":/icons/basefrequency.svg")},
        {PitchMeter, QCoreApplication::translate("CommandTable", "音程メーター"),
         {K(Qt::CTRL | Qt::Key_M)},
         QCoreApplication::translate("CommandTable", "歌う声の音程を測って表示します"),
         QCoreApplication::translate("CommandTable", "音程メーター", "tooltip"),
         QStringLiteral(":/icons/pitchmeter.svg")},
        {WarmUp,
         QCoreApplication::translate("CommandTable", "ウォームアップ"),
         {K(Qt::CTRL | Qt::Key_W)},
         QCoreApplication::translate(
             "CommandTable", "選択しているメモリを、開始音を動かしながら自動でくり返し再生します"),
         QCoreApplication::translate("CommandTable", "ウォームアップ", "tooltip"),
         QStringLiteral(":/icons/warmup.svg")},
        {HelpReadMe,
         QCoreApplication::translate("CommandTable", "プログラムの説明"),
         {},
         QCoreApplication::translate("CommandTable", "ReadMe.txt を参照します。"),
         QCoreApplication::translate("CommandTable", "ReadMe.txt の参照"),
         {}},
        {HelpTuningFile,
         QCoreApplication::translate("CommandTable", "音律定義ファイルの参照"),
         {},
         QCoreApplication::translate("CommandTable", "音律定義ファイル(tuning.txt) を参照します。"),
         QCoreApplication::translate("CommandTable", "音律定義ファイルの参照", "tooltip"),
         {}},
        {AppAbout,
         QCoreApplication::translate("CommandTable", "バージョン情報(&A)..."),
         {},
         QCoreApplication::translate("CommandTable",
                                     "プログラムの情報、バージョン、著作権を表示します"),
         QCoreApplication::translate("CommandTable", "バージョン情報"),
         {}},
        {Record,
         {},
         {K(Qt::CTRL | Qt::Key_R)},
         QCoreApplication::translate("CommandTable",
                                     "現在選択しているメモリに新しいフレーズを録音します"),
         QCoreApplication::translate("CommandTable", "選択しているメモリに録音"),
         QStringLiteral(":/icons/record.svg")},
        {FileNew,
         {},
         {K(Qt::CTRL | Qt::Key_N)},
         QCoreApplication::translate("CommandTable", "新規にファイルを作成"),
         QCoreApplication::translate("CommandTable", "新規ファイル"),
         {}},
        {Connect,
         {},
         {},
         QCoreApplication::translate("CommandTable", "演奏を開始します"),
         QCoreApplication::translate("CommandTable", "演奏の開始"),
         {}},
        {Disconnect,
         {},
         {},
         QCoreApplication::translate("CommandTable", "演奏を停止します"),
         QCoreApplication::translate("CommandTable", "演奏の停止"),
         {}},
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
        t.push_back({Memory(n),
                     {},
                     {K(Qt::Key(Qt::Key_1 + n))},
                     QCoreApplication::translate("CommandTable", "メモリ%1を選択します").arg(n + 1),
                     QCoreApplication::translate("CommandTable", "メモリ%1を選択").arg(n + 1),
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
