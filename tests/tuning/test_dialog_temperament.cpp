// The temperament dialog driven through command 32808 on a created view with
// the loopback MIDI devices: the list, the cells, what changes at once and on
// OK, Esc and double-click, and what reaches MIDI Out.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "common/DialogViewFixture.h"
#include "common/ModalDriver.h"
#include "common/WidgetInput.h"
#include "midi/GsScaleTuning.h"
#include "midi/NoteEvent.h"
#include "tuning/CTemperamentTable.h"
#include "tuning/DataFiles.h"
#include "tuning/ScaleTuning.h"
#include "tuning/ui/CTemperamentSelect.h"

namespace test_dialog_temperament {

namespace {

// The dialog lists four rows from this file, the built-in 平均律 first and ソプラノ用 second, so rows 0 to
// 3 are valid highlights here.
const QString kTwoEntries = QStringLiteral(KANVOXER_TEST_DATA "/tuning/two_entries.txt");
// Holds the names used by the prefix cases, and a row 3 whose cents lie beyond what a cell can
// show.
const QString kDialogEntries = QStringLiteral(KANVOXER_TEST_DATA "/tuning/dialog_entries.txt");
// This path does not exist, so the dialog falls back to the built-in entry alone, with all cells
// at 0.
const QString kNoFile = QStringLiteral(KANVOXER_TEST_DATA "/tuning/no_such_file.txt");

// The complete 22-byte message expected for slot 0 of the built-in entry; it is compared with the
// first 22 bytes of the set sent on confirm.
const std::vector<uint8_t> kEqualMessage{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x40,
                                         0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40,
                                         0x40, 0x40, 0x40, 0x40, 0x6F, 0xF7};

// Reads the cells in pitch-class order 0 to 11, so the result lines up index by index with the
// expected lists in the cases.
QStringList CellTexts(CTemperamentSelect& d) {
    QStringList texts;
    for (int pc = 0; pc < 12; ++pc) texts << d.Cell(pc)->text();
    return texts;
}

// Loads the same file the dialog is given, so names, cents and bytes are checked against what the
// table itself reads.
CTemperamentTable Table(const QString& path) {
    CTemperamentTable t;
    t.LoadTemperaments(path);
    return t;
}

// Each test gets a created view and the loopback devices from DialogViewTest; what the view sends
// is read back through devices.
class TemperamentDialogTest : public DialogViewTest {
protected:
    void SetUp() override {
        // The base setup must run first, because it creates the view whose Perf() is changed next.
        DialogViewTest::SetUp();
        // Quiet by default; the sample tests switch it on.
        view->Perf().SetTemperamentSampleOptions({false, view->Perf().TemperamentSampleOptions().fromMemory});
    }
    // The exact cents that the last SysEx carried beside its bytes.
    std::array<double, 12> LastSysExCents() const {
        // Only the last SysEx counts, because each later one overwrites the value kept here.
        std::optional<std::array<double, 12>> cents;
        for (const auto& m : devices.SentMessages())
            if (m.sysEx) cents = m.exactCents;
        EXPECT_TRUE(cents.has_value()) << "the last SysEx carried no exact cents";
        // If no SysEx was seen, zeros are returned after the failed expectation, so the caller's
        // comparison fails instead of throwing.
        return cents.value_or(std::array<double, 12>{});
    }
};

TEST_F(TemperamentDialogTest, ControlsAndTexts) {
    // The handler is registered before RunCommand opens the modal dialog; it runs inside the
    // dialog's loop while the dialog is open.
    DriveNextDialog<CTemperamentSelect>([](CTemperamentSelect& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("音律の選択"));
        EXPECT_EQ(d.SampleBox()->text(), QStringLiteral("サンプル音の再生"));
        EXPECT_EQ(d.FromMemoryBox()->text(), QStringLiteral("選択したメモリ"));
        EXPECT_EQ(d.OkButton()->text(), QStringLiteral("OK"));
        EXPECT_TRUE(d.OkButton()->isDefault());
        EXPECT_NE(d.findChild<QLabel*>(), nullptr);
        bool unitShown = false;
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->text() == QStringLiteral("単位:cent")) unitShown = true;
        EXPECT_TRUE(unitShown);
        // Four rows: the built-in entry followed by the file's three.
        ASSERT_EQ(d.List()->count(), 4);
        EXPECT_EQ(d.List()->item(0)->text(), QStringLiteral("平均律"));
        EXPECT_EQ(d.List()->item(1)->text(), QStringLiteral("ソプラノ用"));
        EXPECT_EQ(d.List()->currentRow(), 0);
        EXPECT_EQ(d.focusWidget(), d.List());
        // The sharps sit on the upper row, above the naturals.
        EXPECT_LT(d.Cell(1)->y(), d.Cell(0)->y());
        EXPECT_EQ(d.Cell(0)->y(), d.Cell(11)->y());
        EXPECT_EQ(d.Cell(1)->y(), d.Cell(10)->y());
    });
    CTemperamentSelect::RunCommand(*view, kTwoEntries);
}

