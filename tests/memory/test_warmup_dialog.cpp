// The warm-up window in the main frame, offscreen and in simulated time: the
// starting notes it lists, the command's states, and the run driven by Space
// and Esc from the window and the view, with the step on the keyboard and in
// the window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include "app/MemoriesDocument.h"
#include "app/CommandIds.h"
#include "app/KeySimulation.h"
#include "app/ProfileSandbox.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/DialogCommands.h"
#include "common/SimulatedTime.h"
#include "memory/ui/CWarmUpDialog.h"
#include "keyboard/ui/KeyboardView.h"

namespace test_warmup_dialog {

namespace {

using CommandId::WarmUp;

// The frame as the program builds it, its view on a simulated clock.
struct WarmUpFrame : ::testing::Test {
    std::shared_ptr<CSimulatedClock> clock = std::make_shared<CSimulatedClock>(1'000'000);
    CLoopbackMidiDevices devices;
    MemoriesDocument doc;
    Performance perf{&devices};  // outlives the view
    KeyboardView* view = nullptr;
    std::unique_ptr<CMainFrame> frame;

    void SetUp() override {
        view = new KeyboardView(perf);
        view->Perf().SetClock(clock);
        frame = std::make_unique<CMainFrame>(&doc, view);
        view->OnCreate();
        doc.SetMemories(&view->Perf().m_ppMemories);
        doc.OnNewDocument();
        ConnectDialogCommands(*frame, *view);
        frame->UpdateCommandStates();
    }
    void TearDown() override { frame.reset(); }

    CWarmUpDialog* Open() {
        EXPECT_TRUE(frame->RunCommand(WarmUp));
        auto* dialog = frame->findChild<CWarmUpDialog*>();
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    QStringList Rows(CWarmUpDialog* d) {
        QStringList rows;
        for (int i = 0; i < d->StartingNotesList()->count(); ++i)
            rows << d->StartingNotesList()->item(i)->text();
        return rows;
    }
    QColor PixelAt(const QPoint& p) {
        QImage image(view->size(), QImage::Format_RGB32);
        image.setDevicePixelRatio(1);
        view->render(&image);
        return image.pixelColor(p);
    }
};

// As opened, the window lists the default run over memory 1; a range the
// triad leaves at the top lists those steps as skipped. Every change reaches
// the memory and marks the document modified; a low note moved above the
// high one takes the high note along.
TEST_F(WarmUpFrame, ListsTheStartingNotes) {
    CWarmUpDialog* d = Open();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->isModal());
    QStringList expected;
    const char* names[] = {"C3", "C#3", "D3", "D#3", "E3", "F3", "F#3",
                           "G3", "G#3", "A3", "A#3", "B3", "C4"};
    for (int i = 0; i < 13; ++i) expected << QStringLiteral("%1: %2").arg(i + 1).arg(names[i]);
    for (int i = 11; i >= 0; --i) expected << QStringLiteral("%1: %2").arg(25 - i).arg(names[i]);
    EXPECT_EQ(Rows(d), expected);
    EXPECT_FALSE(doc.IsModified());

    d->DirectionBox()->setCurrentIndex(int(WarmUpDirection::Up));
    d->HighNoteBox()->setCurrentIndex(123);  // D#9
    d->LowNoteBox()->setCurrentIndex(118);   // A#8
    EXPECT_EQ(Rows(d), QStringList({"1: A#8", "2: B8", "3: C9", "C#9 音域外のため飛ばします",
                                    "D9 音域外のため飛ばします", "D#9 音域外のため飛ばします"}));
    EXPECT_NE(d->StartingNotesList()->item(3)->foreground().color(),
              d->StartingNotesList()->item(0)->foreground().color());
    const CWarmUpSettings& kept = view->Perf().m_ppMemories[0]->m_warmUp;
    EXPECT_EQ(kept.m_nLowNote, 118);
    EXPECT_EQ(kept.m_nHighNote, 123);
    EXPECT_EQ(kept.m_direction, WarmUpDirection::Up);
    EXPECT_TRUE(doc.IsModified());

    d->LowNoteBox()->setCurrentIndex(125);
    EXPECT_EQ(d->HighNoteBox()->currentIndex(), 125);
    EXPECT_EQ(Rows(d), QStringList({"F9 音域外のため飛ばします"}));
    EXPECT_FALSE(d->StartButton()->isEnabled());
    EXPECT_EQ(d->StatusLabel()->text(), QStringLiteral("音域に収まる開始音がありません"));
    d->TempoBox()->setValue(200);
    EXPECT_EQ(view->Perf().m_ppMemories[0]->m_warmUp.m_nTempoPercent, 200);

