// The File menu's Standard MIDI File commands on a frame with its view:
// export of the selected memory and of all eight, import into the selected
// memory with its messages and the document marked modified.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/CommandIds.h"
#include "app/FrameFixture.h"
#include "app/ui/CSmfCommands.h"
#include "common/MessageRecorder.h"
#include "memory/SmfFile.h"
#include "memory/SmfMemory.h"
#include "midi/CTuningSender.h"
#include "midi/NoteEvent.h"

namespace test_smf_commands {

namespace {

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct SmfCommandsTest : ::testing::Test {
    void SetUp() override {
        ClearProfile();
        ASSERT_TRUE(dir.isValid());
        f = std::make_unique<FrameUnderTest>();
        f->frame->SmfCommands().SetFileDialog(
            [this](CSmfCommands::Ask ask, const QString& proposed) {
                asked.push_back(ask);
                this->proposed = proposed;
                return answer;
            });
    }
    CSmfCommands& Commands() { return f->frame->SmfCommands(); }

    QTemporaryDir dir;
    std::unique_ptr<FrameUnderTest> f;
    std::vector<CSmfCommands::Ask> asked;
    QString proposed, answer;
};

// Memory 2 as it plays, with the GS equal temperament, the base frequency
// and the program in front, under the proposed name.
TEST_F(SmfCommandsTest, ExportsTheSelectedMemory) {
    f->view->Perf().SelectMemory(1);
    f->view->Perf().m_nProgram = 52;
    answer = dir.filePath(QStringLiteral("exercise"));
    ASSERT_TRUE(f->frame->RunCommand(CommandId::FileExportSmf));
    ASSERT_EQ(asked, std::vector<CSmfCommands::Ask>{CSmfCommands::Ask::Save});
    EXPECT_EQ(proposed, QStringLiteral("無題_メモリ2.mid"));
    const QByteArray file = Bytes(answer + QStringLiteral(".mid"));
    const auto setup =
        CTuningSender::FileSetup(TuningMethod::GsScaleTuning, f->view->Perf().m_tuningSysEx.data(), 22,
                                 f->view->Perf().m_dCents, 440.0, NoteEvent::ProgramChange(52));
    EXPECT_EQ(file, MemoryToStandardMidiFile(*f->view->Perf().m_ppMemories[1], setup));
    // With MTS the file carries the device's messages.
    f->view->Perf().m_tuningSender.SetMethod(TuningMethod::MtsOctaveTuning);
    answer = dir.filePath(QStringLiteral("mts.mid"));
    ASSERT_TRUE(f->frame->RunCommand(CommandId::FileExportSmf));
    const auto content = ReadStandardMidiFile(Bytes(answer), nullptr);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->m_events[1].m_bytes[4], 0x09);  // after the tempo: the octave tuning
}

// All eight into a folder, one file each; a name that is taken gets a number.
TEST_F(SmfCommandsTest, ExportsAllMemoriesWithoutOverwriting) {
    QFile taken(dir.filePath(QStringLiteral("無題_メモリ3.mid")));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("mine");
    taken.close();
    answer = dir.path();
    MessageRecorder messages;
    ASSERT_TRUE(f->frame->RunCommand(CommandId::FileExportAllSmf));
    EXPECT_EQ(asked, std::vector<CSmfCommands::Ask>{CSmfCommands::Ask::Folder});
    EXPECT_EQ(Bytes(taken.fileName()), QByteArray("mine"));
    for (int n = 1; n <= 8; ++n) {
        const QString name = n == 3 ? QStringLiteral("無題_メモリ3 (2).mid")
                                    : QStringLiteral("無題_メモリ%1.mid").arg(n);
        const auto content = ReadStandardMidiFile(Bytes(dir.filePath(name)), nullptr);
        ASSERT_TRUE(content) << name.toStdString();
        CPhrase back(kMemoryCapacity);
        ASSERT_TRUE(ImportSmfIntoMemory(*content, -1, back, nullptr));
        EXPECT_EQ(back.m_nCount, f->view->Perf().m_ppMemories[size_t(n - 1)]->m_nCount);
    }
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.icons[0], MessageIcon::Information);
    EXPECT_TRUE(messages.details[0].contains(QStringLiteral("無題_メモリ3 (2).mid")));
}