// Cells show the byte the device gets, minus 64: rounded half up, held to
// -64..+63.
struct CellCase {
    // Used in SCOPED_TRACE, so a failure names its case.
    const char* name;
    QString file;
    int row;
    QStringList cells;
};

TEST_F(TemperamentDialogTest, CellsShowRoundedHeldCents) {
    // The "held" row reaches both ends of the range, so its values beyond it show as 63 and -64.
    const std::vector<CellCase> cases{
        {"equal", kTwoEntries, 0, QStringList(12, QStringLiteral("0"))},
        {"soprano", kTwoEntries, 1,
         {"-5", "13", "0", "0", "0", "0", "0", "0", "0", "0", "0", "1"}},
        {"held", kDialogEntries, 3,
         {"63", "-64", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
        {"no file", kNoFile, 0, QStringList(12, QStringLiteral("0"))},
    };
    // Each case opens the dialog afresh with its own file and row.
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList shown;
        DriveNextDialog<CTemperamentSelect>([&](CTemperamentSelect& d) {
            // The cells follow the highlight, so the row is set before the texts are read.
            d.List()->setCurrentRow(c.row);
            shown = CellTexts(d);
        });
        CTemperamentSelect::RunCommand(*view, c.file);
        EXPECT_EQ(shown, c.cells);
    }
}

// Once the user has an own tuning.txt (the first "音律定義ファイルの参照" makes
// it), the dialog reads that one, in UTF-8 as it is written.
TEST_F(TemperamentDialogTest, ReadsTheUsersOwnCopyOnceItExists) {
    // This is where the dialog looks first when RunCommand is given no path.
    const QString user = UserTuningFilePath();
    ASSERT_FALSE(user.isEmpty());
    // The parent folder may not exist yet in the test environment, and QFile does not create
    // folders.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(user).path()));
    {
        QFile f(user);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Only two values are given, so cells 0 and 1 read -14 and 7; the remaining cells are not
        // checked here.
        f.write(QStringLiteral("自分の音律 -14 7\n").toUtf8());
    }
    QStringList names, cells;
    DriveNextDialog<CTemperamentSelect>([&](CTemperamentSelect& d) {
        for (int i = 0; i < d.List()->count(); ++i) names << d.List()->item(i)->text();
        d.List()->setCurrentRow(1);
        // Row 1 is the first line of the user's file, after the built-in row 0.
        cells = CellTexts(d).mid(0, 2);
    });
    // Called without a path, so the file just written is the one that is read.
    CTemperamentSelect::RunCommand(*view);
    // Removed before the checks, so the file does not outlive this test even when a check fails.
    QFile::remove(user);
    EXPECT_EQ(names, QStringList({"平均律", "自分の音律"}));
    EXPECT_EQ(cells, QStringList({"-14", "7"}));
}

TEST_F(TemperamentDialogTest, WithoutFileOnlyTheBuiltInEntry) {
    int count = -1;
    DriveNextDialog<CTemperamentSelect>([&](CTemperamentSelect& d) { count = d.List()->count(); });
    CTemperamentSelect::RunCommand(*view, kNoFile);
    // Only the built-in entry is listed: a missing file adds no rows and raises no failure.
    EXPECT_EQ(count, 1);
}

// The opening highlight: the first entry whose name begins with the current
// one, ignoring case; the built-in entry when none does.
TEST_F(TemperamentDialogTest, OpeningHighlightByPrefix) {
    struct Case {
        const char* name;
        QString current;
        int row;
    };
    const std::vector<Case> cases{
        {"Xa before X", QStringLiteral("X"), 1},
        {"ignoring case", QStringLiteral("x"), 1},
        {"whole name", QStringLiteral("広すぎる"), 3},
        {"gone from the file", QStringLiteral("なくなった音律"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name is what the opening highlight is matched against, by prefix and ignoring case.
        view->Perf().m_strTemperament = c.current;
        // Index 2 and 5-cent cents are set on purpose, so the test can show that opening replaces
        // both with the matched row.
        view->Perf().m_nTemperament = 2;
        view->Perf().SetCents(std::array<double, 12>{5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5});
        int row = -1, index = -1;
        std::array<double, 12> cents{};
        DriveNextDialog<CTemperamentSelect>([&](CTemperamentSelect& d) {
            row = d.List()->currentRow();
            index = view->Perf().m_nTemperament;
            cents = view->Perf().m_dCents;
            // accept() closes the dialog, so each loop pass returns from RunCommand.
            d.accept();
        });
        CTemperamentSelect::RunCommand(*view, kDialogEntries);
        EXPECT_EQ(row, c.row);
        // The first matching row wins. "X" and "x" both land on row 1. A name found nowhere gives
        // row 0 and its cents.
        EXPECT_EQ(index, c.row);  // at once, before any confirmation
        EXPECT_EQ(cents, Table(kDialogEntries).Cents(c.row));
    }
}

TEST_F(TemperamentDialogTest, HighlightChangesIndexAndCentsAtOnce) {
    int index = -1;
    std::array<double, 12> cents{};
    DriveNextDialog<CTemperamentSelect>([&](CTemperamentSelect& d) {
        // The index and cents are read inside the handler, before OK or Esc, to prove that the
        // highlight alone changes them.
        d.List()->setCurrentRow(1);
        index = view->Perf().m_nTemperament;
        cents = view->Perf().m_dCents;
    });
    CTemperamentSelect::RunCommand(*view, kTwoEntries);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(cents, Table(kTwoEntries).Cents(1));
}

// OK, Enter and a double-click all confirm; each installs the entry and
// sends slot 0 of the new set.
TEST_F(TemperamentDialogTest, ConfirmInstallsAndSendsSlotZero) {
    enum class How { OkButton, Enter, DoubleClick };
    struct Case {
        const char* name;
        How how;
        int row;
    };
    const std::vector<Case> cases{{"OK on the built-in entry", How::OkButton, 0},
                                  {"OK", How::OkButton, 1},
                                  {"Enter", How::Enter, 2},
                                  {"double-click", How::DoubleClick, 1}};
    const CTemperamentTable table = Table(kTwoEntries);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, because the previous case's confirm changed the name.
        view->Perf().m_strTemperament = QStringLiteral("平均律");
        // A nonzero shift is set, so the check at the end shows that every way of confirming
        // clears it to 0.
        view->Perf().SetTuningShift(5);
        // Only this case's messages are counted: the set sent for row 0 must be the single SysEx.
        devices.ClearSent();
        DriveNextDialog<CTemperamentSelect>([&](CTemperamentSelect& d) {
            d.List()->setCurrentRow(c.row);
            switch (c.how) {
            case How::OkButton:
                WidgetInput::MouseClick(d.OkButton());
                break;
            case How::Enter:
                WidgetInput::KeyClick(d.List(), Qt::Key_Return);
                break;
            case How::DoubleClick: {
                QListWidget* list = d.List();
                // visualItemRect gives viewport coordinates, so the double-click goes to the
                // viewport, not to the list itself.
                const QPoint at = list->visualItemRect(list->item(c.row)).center();
                WidgetInput::MouseDoubleClick(list->viewport(), at);
                break;
            }
            }
        });
        CTemperamentSelect::RunCommand(*view, kTwoEntries);

        EXPECT_EQ(view->Perf().m_strTemperament, table.DisplayName(c.row));
        EXPECT_EQ(view->Perf().m_nTemperament, c.row);
        // The full set of tuning messages for the row must match what the view now holds. Only its
        // slot 0, the first 22 bytes, goes out.
        const TuningMessageSet set = BuildTuningMessages(table.Bytes(c.row).data());
        EXPECT_TRUE(std::equal(set.begin(), set.end(), view->Perf().m_tuningSysEx.begin()));
        const auto sent = SentSysEx();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], std::vector<uint8_t>(set.begin(), set.begin() + 22));
        if (c.row == 0) {
            EXPECT_EQ(sent[0], kEqualMessage);
        }
        // Beside the bytes, the exact cents they stand for (for a device that
        // tunes finer than a cent).
        EXPECT_EQ(LastSysExCents(), table.Cents(c.row));
        EXPECT_EQ(view->Perf().m_nTuningShift, 0);
    }
}

