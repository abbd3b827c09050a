// The instrument table and the instrument dialog driven through command 1020
// on a created view with the loopback MIDI devices.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStringEncoder>

#include "common/DialogViewFixture.h"
#include "common/ModalDriver.h"
#include "common/WidgetInput.h"
#include "midi/NoteEvent.h"
#include "sound/InstrumentNames.h"
#include "sound/ui/CInstrumentSelect.h"

namespace test_instrument_dialog {

namespace {

// Each name must begin with its 1-based row number and a colon, fit a 99-byte Shift_JIS field, and
// indexes just outside the table, 128 and -1, must give an empty string.
TEST(InstrumentNames, RowsNumberedFromOneAndShortEnough) {
    for (int k = 0; k < kInstrumentCount; ++k) {
        const QString name = InstrumentName(k);
        EXPECT_TRUE(name.startsWith(QString::number(k + 1) + ':')) << k;
        // A Shift_JIS field of 99 bytes holds every name.
        QStringEncoder sjis("windows-31j");
        // A new encoder is built on each pass, so hasError on the next line covers only this name.
        const QByteArray bytes = sjis.encode(name);
        EXPECT_FALSE(sjis.hasError()) << k;
        EXPECT_LE(bytes.size(), 99) << k;
    }
    EXPECT_EQ(InstrumentName(0), QStringLiteral("1:グランドピアノ"));
    EXPECT_EQ(InstrumentName(40), QStringLiteral("41:バイオリン"));
    EXPECT_EQ(InstrumentName(87), QStringLiteral("88:シンセリード8(bass + lead)"));
    EXPECT_EQ(InstrumentName(127), QStringLiteral("128:ピストルの発砲音"));
    EXPECT_TRUE(InstrumentName(128).isEmpty());
    EXPECT_TRUE(InstrumentName(-1).isEmpty());
}

// Uses DialogViewTest's created view and its loopback devices, with its helpers for finishing
// playbacks and checking what was sent.
class InstrumentDialogTest : public DialogViewTest {};

// Program 40 with m_bSynth at 0 should open the dialog on row 40 with the box unchecked. Sent
// messages are cleared first, so the check after RunCommand sees only what the dialog sent.
TEST_F(InstrumentDialogTest, ControlsAndOpeningRow) {
    view->Perf().m_nProgram = 40;
    view->Perf().m_bSynth = 0;
    devices.ClearSent();
    // Registered before RunCommand: the checks run on the dialog that command opens.
    DriveNextDialog<CInstrumentSelect>([&](CInstrumentSelect& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("楽器の選択"));
        EXPECT_EQ(d.OriginalBox()->text(), QStringLiteral("オリジナル音源"));
        EXPECT_FALSE(d.OriginalBox()->isChecked());
        QStringList labels;
        for (QLabel* l : d.findChildren<QLabel*>()) labels << l->text();
        EXPECT_TRUE(labels.contains(QStringLiteral("MIDI 音色一覧")));
        EXPECT_TRUE(d.OkButton()->isDefault());
        // The only push button is OK.
        EXPECT_EQ(d.findChildren<QPushButton*>().size(), 1);  // no Cancel
        ASSERT_EQ(d.List()->count(), kInstrumentCount);
        for (int k = 0; k < kInstrumentCount; ++k)
            EXPECT_EQ(d.List()->item(k)->text(), InstrumentName(k));
        EXPECT_EQ(d.List()->currentRow(), 40);
        EXPECT_TRUE(d.List()->isEnabled());
    });
    CInstrumentSelect::RunCommand(*view);
    // Opening is not a change of the user's: nothing sent, nothing played.
    EXPECT_TRUE(devices.SentMessages().empty());
    EXPECT_EQ(view->Perf().RunningPlaybacks(), 0u);
}

// m_bSynth is left at the fixture's value here, and with it the list opens disabled.
TEST_F(InstrumentDialogTest, ListDisabledWithTheBuiltInSource) {
    bool enabled = true;
    DriveNextDialog<CInstrumentSelect>([&](CInstrumentSelect& d) {
        enabled = d.List()->isEnabled();
    });
    CInstrumentSelect::RunCommand(*view);
    EXPECT_FALSE(enabled);
}

// Every highlight sends its program change at once and plays the one-second
// sample from C4, which on MIDI Out repeats the program change first.
TEST_F(InstrumentDialogTest, HighlightSendsProgramChangeAndSample) {
    // `word` is the program change as a short word, with status 0xC0 in the low byte and the
    // program in the next. For example, row 40 (0x28) gives 0x28C0.
    struct Case {
        const char* name;
        int row;
        uint32_t word;
    };
    const std::vector<Case> cases{{"first row", 0, 0x00C0}, {"violin", 40, 0x28C0},
                                  {"last row", 127, 0x7FC0}};
    view->Perf().m_bSynth = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The program differs from the row to be highlighted (1 for row 0, otherwise 0), so
        // setCurrentRow really changes the row and sends.
        view->Perf().m_nProgram = c.row == 0 ? 1 : 0;  // so that the row really changes
        devices.ClearSent();
        std::vector<uint32_t> atOnce;
        DriveNextDialog<CInstrumentSelect>([&](CInstrumentSelect& d) {
            d.List()->setCurrentRow(c.row);
            // Taken inside the callback while the dialog is still open, which shows the program
            // change goes out at once rather than on closing.
            atOnce = devices.SentShortWords();
        });
        CInstrumentSelect::RunCommand(*view);
        FinishPlaybacks();
        ASSERT_FALSE(atOnce.empty());
        EXPECT_EQ(atOnce.front(), c.word);
        // The program change at the highlight, the same change again before the sample, then
        // note-on C4 (60) at 127 and its note-off. The note-off is there because FinishPlaybacks
        // ran to the sample's end.
        const std::vector<uint32_t> expected{c.word, c.word, NoteEvent::Make(0x90, 60, 127),
                                             NoteEvent::Make(0x80, 60, 0)};
        EXPECT_EQ(devices.SentShortWords(), expected);
        // Rejected: the view keeps its program and name.
        EXPECT_EQ(view->Perf().m_nProgram, uint32_t(c.row == 0 ? 1 : 0));
        EXPECT_EQ(view->Perf().m_strInstrument, QStringLiteral("オリジナル音源"));
    }
}

