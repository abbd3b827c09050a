// The document commands: new, open, save, save as, the recent files, and
// the question before changes are replaced or the window closes.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>

#include "app/CommandIds.h"
#include "app/FrameFixture.h"
#include "app/ui/CSmfCommands.h"
#include "common/MessageRecorder.h"
#include "common/QuestionRecorder.h"
#include "memory/MemoryDocument.h"
#include "memory/PhraseSet.h"
#include "memory/SmfMemory.h"

namespace test_document {

namespace {

using namespace CommandId;

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing the profile before the frame is built matters because a new frame takes its
        // recent list from the profile (see TheRecentListComesFromTheProfile); without it, files
        // saved by an earlier test would show up here.
        ClearProfile();
        ASSERT_TRUE(dir.isValid());
        f = std::make_unique<FrameUnderTest>();
        // The lambda captures this and reads nextFile only when called, so a test can change
        // nextFile between commands and each dialog returns the value set at that moment. An empty
        // nextFile acts as a cancelled dialog.
        f->frame->SetFileDialog([this](bool save, const QString& proposed) {
            lastProposed = proposed;
            lastWasSave = save;
            return nextFile;
        });
    }
    // Every file a test writes, reads or removes is under the temporary folder, so no test touches
    // the user's files.
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Memory 1 is index 0 of m_ppMemories. Its m_nCount is how the tests tell which memories are
    // loaded.
    CPhrase& Memory1() { return *f->view->Perf().m_ppMemories[0]; }

    // dir is declared before f, so members are destroyed in reverse order: the frame is destroyed
    // before its folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<FrameUnderTest> f;
    QString nextFile;
    QString lastProposed;
    bool lastWasSave = false;
};

TEST_F(DocumentTest, SaveAsNamesTheDocumentAndRemembersIt) {
    // The name has no extension; the saved file is checked below as scales.kvx.
    nextFile = Path("scales");                    // the dialog appends the extension
    // Because the document is untitled, FileSave goes to the save dialog, called with save set to
    // true and the proposed untitled name.
    ASSERT_TRUE(f->frame->RunCommand(FileSave));  // untitled: save asks for a name
    EXPECT_TRUE(lastWasSave);
    EXPECT_EQ(lastProposed, QStringLiteral("無題.kvx"));
    const QString saved = Path("scales.kvx");
    EXPECT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(f->doc.GetPathName(), saved);
    EXPECT_EQ(ShownTitle(f->frame.get()), QStringLiteral("scales.kvx - カンヴォクサ"));
    // The saved path goes both into the frame's own list and into the profile.
    EXPECT_EQ(f->frame->RecentFiles(), QStringList({saved}));
    EXPECT_EQ(CProfile().RecentFiles(), QStringList({saved}));
    EXPECT_TRUE(f->frame->Action(FileMru1)->isEnabled());
    EXPECT_EQ(f->frame->Action(FileMru1)->text(), QStringLiteral("&1 ") + saved);
}

TEST_F(DocumentTest, OpenRestoresTheMemoriesAfterTheQuestion) {
    nextFile = Path("a.kvx");
    ASSERT_TRUE(f->frame->RunCommand(FileSaveAs));
    // The count is taken after the save. Memory 1 is then emptied and marked modified so that
    // opening must ask. Answering 1 (don't save) drops the change, and reading a.kvx back restores
    // the saved count.
    const int count = Memory1().m_nCount;
    Memory1().m_nCount = 0;
    f->doc.SetModifiedFlag(true);

    QuestionRecorder questions({1});  // 保存しない
    nextFile = Path("a.kvx");
    ASSERT_TRUE(f->frame->RunCommand(FileOpen));
    EXPECT_FALSE(lastWasSave);
    EXPECT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(Memory1().m_nCount, count);
    EXPECT_FALSE(f->doc.IsModified());
}

