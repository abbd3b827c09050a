// The program in English: the frame's menus, toolbar and prompts, the view's
// status texts and every window a command opens, checked against a table of
// English texts, and no visible text left in Japanese (data aside: the
// program's name カンヴォクサ). This program runs with an English desktop
// (tests/common/TestMain.cpp built with KANVOXER_TEST_LANG="en").
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>

#include "app/MemoriesDocument.h"
#include "app/CommandIds.h"
#include "app/CommandWindows.h"
#include "app/FrameFixture.h"
#include "app/UrlRecorder.h"
#include "app/ui/CommandTable.h"
#include "app/ui/DialogCommands.h"
#include "common/MessageRecorder.h"
#include "memory/CWarmUpPlan.h"
#include "performance/MemoryCommands.h"
#include "midi/NoteEvent.h"
#include "pitch/CPushAudioCapture.h"
#include "app/ui/PitchMeterCommand.h"
#include "tuning/DataFiles.h"
#include "tuning/ScalaTemperament.h"

namespace test_english {

namespace {

// Hiragana, katakana, kanji, Japanese punctuation (「」、。…) and the
// full-width forms; not the full-width space, which is the status bar's idle text.
const QRegularExpression kJapanese(
    QStringLiteral("[\\x{3001}-\\x{30ff}\\x{3400}-\\x{9fff}\\x{ff01}-\\x{ff9f}]"));

// `where`: "text" for each visible text that is still Japanese.
void CheckEnglish(const QString& where, const QString& text, QStringList* japanese) {
    // The text is copied so the program's name can be stripped before matching, while the report
    // still quotes the original; "About カンヴォクサ..." passes, whereas a label holding 「 (U+300C,
    // inside the first range) would be reported.
    QString shown = text;
    shown.remove(QStringLiteral("カンヴォクサ"));  // the program's name stays as it is
    // Failures are appended rather than asserted, so one run lists every Japanese text at once; an
    // empty text never matches and always passes.
    if (shown.contains(kJapanese)) *japanese << QStringLiteral("%1: \"%2\"").arg(where, text);
}

// Walks an action list depth-first: separators carry no text and are skipped, and every other
// action has its text, tooltip and status tip checked.
void CheckActions(const QString& where, const QList<QAction*>& actions, QStringList* japanese) {
    for (QAction* a : actions) {
        if (a->isSeparator()) continue;
        for (const QString& t : {a->text(), a->toolTip(), a->statusTip()})
            CheckEnglish(where, t, japanese);
        // A submenu is reached through its action rather than as a visible child widget, so it is
        // walked here with the parent's text added to the location, e.g. "… /&File".
        if (a->menu())
            CheckActions(where + QLatin1Char('/') + a->text(), a->menu()->actions(), japanese);
    }
}

// A null model is passed over. Column headers are checked once, then each row's vertical header
// and, for each cell, its display and tooltip texts.
void CheckItems(const QString& where, const QAbstractItemModel* model, QStringList* japanese) {
    if (!model) return;
    for (int c = 0; c < model->columnCount(); ++c)
        CheckEnglish(where, model->headerData(c, Qt::Horizontal).toString(), japanese);
    // rowCount, columnCount and index use the default root parent, so only top-level rows are
    // read.
    for (int r = 0; r < model->rowCount(); ++r) {
        CheckEnglish(where, model->headerData(r, Qt::Vertical).toString(), japanese);
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex i = model->index(r, c);
            for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)})
                CheckEnglish(where, model->data(i, role).toString(), japanese);
        }
    }
}