TEST_F(InstrumentDialogTest, OkAndDoubleClickStoreProgramAndName) {
    enum class How { Ok, DoubleClick };
    struct Case {
        const char* name;
        How how;
        int row;
        bool builtIn;
        QString shown;
    };
    // In the last case the box is clicked after row 127 is highlighted. The program is still
    // stored as 127, but the shown name becomes the built-in source's and m_bSynth becomes 1.
    const std::vector<Case> cases{
        {"OK on MIDI Out", How::Ok, 40, false, QStringLiteral("41:バイオリン")},
        {"double-click", How::DoubleClick, 0, false, QStringLiteral("1:グランドピアノ")},
        {"OK with the built-in source", How::Ok, 127, true, QStringLiteral("オリジナル音源")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->Perf().m_bSynth = 0;
        view->Perf().m_nProgram = 5;
        view->Perf().m_strInstrument = QStringLiteral("6:エレクトリック・ピアノ2");
        DriveNextDialog<CInstrumentSelect>([&](CInstrumentSelect& d) {
            d.List()->setCurrentRow(c.row);
            // Clicks near the box's left edge, halfway down, where its indicator is.
            if (c.builtIn) WidgetInput::MouseClick(d.OriginalBox(), QPoint(6, d.OriginalBox()->height() / 2));
            if (c.how == How::Ok) {
                WidgetInput::MouseClick(d.OkButton());
            } else {
                QListWidget* list = d.List();
                // A double-click goes to the list's viewport, which takes the mouse events of a Qt
                // item view, at the centre of the row's rectangle.
                const QPoint at = list->visualItemRect(list->item(c.row)).center();
                WidgetInput::MouseDoubleClick(list->viewport(), at);
            }
        });
        CInstrumentSelect::RunCommand(*view);
        FinishPlaybacks();
        EXPECT_EQ(view->Perf().m_nProgram, uint32_t(c.row));
        EXPECT_EQ(view->Perf().m_strInstrument, c.shown);
        EXPECT_EQ(view->Perf().m_bSynth.load(), c.builtIn ? 1 : 0);
    }
}

// The check box switches the source at once, and cancelling keeps it.
TEST_F(InstrumentDialogTest, CheckBoxSwitchesTheSourceAtOnce) {
    // Starts on the built-in source. The click turns m_bSynth to 0 while the dialog is still open,
    // and Escape on the list closes it.
    view->Perf().m_bSynth = 1;
    int duringDialog = -1;
    bool listEnabled = false;
    DriveNextDialog<CInstrumentSelect>([&](CInstrumentSelect& d) {
        WidgetInput::MouseClick(d.OriginalBox(), QPoint(6, d.OriginalBox()->height() / 2));
        duringDialog = view->Perf().m_bSynth.load();
        listEnabled = d.List()->isEnabled();
        WidgetInput::KeyClick(d.List(), Qt::Key_Escape);
    });
    CInstrumentSelect::RunCommand(*view);
    FinishPlaybacks();
    EXPECT_EQ(duringDialog, 0);
    EXPECT_TRUE(listEnabled);
    // Escape does not undo the switch the click made.
    EXPECT_EQ(view->Perf().m_bSynth.load(), 0);
    EXPECT_EQ(view->Perf().m_strInstrument, QStringLiteral("オリジナル音源"));
    // The sample of the click, on the new source: program change, then C4.
    EXPECT_TRUE(WasSent(0x00C0));
    EXPECT_TRUE(WasSent(NoteEvent::Make(0x90, 60, 127)));
}

}  // namespace

}  // namespace test_instrument_dialog