// Ctrl+N keeps the memories, so it asks nothing; changes not yet saved stay
// changes of the untitled document.
TEST_F(DocumentTest, CtrlNKeepsTheMemoriesAndTheirChangesWithoutAsking) {
    nextFile = Path("a.kvx");
    ASSERT_TRUE(f->frame->RunCommand(FileSaveAs));
    Memory1().m_nCount = 1;
    f->doc.SetModifiedFlag(true);
    QuestionRecorder questions;
    ASSERT_TRUE(f->frame->RunCommand(FileNew));
    EXPECT_TRUE(questions.asked.empty());
    EXPECT_EQ(ShownTitle(f->frame.get()), QStringLiteral("無題* - カンヴォクサ"));
    // FileNew clears the path but keeps the modified flag, which is why the title still shows the
    // asterisk.
    EXPECT_TRUE(f->doc.GetPathName().isEmpty());
    EXPECT_EQ(Memory1().m_nCount, 1);  // the memories stay

    // Without changes, Ctrl+N leaves an unchanged untitled document.
    f->doc.SetModifiedFlag(false);
    ASSERT_TRUE(f->frame->RunCommand(FileNew));
    EXPECT_EQ(ShownTitle(f->frame.get()), QStringLiteral("無題 - カンヴォクサ"));
}

// After the two saves the recent list is b.kvx then gone.kvx, so FileMru1 + 1 is the removed file.
TEST_F(DocumentTest, AFileThatCannotBeReadChangesNothingAndLeavesTheRecentList) {
    nextFile = Path("gone.kvx");
    ASSERT_TRUE(f->frame->RunCommand(FileSaveAs));
    ASSERT_TRUE(QFile::remove(Path("gone.kvx")));
    nextFile = Path("b.kvx");
    ASSERT_TRUE(f->frame->RunCommand(FileSaveAs));
    ASSERT_EQ(f->frame->RecentFiles().size(), 2);

    MessageRecorder messages;
    const int count = Memory1().m_nCount;
    // Recent entry 2 is the removed file.
    ASSERT_TRUE(f->frame->RunCommand(FileMru1 + 1));
    EXPECT_EQ(messages.texts, QStringList({"読み込みに失敗しました"}));
    EXPECT_EQ(messages.details,
              QStringList({Path("gone.kvx") + QStringLiteral("\nファイルが見つかりません。")}));
    EXPECT_EQ(ShownTitle(f->frame.get()), QStringLiteral("b.kvx - カンヴォクサ"));
    EXPECT_EQ(Memory1().m_nCount, count);
    // A failed read takes the entry off the list. One path is left, so the second recent action is
    // disabled.
    EXPECT_EQ(f->frame->RecentFiles(), QStringList({Path("b.kvx")}));
    EXPECT_FALSE(f->frame->Action(FileMru1 + 1)->isEnabled());
}

TEST_F(DocumentTest, AFailedSaveSaysSoAndKeepsTheDocument) {
    MessageRecorder messages;
    // The folder does not exist under the temporary folder, so the write fails. The detail begins
    // with the path and a newline; the reason after that is not checked.
    nextFile = Path("missing-folder/c.kvx");
    f->doc.SetModifiedFlag(true);
    ASSERT_TRUE(f->frame->RunCommand(FileSaveAs));
    EXPECT_EQ(messages.texts, QStringList({"書き込みに失敗しました"}));
    ASSERT_EQ(messages.details.size(), 1);
    EXPECT_TRUE(messages.details[0].startsWith(Path("missing-folder/c.kvx") + '\n'))
        << messages.details[0].toStdString();
    // The document stays untitled and changed, and a failed save adds no recent entry.
    EXPECT_EQ(ShownTitle(f->frame.get()), QStringLiteral("無題* - カンヴォクサ"));
    EXPECT_TRUE(f->doc.IsModified());
    EXPECT_TRUE(f->frame->RecentFiles().isEmpty());
}

// ---------------------------------------------------------------------------
// Changes are never thrown away unasked.