// Every text a user can see in `window` and its visible children.
void CheckWindow(QWidget* window, QStringList* japanese) {
    // The title is read once because it starts every location string built below.
    const QString title = window->windowTitle();
    CheckEnglish(QStringLiteral("window title"), title, japanese);
    // findChildren searches all descendants, not only direct children; the window itself goes
    // first so its own tips are checked too.
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        // isVisibleTo asks whether the widget would show along with the window, so texts on hidden
        // pages or hidden buttons are not required to be English.
        if (w != window && !w->isVisibleTo(window)) continue;
        const QString where =
            QStringLiteral("%1 / %2 %3")
                .arg(title, QString::fromLatin1(w->metaObject()->className()), w->objectName());
        CheckEnglish(where, w->toolTip(), japanese);
        CheckEnglish(where, w->statusTip(), japanese);
        CheckEnglish(where, w->whatsThis(), japanese);
        if (auto* label = qobject_cast<QLabel*>(w)) CheckEnglish(where, label->text(), japanese);
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            CheckEnglish(where, button->text(), japanese);
        if (auto* box = qobject_cast<QGroupBox*>(w)) CheckEnglish(where, box->title(), japanese);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            CheckEnglish(where, edit->text(), japanese);
            CheckEnglish(where, edit->placeholderText(), japanese);
        }
        // QSpinBox and QDoubleSpinBox each need a branch because prefix, suffix and
        // specialValueText belong to the subclasses, not to QAbstractSpinBox; prefix and suffix
        // are joined into one check.
        if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            CheckEnglish(where, spin->prefix() + spin->suffix(), japanese);
            CheckEnglish(where, spin->specialValueText(), japanese);
        }
        if (auto* spin = qobject_cast<QDoubleSpinBox*>(w)) {
            CheckEnglish(where, spin->prefix() + spin->suffix(), japanese);
            CheckEnglish(where, spin->specialValueText(), japanese);
        }
        // Combo items are read through itemText whether or not the popup list is showing.
        if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i)
                CheckEnglish(where, combo->itemText(i), japanese);
        // A view whose direct parent is a combo box is left out; that combo's items are covered by
        // the itemText loop above.
        if (auto* view = qobject_cast<QAbstractItemView*>(w);
            view && !qobject_cast<QComboBox*>(w->parent()))
            CheckItems(where, view->model(), japanese);
        // Only the status bar's current temporary message is read; labels placed in the bar are
        // checked as ordinary children.
        if (auto* bar = qobject_cast<QStatusBar*>(w))
            CheckEnglish(where, bar->currentMessage(), japanese);
        // Menu bar and toolbar texts live on actions, which findChildren does not return as
        // widgets, so they go through CheckActions.
        if (auto* menuBar = qobject_cast<QMenuBar*>(w))
            CheckActions(where, menuBar->actions(), japanese);
        if (auto* toolBar = qobject_cast<QToolBar*>(w))
            CheckActions(where, toolBar->actions(), japanese);
    }
}

// Members are built in declaration order, so both recorders exist before the frame and are
// destroyed after it; messages must stay empty through the window walk.
struct EnglishFrame : ::testing::Test {
    void SetUp() override {
        // Connecting the dialog commands lets each command open its window, which the window walk
        // below relies on.
        ConnectDialogCommands(*f.frame, *f.view);
        PitchMeterOptions meter;
        // The pitch meter's input factory ignores the settings and always makes a
        // CPushAudioCapture.
        meter.input = [](const PitchMeterSettings&) {
            return std::make_unique<CPushAudioCapture>();
        };
        ConnectPitchMeter(*f.frame, *f.view, meter);
        // Every file request returns an empty path, so commands that ask for a file get none.
        f.frame->SetFileDialog([](bool, const QString&) { return QString(); });
        f.frame->show();
        // Only the first field of the temperament sample options becomes false; fromMemory is read
        // back and kept.
        f.view->Perf().SetTemperamentSampleOptions({false, f.view->Perf().TemperamentSampleOptions().fromMemory});
    }
    UrlRecorder desktop;  // the help documents go nowhere
    MessageRecorder messages;
    FrameUnderTest f;
};

TEST_F(EnglishFrame, MenusToolbarAndPromptsAreEnglish) {
    // A new frame has no file, so its shown title pairs "Untitled" with the program's name.
    EXPECT_EQ(ShownTitle(f.frame.get()), QStringLiteral("Untitled - カンヴォクサ"));
    QStringList menus;
    for (QAction* a : f.frame->menuBar()->actions()) menus << a->text();
    // Exactly three top-level menus, in this order; each '&' marks the accelerator checked at the
    // end of the test.
    EXPECT_EQ(menus, (QStringList{"&File", "&Settings", "&Help"}));

    // A null menu text marks a command with no menu entry, here Record and the memory buttons, so
    // only its tooltip and prompt are compared.
    struct Row {
        int id;
        const char* menu;
        const char* tooltip;
        const char* prompt;
    };
    using namespace CommandId;
    // Memory(2) is zero-based while its texts count from one: "Select memory 3".
    const Row rows[] = {
        {FileOpen, "&Open...", "Open", "Open an existing file"},
        {FileSave, "&Save", "Save", "Save the current memories"},
        {FileSaveAs, "Save &As...", "Save As", "Save the current file under a new name"},
        {AppExit, "E&xit", "Exit", "Quit the application, offering to save the file"},
        {MidiDevice, "&MIDI Devices...", "MIDI Devices", "Choose the MIDI devices"},
        {Instrument, "&Instrument...", "Instrument", "Choose the instrument"},
        {Temperament, "&Temperament...", "Temperament", "Choose the temperament"},
        {BaseFrequency, "&Base Frequency...", "Base Frequency", "Set the base frequency"},
        {PitchMeter, "&Pitch Meter", "Pitch Meter",
         "Measure and show the pitch of the singing voice"},
        {WarmUp, "&Warm-up...", "Warm-up",
         "Repeat the selected memory by itself, moving its starting note"},
        {AppAbout, "&About カンヴォクサ...", "About",
         "Show the program information, version and copyright"},
        {Record, nullptr, "Record into the selected memory",
         "Record a new phrase into the selected memory"},
        {Memory(2), nullptr, "Select memory 3", "Select memory 3"},
    };
    for (const Row& row : rows) {
        // An id with no text gives null; ASSERT ends the test there rather than dereferencing it.
        const CommandText* text = FindCommandText(row.id);
        ASSERT_NE(text, nullptr) << row.id;
        if (row.menu) {
            EXPECT_EQ(text->menuText, QString::fromUtf8(row.menu)) << row.id;
        }
        EXPECT_EQ(text->tooltip, QString::fromUtf8(row.tooltip)) << row.id;
        EXPECT_EQ(text->prompt, QString::fromUtf8(row.prompt)) << row.id;
    }

    // Accelerators are unique within each menu.
    for (QAction* m : f.frame->menuBar()->actions()) {
        // The set is fresh for each top-level menu, so the same key in two menus is allowed;
        // submenu entries are not visited.
        QSet<QChar> keys;
        // Each menu-bar action is taken to carry a menu.
        for (QAction* a : m->menu()->actions()) {
            const qsizetype amp = a->text().indexOf(QLatin1Char('&'));
            // Separators, texts without '&' and a trailing '&' with nothing after it are passed
            // over.
            if (a->isSeparator() || amp < 0 || amp + 1 >= a->text().size()) continue;
            // Keys are lowercased, so "&Save" and "Save &As" give 's' and 'a' and do not clash,
            // while "&Save" and "&save" would.
            const QChar key = a->text().at(amp + 1).toLower();
            EXPECT_FALSE(keys.contains(key))
                << m->text().toStdString() << ": " << a->text().toStdString();
            keys.insert(key);
        }
    }
}

