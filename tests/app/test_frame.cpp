// The main frame: menus, toolbar, status bar, accelerators and the command
// states.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>

#include "app/CommandIds.h"
#include "app/FrameFixture.h"
#include "app/KeySimulation.h"

namespace test_frame {

namespace {

using namespace CommandId;

// The visible entries, a separator as "|".
QStringList ActionTexts(const QList<QAction*>& actions) {
    // Collects the texts of the visible actions only, so hidden entries drop out of every expected
    // list below and a separator counts as "|".
    QStringList texts;
    for (QAction* a : actions) {
        if (!a->isVisible()) continue;
        texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
    }
    return texts;
}

// Clears the profile first so the recent-file list is empty; otherwise the File menu could show
// recent entries and its placeholder would not be grey.
TEST(Frame, MenuBarAndMenus) {
    ClearProfile();
    FrameUnderTest f;
    const QList<QAction*> menus = f.frame->menuBar()->actions();
    ASSERT_EQ(ActionTexts(menus), QStringList({"ファイル(&F)", "設定(&S)", "ヘルプ(&H)"}));
    // The File menu has two separators: one before the SMF commands and one around the recent-file
    // entry. A change in order or visibility fails the whole list at once.
    EXPECT_EQ(
        ActionTexts(menus[0]->menu()->actions()),
        QStringList({"ファイルを開く", "保存", "名前を付けて保存", "|", "SMFをメモリに読み込む...",
                     "SMFで書き出す...", "すべてのメモリをSMFで書き出す...", "|",
                     "最近使ったファイル", "|", "終了(&X)"}));
    EXPECT_EQ(ActionTexts(menus[1]->menu()->actions()),
              QStringList({"MIDI デバイスの選択", "楽器の選択", "音律の選択", "基準音の設定", "|",
                           "音程メーター", "ウォームアップ"}));
    EXPECT_EQ(
        ActionTexts(menus[2]->menu()->actions()),
        QStringList({"プログラムの説明", "音律定義ファイルの参照", "|", "バージョン情報(&A)..."}));
    // The recent-file placeholder is grey while the list is empty.
    EXPECT_FALSE(f.frame->Action(FileMru1)->isEnabled());
}

// One row per command: the accelerator text as QKeySequence::toString writes it, the status-bar
// prompt and the tooltip. An empty prompt or shortcut is still compared, so "" means the action
// must have none.
struct CommandRow {
    int id;
    const char* shortcut;  // QKeySequence text, "" for none
    const char* prompt;
    const char* tooltip;
};

// The ids 32779 and 32781 to 32787 are the eight memory commands; their accelerators are the bare
// digits 1 to 8. The edit, print and pane commands have accelerators but no prompt or tooltip.
const CommandRow kCommands[] = {
    {FileOpen, "Ctrl+O", "既存のファイルを開く", "ファイルを開く"},
    {FileSave, "Ctrl+S", "作業中の情報を保存", "保存"},
    {FileSaveAs, "", "作業中のファイルを新しい名前で保存", "名前をつけて保存"},
    {FileMru1, "", "指定のファイルを開く", ""},
    {AppExit, "", "アプリケーションを終了し、ファイルの保存を指示", "終了"},
    {FileImportSmf, "", "スタンダード MIDI ファイルの音符を、選択しているメモリに読み込みます",
     "SMFをメモリに読み込む"},
    {FileExportSmf, "", "選択しているメモリをスタンダード MIDI ファイルに書き出します",
     "SMFで書き出す"},
    {FileExportAllSmf, "",
     "8つのメモリを、メモリごとに1つのスタンダード MIDI ファイルに書き出します",
     "すべてのメモリをSMFで書き出す"},
    {MidiDevice, "", "MIDI デバイスを選択します", "MIDI デバイスの選択"},
    {Instrument, "Ctrl+I", "楽器を選択します", "楽器の選択"},
    {Temperament, "Ctrl+T", "音律を選択します", "音律の選択"},
    {BaseFrequency, "Ctrl+B", "基準音を設定します", "基準音の設定"},
    {PitchMeter, "Ctrl+M", "歌う声の音程を測って表示します", "音程メーター"},
    {WarmUp, "Ctrl+W", "選択しているメモリを、開始音を動かしながら自動でくり返し再生します",
     "ウォームアップ"},
    {HelpReadMe, "", "ReadMe.txt を参照します。", "ReadMe.txt の参照"},
    {HelpTuningFile, "", "音律定義ファイル(tuning.txt) を参照します。", "音律定義ファイルの参照"},
    {AppAbout, "", "プログラムの情報、バージョン、著作権を表示します", "バージョン情報"},
    {32779, "1", "メモリ1を選択します", "メモリ1を選択"},
    {32781, "2", "メモリ2を選択します", "メモリ2を選択"},
    {32782, "3", "メモリ3を選択します", "メモリ3を選択"},
    {32783, "4", "メモリ4を選択します", "メモリ4を選択"},
    {32784, "5", "メモリ5を選択します", "メモリ5を選択"},
    {32785, "6", "メモリ6を選択します", "メモリ6を選択"},
    {32786, "7", "メモリ7を選択します", "メモリ7を選択"},
    {32787, "8", "メモリ8を選択します", "メモリ8を選択"},
    {Record, "Ctrl+R", "現在選択しているメモリに新しいフレーズを録音します",
     "選択しているメモリに録音"},
    {FileNew, "Ctrl+N", "新規にファイルを作成", "新規ファイル"},
    {Connect, "", "演奏を開始します", "演奏の開始"},
    {Disconnect, "", "演奏を停止します", "演奏の停止"},
    {EditCopy, "Ctrl+C", "", ""},
    {EditCut, "Ctrl+X", "", ""},
    {EditPaste, "Ctrl+V", "", ""},
    {EditUndo, "Ctrl+Z", "", ""},
    {FilePrint, "Ctrl+P", "", ""},
    {NextPane, "F6", "", ""},
    {PrevPane, "Shift+F6", "", ""},
};

// Each id must resolve to an action, so a row whose command is not registered fails with its id in
// the trace instead of crashing on a null action.
TEST(Frame, EveryCommandHasItsAcceleratorPromptAndTooltip) {
    FrameUnderTest f;
    for (const CommandRow& row : kCommands) {
        SCOPED_TRACE(row.id);
        QAction* a = f.frame->Action(row.id);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->shortcut().toString(), QString::fromUtf8(row.shortcut));
        EXPECT_EQ(a->statusTip(), QString::fromUtf8(row.prompt));
        // An empty tooltip text skips only the tooltip check. The shortcut and the prompt are
        // checked for every row.
        if (*row.tooltip) {
            EXPECT_EQ(a->toolTip(), QString::fromUtf8(row.tooltip));
        }
    }
    // The second keys of the standard edit commands.
    EXPECT_EQ(f.frame->Action(EditCopy)->shortcuts().value(1).toString(), "Ctrl+Ins");
    // Each standard edit command has a second key; value(1) gives an empty sequence, and so a
    // failing comparison, when only one key is set.
    EXPECT_EQ(f.frame->Action(EditCut)->shortcuts().value(1).toString(), "Shift+Del");
    EXPECT_EQ(f.frame->Action(EditPaste)->shortcuts().value(1).toString(), "Shift+Ins");
    EXPECT_EQ(f.frame->Action(EditUndo)->shortcuts().value(1).toString(), "Alt+Backspace");
}

// Records each toolbar action by its numeric id and each separator as "|". Every button must carry
// an icon that yields a 16-by-16 pixmap.
TEST(Frame, ToolbarButtonsInOrder) {
    FrameUnderTest f;
    QStringList order;
    for (QAction* a : f.frame->ToolBar()->actions()) {
        if (a->isSeparator()) {
            order << "|";
            continue;
        }
        // The object name is "command" followed by the id. mid(7) drops those seven characters, so
        // "command57601" becomes "57601".
        order << a->objectName().mid(7);  // "command57601" -> "57601"
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
        EXPECT_FALSE(a->icon().pixmap(16, 16).isNull());
    }
    // The eight memory commands sit together between two separators, in the same order as their
    // ids in kCommands.
    EXPECT_EQ(order, QStringList({"57601", "57603", "|",     "32779", "32781", "32782", "32783",
                                  "32784", "32785", "32786", "32787", "|",     "32788", "|",
                                  "1020",  "|",     "32808", "32823", "|",     "32833", "32850"}));
    EXPECT_EQ(f.frame->ToolBar()->iconSize(), QSize(16, 16));
    EXPECT_FALSE(f.frame->ToolBar()->isMovable());
    EXPECT_FALSE(f.frame->ToolBar()->isFloatable());
}

// When no prompt is shown, the status bar holds U+3000, the ideographic full-width space, rather
// than an empty message. An empty status tip brings that space back instead of clearing the bar.
TEST(Frame, StatusBarShowsPromptsAndOtherwiseAFullWidthSpace) {
    FrameUnderTest f;
    EXPECT_EQ(f.frame->statusBar()->currentMessage(), QString(QChar(0x3000)));
    QStatusTipEvent tip(QStringLiteral("既存のファイルを開く"));
    QApplication::sendEvent(f.frame.get(), &tip);
    EXPECT_EQ(f.frame->statusBar()->currentMessage(), QStringLiteral("既存のファイルを開く"));
    QStatusTipEvent none{QString()};
    QApplication::sendEvent(f.frame.get(), &none);
    EXPECT_EQ(f.frame->statusBar()->currentMessage(), QString(QChar(0x3000)));
}

// The frame is shown and the event loop run once, so that window flags and sizes are checked after
// Qt has applied them.
TEST(Frame, FixedSizeWithoutMaximiseAndTheCaption) {
    FrameUnderTest f;
    f.frame->show();
    QCoreApplication::processEvents();
    // A fixed size means the minimum equals the maximum. The maximise hint is off and the minimise
    // hint stays on.
    EXPECT_EQ(f.frame->minimumSize(), f.frame->maximumSize());
    EXPECT_FALSE(f.frame->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(f.frame->windowFlags() & Qt::WindowMinimizeButtonHint);
    // The view must keep at least 453 by 230 inside a frame of at most 500 by 360. This bounds the
    // menu bar, toolbar and status bar together to about 47 pixels wide and 130 high.
    EXPECT_GE(f.view->width(), 453);
    EXPECT_GE(f.view->height(), 230);
    // Close to the 480 x 340 of the original window.
    EXPECT_LE(f.frame->width(), 500);
    EXPECT_LE(f.frame->height(), 360);
    // An unnamed document shows as 無題 in the caption, ahead of the program's name.
    EXPECT_EQ(ShownTitle(f.frame.get()), QStringLiteral("無題 - カンヴォクサ"));
}

// --- command states by mode -------------------------------------------------

struct StateRow {
    const char* name;
    int mode;    // 0 Idle, 1 Play, 2 Record
    int memory;  // selected memory index
};
void PrintTo(const StateRow& row, std::ostream* os) { *os << row.name; }

// Memory indices are zero-based: index 2 is the third memory, hence the names PlayMemory3 and
// RecordMemory3.
const StateRow kStates[] = {{"Idle", 0, 0}, {"PlayMemory3", 1, 2}, {"RecordMemory3", 2, 2}};

class CommandStates : public ::testing::TestWithParam<StateRow> {};

// Reaches each mode through the commands a user would run: choosing a memory starts Play, and
// Record is then taken from Play.
TEST_P(CommandStates, MemoryAndRecordFollowTheMode) {
    const StateRow& row = GetParam();
    FrameUnderTest f;
    if (row.mode >= 1) f.frame->RunCommand(Memory(row.memory));
    if (row.mode == 2) f.frame->RunCommand(Record);
    // The int comparison relies on the mode enum counting Idle, Play and Record as 0, 1 and 2.
    ASSERT_EQ(int(f.view->Perf().CurrentMode()), row.mode);
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        QAction* a = f.frame->Action(Memory(n));
        // The memories are greyed only in Record, and exactly one is checked once a mode other
        // than Idle is entered. For PlayMemory3, all eight are enabled and only index 2 is
        // checked.
        EXPECT_EQ(a->isEnabled(), row.mode != 2);
        EXPECT_EQ(a->isChecked(), row.mode != 0 && n == row.memory);
    }
    // Record needs a memory in play, so it is disabled in Idle. It is checked only while
    // recording.
    EXPECT_EQ(f.frame->Action(Record)->isEnabled(), row.mode != 0);
    EXPECT_EQ(f.frame->Action(Record)->isChecked(), row.mode == 2);
    // The file commands are there in every mode.
    EXPECT_TRUE(f.frame->Action(FileOpen)->isEnabled());
    EXPECT_TRUE(f.frame->Action(FileNew)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Frame, CommandStates, ::testing::ValuesIn(kStates),
                         [](const auto& info) { return std::string(info.param.name); });

// RunCommand refuses a disabled action and returns false. Neither the mode nor the selected memory
// may change when it does.
TEST(Frame, DisabledCommandsDoNotRunEvenWhenAsked) {
    FrameUnderTest f;
    EXPECT_FALSE(f.frame->RunCommand(Record));  // Idle
    EXPECT_EQ(f.view->Perf().CurrentMode(), Mode::Idle);
    f.frame->RunCommand(Memory(1));
    f.frame->RunCommand(Record);
    ASSERT_EQ(f.view->Perf().CurrentMode(), Mode::Record);
    EXPECT_FALSE(f.frame->RunCommand(Memory(4)));  // Record
    EXPECT_EQ(f.view->Perf().SelectedMemory(), 1);
    EXPECT_EQ(f.view->Perf().CurrentMode(), Mode::Record);
}

// These commands stay disabled until a handler is set. Setting one enables the action, and
// triggering it calls the handler exactly once.
TEST(Frame, DialogCommandsWaitForTheirHandlers) {
    FrameUnderTest f;
    for (int id : {MidiDevice, Instrument, Temperament, BaseFrequency, WarmUp, HelpReadMe,
                   HelpTuningFile, AppAbout, PitchMeter}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(f.frame->Action(id)->isEnabled());
        int runs = 0;
        f.frame->SetCommandHandler(id, [&runs] { ++runs; });
        EXPECT_TRUE(f.frame->Action(id)->isEnabled());
        f.frame->Action(id)->trigger();
        EXPECT_EQ(runs, 1);
    }
}

// --- accelerators ------------------------------------------------------------

TEST(Frame, DigitKeysSelectMemoriesAndDisabledAcceleratorsDoNothing) {
    // The view needs an active window and keyboard focus for the simulated keys to reach the
    // accelerators.
    FrameUnderTest f;
    ASSERT_TRUE(f.ShowActive());
    using KeySimulation::Click;
    // Ctrl+R is Record's accelerator, so in Idle it neither records nor reaches the view as a key.
    Click(f.view, Qt::Key_R, Qt::ControlModifier);  // record: disabled in Idle
    EXPECT_EQ(f.view->Perf().CurrentMode(), Mode::Idle);
    Click(f.view, Qt::Key_3);
    EXPECT_EQ(f.view->Perf().CurrentMode(), Mode::Play);
    EXPECT_EQ(f.view->Perf().SelectedMemory(), 2);
    EXPECT_TRUE(f.frame->Action(Memory(2))->isChecked());
    Click(f.view, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(f.view->Perf().CurrentMode(), Mode::Record);
    Click(f.view, Qt::Key_6);  // memories: disabled in Record
    EXPECT_EQ(f.view->Perf().CurrentMode(), Mode::Record);
    EXPECT_EQ(f.view->Perf().SelectedMemory(), 2);
    Click(f.view, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(f.view->Perf().CurrentMode(), Mode::Play);
    // Pressing the digit of the memory already playing stops it, which returns to Idle rather than
    // restarting play.
    Click(f.view, Qt::Key_3);  // the selected memory again: back to Idle
    EXPECT_EQ(f.view->Perf().CurrentMode(), Mode::Idle);
    // Keypad digits are no accelerators.
    Click(f.view, Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(f.view->Perf().CurrentMode(), Mode::Idle);
    // Shifted digits neither.
    Click(f.view, Qt::Key_5, Qt::ShiftModifier);
    EXPECT_EQ(f.view->Perf().CurrentMode(), Mode::Idle);
}

TEST(Frame, StandardEditPrintAndPaneKeysChangeNothing) {
    FrameUnderTest f;
    ASSERT_TRUE(f.ShowActive());
    f.view->Perf().m_bSynth = 0;  // every dispatched word shows on the loopback output
    // Clearing the sent words here leaves only those caused by the keys below.
    f.devices.ClearSent();
    const QString title = ShownTitle(f.frame.get());
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
    } keys[] = {{Qt::Key_C, Qt::ControlModifier}, {Qt::Key_V, Qt::ControlModifier},
                {Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier},
                {Qt::Key_P, Qt::ControlModifier}, {Qt::Key_F6, Qt::NoModifier},
                {Qt::Key_F6, Qt::ShiftModifier},  {Qt::Key_Insert, Qt::ControlModifier}};
    // Only presses are sent. Each key either goes to a command with no effect or is swallowed, so
    // no note starts, the caption stays, the mode stays Idle and the document is not modified.
    for (const auto& k : keys) KeySimulation::Press(f.view, k.key, k.mods);
    EXPECT_TRUE(f.devices.SentShortWords().empty());  // no note sounded
    EXPECT_EQ(f.view->Perf().CurrentMode(), Mode::Idle);
    EXPECT_EQ(ShownTitle(f.frame.get()), title);
    EXPECT_FALSE(f.doc.IsModified());
}

TEST(Frame, KeyUpAfterACtrlAcceleratorStillReleasesItsNote) {
    FrameUnderTest f;
    ASSERT_TRUE(f.ShowActive());
    f.view->Perf().m_bSynth = 0;
    f.devices.ClearSent();
    // N is A3 (57) and Ctrl+N a new document: the press is the command's.
    EXPECT_TRUE(KeySimulation::Press(f.view, Qt::Key_N, Qt::ControlModifier, 57));
    EXPECT_TRUE(f.devices.SentShortWords().empty());
    KeySimulation::Release(f.view, Qt::Key_N, Qt::ControlModifier, 57);
    // The release after an accelerator still sends a word for the key, so a note held from before
    // the Ctrl press does not hang.
    EXPECT_EQ(f.devices.SentShortWords(), std::vector<uint32_t>({0x00643980}));
    // Ctrl+B while its command is unavailable: the press is swallowed all
    // the same, and the release goes through.
    f.devices.ClearSent();
    // Ctrl+B's command has no handler here, so it is disabled, yet the press is still kept from
    // the view.
    EXPECT_FALSE(KeySimulation::Press(f.view, Qt::Key_B, Qt::ControlModifier, 56));
    EXPECT_TRUE(f.devices.SentShortWords().empty());
    KeySimulation::Release(f.view, Qt::Key_B, Qt::ControlModifier, 56);
    EXPECT_EQ(f.devices.SentShortWords(), std::vector<uint32_t>({0x00643780}));
    // So is Ctrl+M (the pitch meter, unserved here): M is B3 (59).
    f.devices.ClearSent();
    EXPECT_FALSE(KeySimulation::Press(f.view, Qt::Key_M, Qt::ControlModifier, 58));
    EXPECT_TRUE(f.devices.SentShortWords().empty());
    KeySimulation::Release(f.view, Qt::Key_M, Qt::ControlModifier, 58);
    EXPECT_EQ(f.devices.SentShortWords(), std::vector<uint32_t>({0x00643B80}));
    // A Ctrl+letter that is no accelerator plays as the letter does: J is A#3.
    f.devices.ClearSent();
    KeySimulation::Click(f.view, Qt::Key_J, Qt::ControlModifier, 44);
    // Ctrl+J is no accelerator, so Click's press and release each send a word, as the plain key
    // would.
    EXPECT_EQ(f.devices.SentShortWords(), std::vector<uint32_t>({0x00643A90, 0x00643A80}));
}

// A note started by a press must be ended when focus moves to another widget, because the key's
// release would then go to that widget and not to the view.
TEST(Frame, HeldNotesAreReleasedWhenTheViewLosesTheKeyboard) {
    FrameUnderTest f;
    ASSERT_TRUE(f.ShowActive());
    f.view->Perf().m_bSynth = 0;
    f.devices.ClearSent();
    KeySimulation::Press(f.view, Qt::Key_Z, Qt::NoModifier, 52);
    QWidget other(f.frame.get());
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    other.setFocus();
    QCoreApplication::processEvents();
    // The first word is from the press and the second from the release, which is sent when the
    // view loses focus.
    EXPECT_EQ(f.devices.SentShortWords(), std::vector<uint32_t>({0x00643090, 0x00643080}));
}

}  // namespace

}  // namespace test_frame