TEST_F(TemperamentDialogTest, EscSendsNothingAndRestoresTheSound) {
    const auto before = view->Perf().m_tuningSysEx;
    // A shift of 3 before opening; the check at the end expects 0 after Esc.
    view->Perf().SetTuningShift(3);
    devices.ClearSent();
    DriveNextDialog<CTemperamentSelect>([&](CTemperamentSelect& d) {
        d.List()->setCurrentRow(1);
        // Row 1 changes the sound at once, so Esc has something to undo.
        WidgetInput::KeyClick(d.List(), Qt::Key_Escape);
    });
    CTemperamentSelect::RunCommand(*view, kTwoEntries);
    // Lets any queued send go out before the test checks that none was made.
    QCoreApplication::processEvents();
    EXPECT_TRUE(SentSysEx().empty());
    EXPECT_EQ(view->Perf().m_strTemperament, QStringLiteral("平均律"));
    EXPECT_EQ(view->Perf().m_tuningSysEx, before);
    // What sounds matches the name on the status line again.
    EXPECT_EQ(view->Perf().m_nTemperament, 0);
    // All cents at 0 match the built-in 平均律 again, not the row that was highlighted before Esc.
    EXPECT_EQ(view->Perf().m_dCents, (std::array<double, 12>{}));
    EXPECT_EQ(view->Perf().m_nTuningShift, 0);
}