TEST_F(EnglishFrame, TheViewsStatusTextsAreEnglish) {
    // A fresh performance shows these default temperament and instrument names.
    EXPECT_EQ(f.view->Perf().m_strTemperament, QStringLiteral("Equal temperament"));
    EXPECT_EQ(f.view->Perf().m_strInstrument, QStringLiteral("Built-in synthesizer"));
    // In Idle mode the memory index and name are not shown: memory 2 named "scale" still reads
    // "Playing".
    EXPECT_EQ(MemoryStatusText(Mode::Idle, 2, QStringLiteral("scale")), QStringLiteral("Playing"));
    QStringList japanese;
    // Each mode, with memory 0 and no name, must give a text free of Japanese.
    for (Mode mode : {Mode::Idle, Mode::Play, Mode::Record})
        CheckEnglish(QStringLiteral("memory status"), MemoryStatusText(mode, 0, QString()),
                     &japanese);
    CheckEnglish(QStringLiteral("warm-up status"), WarmUpStatusText(0, 1, 5, 60), &japanese);
    CheckEnglish(QStringLiteral("MIDI Out"), f.view->Perf().m_strMidiOut, &japanese);
    EXPECT_TRUE(japanese.isEmpty()) << japanese.join(QLatin1Char('\n')).toStdString();
}

// English messages read as English: single spaces, English commas in a
// list, and the meter's words for an input set to "Not used".
TEST_F(EnglishFrame, MessagesReadAsEnglish) {
    // A scale with keys the mapping leaves out and notes beyond the
    // scale-tuning message's range: two warnings with lists.
    const QByteArray scl =
        "! wide.scl\nwide\n12\n!\n200.0\n300.0\n300.0\n400.0\n500.0\n600.0\n700.0\n800.0\n"
        "900.0\n1000.0\n1100.0\n2/1\n";
    // The mapping's twelve entries are 0, x, 2, x, 4 … 11: entries 1 and 3 are unmapped, which
    // with middle note 60 as C are C♯ and D♯.
    const QByteArray kbm =
        "! gaps.kbm\n12\n0\n127\n60\n69\n440.0\n12\n0\nx\n2\nx\n4\n5\n6\n7\n8\n9\n10\n11\n";
    ScalaError error;
    // error is filled only on failure; the ASSERT below prints it.
    const auto t =
        ImportScala(scl, QStringLiteral("wide.scl"), &kbm, QStringLiteral("gaps.kbm"), &error);
    ASSERT_TRUE(t) << error.Message().toStdString();
    // Index 0 holds the unmapped-keys warning and index 1 the out-of-range one, as the rows below
    // name them.
    ASSERT_EQ(t->m_warnings.size(), 2) << t->m_warnings.join(QLatin1Char('\n')).toStdString();

    struct Row {
        const char* name;
        QString shown;
        QString expected;  // empty: only no Japanese punctuation and no double space
    };
    // Memory 0 is shown as "(1)". With no name the status has a single space before the mode word,
    // where the Japanese text in MemoryCommandsTest keeps two.
    const Row rows[] = {
        {"playingWithoutName", MemoryStatusText(Mode::Play, 0, QString()), "Memory (1) Playback"},
        {"recordingWithoutName", MemoryStatusText(Mode::Record, 0, QString()), "Memory (1) Recording"},
        {"playingWithName", MemoryStatusText(Mode::Play, 0, QStringLiteral("scale")),
         "Memory (1) scale Playback"},
        {"unmappedKeys", t->m_warnings[0], {}},
        {"outOfRange", t->m_warnings[1], {}},
        {"inputNotUsed",
         QCoreApplication::translate("CRtAudioCapture", "入力を使わない設定になっています。"),
         QStringLiteral("No input: the audio system is set to “Not used”.")},
    };
    // The inputNotUsed row is looked up from its Japanese source under the CRtAudioCapture
    // context; without an English entry it stays Japanese and fails the last check.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An empty expected text skips the exact comparison; the two checks after it apply to
        // every row.
        if (!row.expected.isEmpty()) {
            EXPECT_EQ(row.shown.toStdString(), row.expected.toStdString());
        }
        EXPECT_FALSE(row.shown.contains(QStringLiteral("  "))) << row.shown.toStdString();
        EXPECT_FALSE(row.shown.contains(kJapanese)) << row.shown.toStdString();
    }
    // The unmapped keys are listed with an English comma and space.
    EXPECT_TRUE(t->m_warnings[0].contains(QStringLiteral("C♯, D♯")))
        << t->m_warnings[0].toStdString();
}