// The document "a.kvx" with the starting memories, and "b.kvx" beside it
// (memory 1 holds one event), reached last by the recent list's second entry.
class ChangedDocumentTest : public DocumentTest {
protected:
    // The order in SetUp matters. b.kvx is written directly with memory 1 holding one event, a.kvx
    // is saved through Save As with the starting memories, and b then a are opened. That leaves
    // a.kvx first and b.kvx second in the recent list.
    void SetUp() override {
        DocumentTest::SetUp();
        PhraseSet other = CreateStartingPhrases();
        other.memories[0]->m_nCount = 1;
        ASSERT_TRUE(WriteMemoriesToFile(Path("b.kvx"), other.memories));
        nextFile = Path("a.kvx");
        ASSERT_TRUE(f->frame->RunCommand(FileSaveAs));
        ASSERT_TRUE(f->frame->OpenDocumentFile(Path("b.kvx")));
        ASSERT_TRUE(f->frame->OpenDocumentFile(Path("a.kvx")));
        ASSERT_EQ(f->frame->RecentFiles(), QStringList({Path("a.kvx"), Path("b.kvx")}));
        startingCount = Memory1().m_nCount;
        // The starting memories hold 6 events in memory 1, so 6, 1 and 0 tell a.kvx, b.kvx and an
        // emptied memory apart.
        ASSERT_EQ(startingCount, 6);
    }
    // Ctrl+R twice on memory 1 with no key between: a recording of nothing,
    // which empties it.
    void Record() {
        // Memory 1 is selected first so that the recording goes into it.
        ASSERT_TRUE(f->frame->RunCommand(Memory(0)));
        ASSERT_TRUE(f->frame->RunCommand(CommandId::Record));
        ASSERT_TRUE(f->frame->RunCommand(CommandId::Record));
        ASSERT_EQ(Memory1().m_nCount, 0);
    }
    // Memory 1's count as the file at `path` holds it.
    static int CountInFile(const QString& path) {
        PhraseSet read = CreateStartingPhrases();
        // Seeding -1 means a read that never sets the count cannot pass for 0 or 6.
        read.memories[0]->m_nCount = -1;
        EXPECT_TRUE(ReadMemoriesFromFile(path, read.memories));
        return read.memories[0]->m_nCount;
    }

    int startingCount = 0;
};

enum class Way { OpenCommand, RecentFile, CloseBox, ExitCommand };
// These are the answers handed to QuestionRecorder. Save and Cancel match the default and escape
// buttons checked below, in the order of the button list. Unanswered stands for the box closed
// without a button.
enum Answer { Save = 0, DontSave = 1, Cancel = 2, Unanswered = -1 };

struct AskRow {
    const char* name;
    Way way;
    int answer;
};

// Tells gtest to print a row by its name in failure messages.
void PrintTo(const AskRow& row, std::ostream* os) { *os << row.name; }

class AskToSaveTest : public ChangedDocumentTest, public ::testing::WithParamInterface<AskRow> {};

