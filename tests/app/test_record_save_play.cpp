// A singer's round: record an exercise with the computer keys, save it, start
// a new document, open the file again and play the exercise back from
// another key, heard on MIDI Out through the loopback device.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>

#include "app/CommandIds.h"
#include "app/FrameFixture.h"
#include "app/KeySimulation.h"
#include "common/PerformanceFixture.h"
#include "midi/NoteEvent.h"

namespace test_record_save_play {

namespace {

using namespace CommandId;
using namespace KeySimulation;

TEST(RecordSavePlay, AnExerciseSurvivesTheFileAndPlaysFromAnotherKey) {
    ClearProfile();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FrameUnderTest f;
    ASSERT_TRUE(f.ShowActive());
    QString nextFile = dir.filePath(QStringLiteral("exercise.kvx"));
    f.frame->SetFileDialog([&](bool, const QString&) { return nextFile; });
    f.view->Perf().m_bSynth = 0;  // heard on MIDI Out

    // Memory 3 (key 3), record (Ctrl+R), Z C B (C3 E3 G3) on the keys, Ctrl+R.
    Click(f.view, Qt::Key_3);
    EXPECT_EQ(f.view->Perf().CurrentMode(), Mode::Play);
    Press(f.view, Qt::Key_R, Qt::ControlModifier);
    Release(f.view, Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(f.view->Perf().CurrentMode(), Mode::Record);
    const struct {
        int key;
        quint32 scanCode;
    } keys[] = {{Qt::Key_Z, 52}, {Qt::Key_C, 54}, {Qt::Key_B, 56}};
    // Pressed and released at once: the recording keeps the order of its
    // events whatever their times, and so does their playback.
    for (const auto& k : keys) {
        Press(f.view, k.key, Qt::NoModifier, k.scanCode);
        Release(f.view, k.key, Qt::NoModifier, k.scanCode);
    }
    Press(f.view, Qt::Key_R, Qt::ControlModifier);
    Release(f.view, Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(f.view->Perf().CurrentMode(), Mode::Play);
    ASSERT_EQ(f.view->Perf().m_ppMemories[2]->m_nCount, 6);
    EXPECT_TRUE(f.doc.IsModified());

    // Save as, then Ctrl+N and wipe the memory, then open the file again.
    ASSERT_TRUE(f.frame->RunCommand(FileSaveAs));
    EXPECT_FALSE(f.doc.IsModified());
    ASSERT_TRUE(f.frame->RunCommand(FileNew));
    f.view->Perf().m_ppMemories[2]->m_nCount = 0;
    ASSERT_TRUE(f.frame->RunCommand(FileOpen));
    ASSERT_EQ(f.view->Perf().m_ppMemories[2]->m_nCount, 6);
    EXPECT_EQ(ShownTitle(f.frame.get()), QStringLiteral("exercise.kvx - カンヴォクサ"));

    // Play mode with memory 3 selected: the key D (D#3, note 51) starts it.
    f.devices.ClearSent();
    Press(f.view, Qt::Key_D, Qt::NoModifier, 40);
    Release(f.view, Qt::Key_D, Qt::NoModifier, 40);
    EXPECT_EQ(f.view->Perf().m_nTuningShift, 3);
    ASSERT_TRUE(PumpUntil([&] { return f.view->Perf().RunningPlaybacks() == 0; }, 10000));
    std::vector<uint32_t> notes;
    for (uint32_t w : f.devices.SentShortWords())
        if (NoteEvent::IsNote(w)) notes.push_back(w & 0xFFFF);
    const std::vector<uint32_t> expected = {0x3390, 0x3380, 0x3790, 0x3780, 0x3A90, 0x3A80};
    EXPECT_EQ(notes, expected);  // D#3 G3 A#3: the exercise a minor third higher
}

}  // namespace

}  // namespace test_record_save_play