// What a screen reader hears of the keyboard, in English, for a held chord.
TEST_F(EnglishFrame, TheKeyboardSpeaksEnglish) {
    // The view's accessible interface gives the name and value a screen reader reads.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(f.view);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Keyboard"));
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("No notes sounding"));
    // Status byte 0x90 is note-on on the first channel at velocity 100; notes 60, 64 and 67 are
    // named C4, E4 and G4 in the value text.
    for (int note : {60, 64, 67})
        f.view->Perf().DispatchNoteEvent(NoteEvent::Make(0x90, uint8_t(note), 100), 0);
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("C4, E4, G4 sounding"));
    QStringList japanese;
    CheckEnglish(QStringLiteral("keyboard description"), iface->text(QAccessible::Description),
                 &japanese);
    EXPECT_TRUE(japanese.isEmpty()) << japanese.join(QLatin1Char('\n')).toStdString();
    // Matching note-offs (0x80) release the chord before the fixture is torn down.
    for (int note : {60, 64, 67})
        f.view->Perf().DispatchNoteEvent(NoteEvent::Make(0x80, uint8_t(note), 0), 0);
}

TEST_F(EnglishFrame, NoJapaneseLeftInTheFrameOrAnyWindowACommandOpens) {
    // The temperament names are data: an English one here, so that every
    // text of the dialog's list is the program's own or this one.
    const QString user = UserTuningFilePath();
    // mkpath makes any missing folders for the user tuning file; the inner scope closes the file
    // so its line is on disk before the walk.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(user).path()));
    {
        QFile file(user);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "Quarter-comma meantone 10.3 -13.7 3.4 20.5 -3.4 13.7 -10.3 6.8 -17.1 0 17.1 -6.8\n");
    }
    // walked gathers window titles in the order Walk hands them over; japanese gathers failures
    // across the frame and all windows.
    QStringList japanese, walked;
    CheckWindow(f.frame.get(), &japanese);
    QStringList counts;
    // Each window Walk opens is checked the same way as the frame.
    CommandWindows::Walk(*f.frame, [&](QWidget* w) {
        walked << w->windowTitle();
        CheckWindow(w, &japanese);
        // A count's unit follows its number (the defaults: 1 semitone, no count-in).
        if (auto* step = w->findChild<QSpinBox*>(QStringLiteral("step")))
            counts << step->text() << w->findChild<QSpinBox*>(QStringLiteral("countIn"))->text();
    });
    // The tuning file is removed once the walk is done, before the expectations run.
    QFile::remove(user);

    // Qt's file dialogs too: their texts come from Qt's translation.
    EXPECT_EQ(walked,
              (QStringList{"Import SMF into Memory", "Export Memory as SMF",
                           "Folder for the SMF files", "MIDI Devices", "Instrument", "Temperament",
                           "Base Frequency", "Pitch Meter", "Warm-up", "About カンヴォクサ"}));
    // Only a window holding a spin box named "step" adds to counts, and it is expected to hold
    // "countIn" too; two entries mean exactly one such window was opened.
    EXPECT_EQ(counts, (QStringList{"1 semitone", "0 beats"}));
    EXPECT_TRUE(japanese.isEmpty()) << japanese.join(QLatin1Char('\n')).toStdString();
    // No message was recorded while the windows were opened.
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

}  // namespace test_english