TEST_F(TemperamentDialogTest, CheckBoxStatesStayInTheView) {
    view->Perf().SetTemperamentSampleOptions({true, view->Perf().TemperamentSampleOptions().fromMemory});
    view->Perf().SetTemperamentSampleOptions({view->Perf().TemperamentSampleOptions().play, true});
    bool memoryEnabledAfter = true;
    DriveNextDialog<CTemperamentSelect>([&](CTemperamentSelect& d) {
        // The memory box is cleared first: once the sample box is off, the memory box is disabled,
        // and a click on it would change nothing.
        WidgetInput::MouseClick(d.FromMemoryBox());  // off
        WidgetInput::MouseClick(d.SampleBox());      // off
        memoryEnabledAfter = d.FromMemoryBox()->isEnabled();
    });
    CTemperamentSelect::RunCommand(*view, kTwoEntries);  // rejected
    // Sample play was on when the dialog opened, so its playback is run to the end before the
    // checks.
    FinishPlaybacks();
    EXPECT_FALSE(memoryEnabledAfter);
    // Both states are kept in the view even though the dialog was rejected.
    EXPECT_EQ(int(view->Perf().TemperamentSampleOptions().play), 0);
    EXPECT_EQ(int(view->Perf().TemperamentSampleOptions().fromMemory), 0);

    bool sampleChecked = true, memoryEnabled = true;
    DriveNextDialog<CTemperamentSelect>([&](CTemperamentSelect& d) {
        sampleChecked = d.SampleBox()->isChecked();
        memoryEnabled = d.FromMemoryBox()->isEnabled();
    });
    CTemperamentSelect::RunCommand(*view, kTwoEntries);
    EXPECT_FALSE(sampleChecked);
    EXPECT_FALSE(memoryEnabled);
}