// A file of two channels (and drums): the one chosen goes into the selected
// memory; the document is modified like after a recording.
TEST_F(SmfCommandsTest, ImportsTheChosenChannelIntoTheSelectedMemory) {
    CPhrase source(kMemoryCapacity);
    source.Append(NoteEvent::Make(0x90, 0, 90), 0);
    source.Append(NoteEvent::Make(0x90, 3, 90), 250);
    source.Append(NoteEvent::Make(0x80, 0, 0), 600);
    source.Append(NoteEvent::Make(0x80, 3, 0), 600);
    source.m_nFirstPitchClass = 2;
    // Channel 1 as exported, plus channel 4 with another note and the drums.
    std::vector<SmfEvent> events = MemoryToSmfEvents(source, {});
    events.insert(events.begin(), {0.0, {0x93, 40, 100}, 0});
    events.insert(events.begin(), {0.0, {0x99, 36, 100}, 0});
    answer = dir.filePath(QStringLiteral("two.mid"));
    QFile file(answer);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(WriteStandardMidiFile(events));
    file.close();

    std::vector<int> offered;
    int proposedChannel = -2;
    Commands().SetChannelDialog([&](const std::vector<int>& channels, int proposed) {
        offered = channels;
        proposedChannel = proposed;
        return 0;
    });
    f->view->Perf().SelectMemory(4);
    f->doc.SetModifiedFlag(false);
    MessageRecorder messages;
    ASSERT_TRUE(f->frame->RunCommand(CommandId::FileImportSmf));
    EXPECT_EQ(offered, (std::vector<int>{0, 3, 9}));
    EXPECT_EQ(proposedChannel, 0);
    const CPhrase& m = *f->view->Perf().m_ppMemories[4];
    ASSERT_EQ(m.m_nCount, 4);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(m.m_events[i], source.m_events[i]);
        EXPECT_EQ(m.m_times[i], source.m_times[i]);
    }
    EXPECT_EQ(m.m_nFirstPitchClass, 2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f->doc.IsModified());
    EXPECT_TRUE(messages.texts.isEmpty());

    // Cancelling the choice changes nothing.
    Commands().SetChannelDialog([](const std::vector<int>&, int) { return -1; });
    f->view->Perf().SelectMemory(5);
    const uint32_t before = f->view->Perf().m_ppMemories[5]->m_times[1];
    ASSERT_TRUE(f->frame->RunCommand(CommandId::FileImportSmf));
    EXPECT_EQ(f->view->Perf().m_ppMemories[5]->m_times[1], before);
}

TEST_F(SmfCommandsTest, ImportClippedBrokenRefusedAndNotWhileRecording) {
    // 1200 note events: the first 1000 are kept, with a message.
    CPhrase longPhrase(1200);
    for (int i = 0; i < 1200; ++i)
        longPhrase.Append(NoteEvent::Make(i % 2 ? 0x80 : 0x90, 0, 64), uint32_t(i));
    answer = dir.filePath(QStringLiteral("long.mid"));
    QFile file(answer);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(MemoryToStandardMidiFile(longPhrase, {}));
    file.close();
    MessageRecorder messages;
    ASSERT_TRUE(f->frame->RunCommand(CommandId::FileImportSmf));
    EXPECT_EQ(f->view->Perf().m_ppMemories[0]->m_nCount, kMemoryCapacity);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], QStringLiteral("メモリ1 に読み込みました。"));
    EXPECT_EQ(messages.details[0],
              QStringLiteral(
                  "メモリに入りきらないため、最初の 1000 個の音符イベントだけを読み込みました(200 "
                  "個は読み込んでいません)。"));

    // Not a MIDI file: refused, the memory as it was.
    answer = dir.filePath(QStringLiteral("text.mid"));
    QFile text(answer);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("hello");
    text.close();
    ASSERT_TRUE(f->frame->RunCommand(CommandId::FileImportSmf));
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(messages.texts[1], QStringLiteral("SMFを読み込めませんでした。"));
    EXPECT_EQ(messages.details[1], QStringLiteral("text.mid: Standard MIDI File ではありません。"));
    EXPECT_EQ(f->view->Perf().m_ppMemories[0]->m_nCount, kMemoryCapacity);

    // While recording the command is off.
    f->view->Perf().SelectMemory(0);
    f->view->Perf().OnRecord();
    f->frame->UpdateCommandStates();
    EXPECT_FALSE(f->frame->Action(CommandId::FileImportSmf)->isEnabled());
    EXPECT_FALSE(f->frame->RunCommand(CommandId::FileImportSmf));
    EXPECT_TRUE(f->frame->Action(CommandId::FileExportSmf)->isEnabled());
    f->view->Perf().OnRecord();
}

}  // namespace

}  // namespace test_smf_commands