TEST_P(AskToSaveTest, TheRecordingIsSavedDroppedOrKeptAsAnswered) {
    const AskRow& row = GetParam();
    Record();
    EXPECT_EQ(ShownTitle(f->frame.get()), QStringLiteral("a.kvx* - カンヴォクサ"));
    f->frame->show();

    QuestionRecorder questions({row.answer});
    bool done = false;  // the memories were replaced, or the window closed
    switch (row.way) {
        case Way::OpenCommand:
            nextFile = Path("b.kvx");
            ASSERT_TRUE(f->frame->RunCommand(FileOpen));
            // Opening counts as done only if the document now points at b.kvx.
            done = f->doc.GetPathName() == Path("b.kvx");
            break;
        case Way::RecentFile:
            ASSERT_TRUE(f->frame->RunCommand(FileMru1 + 1));
            done = f->doc.GetPathName() == Path("b.kvx");
            break;
        case Way::CloseBox:
            // close() returns true only when the close was accepted.
            done = f->frame->close();
            break;
        case Way::ExitCommand:
            ASSERT_TRUE(f->frame->RunCommand(AppExit));
            // Exit counts as done when the frame is no longer visible.
            done = !f->frame->isVisible();
            break;
    }

    ASSERT_EQ(questions.asked.size(), 1u);
    const QuestionRecorder::Question& q = questions.asked[0];
    EXPECT_EQ(q.text, QStringLiteral("a.kvx への変更を保存しますか?"));
    EXPECT_EQ(q.buttons, QStringList({"保存", "保存しない", "キャンセル"}));
    EXPECT_EQ(q.defaultButton, Save);
    EXPECT_EQ(q.escapeButton, Cancel);

    // Save and DontSave both let the action go ahead; Cancel and Unanswered stop it.
    const bool goOn = row.answer == Save || row.answer == DontSave;
    EXPECT_EQ(done, goOn);
    // Saved only when asked to, and then over the document's own file.
    EXPECT_EQ(CountInFile(Path("a.kvx")), row.answer == Save ? 0 : startingCount);
    EXPECT_EQ(CountInFile(Path("b.kvx")), 1);
    if (goOn) return;
    // キャンセル, or the box closed unanswered: everything as it was.
    EXPECT_EQ(f->doc.GetPathName(), Path("a.kvx"));
    EXPECT_EQ(Memory1().m_nCount, 0);
    EXPECT_TRUE(f->doc.IsModified());
    EXPECT_EQ(ShownTitle(f->frame.get()), QStringLiteral("a.kvx* - カンヴォクサ"));
    EXPECT_TRUE(f->frame->isVisible());
    EXPECT_EQ(f->frame->RecentFiles(), QStringList({Path("a.kvx"), Path("b.kvx")}));
}

// Unanswered appears only with the close box.
const AskRow kAskRows[] = {
    {"OpenSave", Way::OpenCommand, Save},
    {"OpenDontSave", Way::OpenCommand, DontSave},
    {"OpenCancel", Way::OpenCommand, Cancel},
    {"RecentSave", Way::RecentFile, Save},
    {"RecentDontSave", Way::RecentFile, DontSave},
    {"RecentCancel", Way::RecentFile, Cancel},
    {"CloseSave", Way::CloseBox, Save},
    {"CloseDontSave", Way::CloseBox, DontSave},
    {"CloseCancel", Way::CloseBox, Cancel},
    {"CloseUnanswered", Way::CloseBox, Unanswered},
    {"ExitSave", Way::ExitCommand, Save},
    {"ExitDontSave", Way::ExitCommand, DontSave},
    {"ExitCancel", Way::ExitCommand, Cancel},
};

// The name generator names each instance after its row, for example OpenSave, so a failure shows
// the row directly.
INSTANTIATE_TEST_SUITE_P(Document, AskToSaveTest, ::testing::ValuesIn(kAskRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Every kind of change marks the title, and a save clears it.
TEST_F(ChangedDocumentTest, EveryKindOfChangeShowsInTheTitle) {
    // Memory 2 of the starting phrases is written as a MIDI file for the import command to read.
    const QString smf = Path("phrase.mid");
    {
        QFile file(smf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(MemoryToStandardMidiFile(*CreateStartingPhrases().memories[1], {}));
    }
    // The import's dialog always answers with that file, whatever it is asked.
    f->frame->SmfCommands().SetFileDialog([&](CSmfCommands::Ask, const QString&) { return smf; });
    CWarmUpSettings slower;
    slower.m_nTempoPercent = 80;
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"recording", [&] { Record(); }},
        {"SMF import", [&] { ASSERT_TRUE(f->frame->RunCommand(FileImportSmf)); }},
        {"warm-up settings", [&] { f->view->Perf().SetWarmUpSettings(0, slower); }},
    };
    QuestionRecorder questions;
    // Each change starts from an unmarked title, because the previous pass ended with a save.
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(ShownTitle(f->frame.get()), QStringLiteral("a.kvx - カンヴォクサ"));
        c.change();
        EXPECT_TRUE(f->frame->isWindowModified());
        EXPECT_EQ(ShownTitle(f->frame.get()), QStringLiteral("a.kvx* - カンヴォクサ"));
        ASSERT_TRUE(f->frame->RunCommand(FileSave));
        EXPECT_EQ(ShownTitle(f->frame.get()), QStringLiteral("a.kvx - カンヴォクサ"));
    }
    // Saving over a named document asks nothing.
    EXPECT_TRUE(questions.asked.empty());
}