    // Another memory selected: its own settings, the defaults.
    EXPECT_TRUE(frame->RunCommand(CommandId::Memory(1)));
    EXPECT_EQ(d->LowNoteBox()->currentIndex(), 48);
    EXPECT_EQ(d->TempoBox()->value(), 100);
    EXPECT_EQ(Rows(d).size(), 25);
}

// The command: available while MIDI Out is open, no recording goes on and
// the selected memory holds events.
TEST_F(WarmUpFrame, CommandStates) {
    QAction* action = frame->Action(WarmUp);
    EXPECT_TRUE(action->isEnabled());
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_TRUE(frame->RunCommand(CommandId::Memory(2)));
    EXPECT_TRUE(action->isEnabled());
    EXPECT_TRUE(frame->RunCommand(CommandId::Record));
    EXPECT_FALSE(action->isEnabled());
    EXPECT_FALSE(frame->RunCommand(WarmUp));
    EXPECT_TRUE(frame->RunCommand(CommandId::Record));  // memory 3 now empty
    EXPECT_EQ(view->Perf().m_ppMemories[2]->m_nCount, 0);
    EXPECT_FALSE(action->isEnabled());
    EXPECT_TRUE(frame->RunCommand(CommandId::Memory(0)));
    EXPECT_TRUE(action->isEnabled());
    EXPECT_TRUE(frame->RunCommand(CommandId::Disconnect));
    EXPECT_FALSE(action->isEnabled());
    EXPECT_TRUE(frame->RunCommand(CommandId::Connect));
    EXPECT_TRUE(action->isEnabled());
    EXPECT_EQ(frame->findChild<CWarmUpDialog*>(), nullptr);
}

// Space in the window starts the run; the list, the window's line, the
// keyboard's mark follow each step; Space in the view stops it, and starts
// again; Esc stops without closing, Esc again closes; closing stops.
TEST_F(WarmUpFrame, SpaceAndEscFromTheWindowAndTheView) {
    frame->show();
    CWarmUpDialog* d = Open();
    ASSERT_TRUE(d);
    view->Perf().m_bSynth = 0;
    const int64_t t0 = clock->NowMicros();
    KeySimulation::Click(d->TempoBox(), Qt::Key_Space);
    ASSERT_TRUE(view->Perf().WarmUp().IsRunning());
    ASSERT_TRUE(PumpUntil(
        [&] { return d->StartingNotesList()->currentRow() == 0 && view->StartMarkNote() == 48; }));
    EXPECT_EQ(d->StatusLabel()->text(), QStringLiteral("1/25: C3 を演奏しています"));
    EXPECT_EQ(d->StartButton()->text(), QStringLiteral("停止"));
    EXPECT_FALSE(d->TempoBox()->isEnabled());
    EXPECT_EQ(view->StartMarkNote(), 48);
    const QColor mark(255, 140, 0);
    EXPECT_EQ(PixelAt(KeyboardView::StartMarkRect(48).center()), mark);

    // Step 2 begins 2.8 s after the start (a beat of cue, 1.8 s, a beat of rest).
    ASSERT_TRUE(SettleAt(*clock, t0 + 2'800'000));
    ASSERT_TRUE(PumpUntil(
        [&] { return d->StartingNotesList()->currentRow() == 1 && view->StartMarkNote() == 49; }));
    EXPECT_EQ(d->StatusLabel()->text(), QStringLiteral("2/25: C#3 を演奏しています"));
    EXPECT_EQ(view->StartMarkNote(), 49);
    EXPECT_EQ(PixelAt(KeyboardView::StartMarkRect(49).center()), mark);
    EXPECT_EQ(PixelAt(KeyboardView::StartMarkRect(48).center()), QColor(Qt::white));

    KeySimulation::Click(view, Qt::Key_Space);
    EXPECT_FALSE(view->Perf().WarmUp().IsRunning());
    EXPECT_EQ(view->StartMarkNote(), -1);
    EXPECT_EQ(PixelAt(KeyboardView::StartMarkRect(49).center()), QColor(Qt::black));
    EXPECT_TRUE(d->TempoBox()->isEnabled());
    EXPECT_EQ(d->StartButton()->text(), QStringLiteral("開始"));
    EXPECT_EQ(view->Perf().RunningPlaybacks(), 0u);

    KeySimulation::Click(view, Qt::Key_Space);
    EXPECT_TRUE(view->Perf().WarmUp().IsRunning());
    KeySimulation::Click(d->StartingNotesList(), Qt::Key_Escape);
    EXPECT_FALSE(view->Perf().WarmUp().IsRunning());
    EXPECT_TRUE(d->isVisible());
    KeySimulation::Click(d->TempoBox(), Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    // With the window closed, Space in the view is nothing.
    KeySimulation::Click(view, Qt::Key_Space);
    EXPECT_FALSE(view->Perf().WarmUp().IsRunning());

    // Ctrl+W opens the same window again; closing it stops the run.
    EXPECT_EQ(Open(), d);
    d->StartStop();
    EXPECT_TRUE(view->Perf().WarmUp().IsRunning());
    d->close();
    EXPECT_FALSE(view->Perf().WarmUp().IsRunning());
    EXPECT_EQ(view->Perf().RunningPlaybacks(), 0u);
}

}  // namespace

}  // namespace test_warmup_dialog