// On MIDI Out the sample sends the highlighted entry's tuning message and the
// sample program, then the scale from C4.
TEST_F(TemperamentDialogTest, SampleOnMidiOut) {
    // Turns the built-in synthesizer off, so the sample goes to MIDI Out, where the loopback
    // device records it.
    view->Perf().m_bSynth = 0;
    view->Perf().SetTemperamentSampleOptions({true, view->Perf().TemperamentSampleOptions().fromMemory});
    view->Perf().SetTemperamentSampleOptions({view->Perf().TemperamentSampleOptions().play, false});
    view->Perf().m_nProgram = 5;
    const CTemperamentTable table = Table(kTwoEntries);
    DriveNextDialog<CTemperamentSelect>([&](CTemperamentSelect& d) {
        d.List()->setCurrentRow(1);
        // The dialog's loop lets the SysEx completions through.
        PumpUntil([this] { return SentSysEx().size() >= 2; });
    });
    CTemperamentSelect::RunCommand(*view, kTwoEntries);
    FinishPlaybacks();

    const auto sent = SentSysEx();
    ASSERT_GE(sent.size(), 2u);  // the opening highlight and the new one
    const TuningMessage equal = BuildTuningMessage(table.Bytes(0).data());
    const TuningMessage soprano = BuildTuningMessage(table.Bytes(1).data());
    // sent[0] comes from the opening highlight on row 0, and sent[1] from the change to row 1.
    // Each is a single message, not the whole set.
    EXPECT_EQ(sent[0], std::vector<uint8_t>(equal.begin(), equal.end()));
    EXPECT_EQ(sent[1], std::vector<uint8_t>(soprano.begin(), soprano.end()));
    // The program change for m_nProgram 5, packed with the status byte 0xC0 in the low byte.
    EXPECT_TRUE(WasSent(0x05C0));
    // Note 60 is C4. The scale runs up to note 72, C5.
    EXPECT_TRUE(WasSent(NoteEvent::Make(0x90, 60, 127)));  // C4
    EXPECT_TRUE(WasSent(NoteEvent::Make(0x90, 72, 127)));  // C5
    // Rejected: the view's own set was never sent.
    EXPECT_EQ(view->Perf().m_strTemperament, QStringLiteral("平均律"));
}

TEST_F(TemperamentDialogTest, NoSampleWhenTheBoxIsCleared) {
    view->Perf().m_bSynth = 0;
    view->Perf().SetTemperamentSampleOptions({false, view->Perf().TemperamentSampleOptions().fromMemory});
    devices.ClearSent();
    DriveNextDialog<CTemperamentSelect>([&](CTemperamentSelect& d) { d.List()->setCurrentRow(1); });
    CTemperamentSelect::RunCommand(*view, kTwoEntries);
    FinishPlaybacks();
    // With the box cleared, nothing at all is sent, not even the tuning message for the highlight.
    EXPECT_TRUE(devices.SentMessages().empty());
}

// A memory recorded from D played from C4 is turned by 10 semitones: the
// sample sends that rotation, so its first note keeps the deviation of C.
TEST_F(TemperamentDialogTest, SampleFromMemoryTurnsTheTemperament) {
    view->Perf().m_bSynth = 0;
    view->Perf().SetTemperamentSampleOptions({true, view->Perf().TemperamentSampleOptions().fromMemory});
    view->Perf().SetTemperamentSampleOptions({view->Perf().TemperamentSampleOptions().play, true});
    // The memory starts on D, pitch class 2. Played from C it moves down 2 semitones, which is the
    // same as 10 up: (2 + 10) mod 12 = 0.
    view->Perf().m_ppMemories[0]->m_nFirstPitchClass = 2;
    const CTemperamentTable table = Table(kTwoEntries);
    DriveNextDialog<CTemperamentSelect>([&](CTemperamentSelect& d) {
        d.List()->setCurrentRow(1);
        PumpUntil([this] { return SentSysEx().size() >= 2; });
    });
    CTemperamentSelect::RunCommand(*view, kTwoEntries);
    FinishPlaybacks();

    const auto sent = SentSysEx();
    ASSERT_GE(sent.size(), 2u);
    const TuningMessageSet set = BuildTuningMessages(table.Bytes(1).data());
    // The set holds twelve rotations of kTuningSlotSize bytes each, so rotation 10 starts at 10 ×
    // kTuningSlotSize. Only its first kTuningMessageLength bytes are sent.
    const auto slot10 = set.begin() + 10 * kTuningSlotSize;
    EXPECT_EQ(sent[1], std::vector<uint8_t>(slot10, slot10 + kTuningMessageLength));
    // The exact cents go turned alike.
    EXPECT_EQ(LastSysExCents(), GsScaleTuning::Rotated(table.Cents(1), 10));
}

}  // namespace

}  // namespace test_dialog_temperament