// A recording still going on when the window closes is a change too: it
// ends as Ctrl+R ends it, and the question comes.
TEST_F(ChangedDocumentTest, ARecordingGoingOnWhenTheWindowClosesIsKept) {
    ASSERT_TRUE(f->frame->RunCommand(Memory(0)));
    ASSERT_TRUE(f->frame->RunCommand(CommandId::Record));
    // Starting a recording alone does not mark the document changed.
    ASSERT_FALSE(f->doc.IsModified());
    f->frame->show();
    QuestionRecorder questions({Cancel});
    EXPECT_FALSE(f->frame->close());
    EXPECT_EQ(questions.asked.size(), 1u);
    // Closing ends the recording: the mode returns to Play, memory 1 ends up empty and the
    // document is marked changed. The question is asked, and Cancel keeps the window open.
    EXPECT_EQ(f->view->Perf().CurrentMode(), Mode::Play);
    EXPECT_EQ(Memory1().m_nCount, 0);
    EXPECT_TRUE(f->doc.IsModified());
}

// Save on an untitled document asks for a name; cancelling that dialog
// cancels the close as well.
TEST_F(DocumentTest, CancellingTheSaveDialogKeepsTheWindowOpen) {
    Memory1().m_nCount = 0;
    f->doc.SetModifiedFlag(true);
    f->frame->show();
    QuestionRecorder questions({Save});
    nextFile.clear();  // the save dialog is cancelled
    EXPECT_FALSE(f->frame->close());
    // Answering Save opened the save dialog, because the document has no name.
    EXPECT_TRUE(lastWasSave);
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0].text, QStringLiteral("無題 への変更を保存しますか?"));
    EXPECT_TRUE(f->frame->isVisible());
    EXPECT_TRUE(f->doc.IsModified());
}

// Nothing changed: nothing to ask, whatever replaces the document.
TEST_F(ChangedDocumentTest, WithoutChangesNothingIsAsked) {
    QuestionRecorder questions;
    // Nothing is recorded here, so the document is unchanged when b.kvx replaces it.
    ASSERT_TRUE(f->frame->RunCommand(FileMru1 + 1));
    EXPECT_EQ(f->doc.GetPathName(), Path("b.kvx"));
    f->frame->show();
    EXPECT_TRUE(f->frame->close());
    EXPECT_TRUE(questions.asked.empty());
}

// A file that cannot be read asks nothing: the changes stay, unasked.
TEST_F(ChangedDocumentTest, AFileThatCannotBeReadAsksNothing) {
    Record();
    QuestionRecorder questions;
    MessageRecorder messages;
    // The missing file fails to open without asking anything, and the recording stays as an
    // unsaved change.
    EXPECT_FALSE(f->frame->OpenDocumentFile(Path("none.kvx")));
    EXPECT_TRUE(questions.asked.empty());
    EXPECT_EQ(messages.texts, QStringList({"読み込みに失敗しました"}));
    EXPECT_EQ(Memory1().m_nCount, 0);
    EXPECT_TRUE(f->doc.IsModified());
}

TEST_F(DocumentTest, TheRecentListComesFromTheProfile) {
    // The list is written to the profile before the second frame is built, so the new frame reads
    // it.
    CProfile().WriteRecentFiles({Path("x.kvx"), Path("y.kvx")});
    FrameUnderTest g;
    EXPECT_EQ(g.frame->RecentFiles(), QStringList({Path("x.kvx"), Path("y.kvx")}));
    // With two entries, the third recent action is hidden.
    EXPECT_TRUE(g.frame->Action(FileMru1 + 1)->isVisible());
    EXPECT_FALSE(g.frame->Action(FileMru1 + 2)->isVisible());
}

}  // namespace

}  // namespace test_document
