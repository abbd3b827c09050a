// The document commands: new, open, save, save as, the recent files, and
// closing without a question.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/CommandIds.h"
#include "app/FrameFixture.h"
#include "common/MessageRecorder.h"

namespace {

using namespace CommandId;

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearProfile();
        ASSERT_TRUE(dir.isValid());
        f = std::make_unique<FrameUnderTest>();
        f->frame->SetFileDialog([this](bool save, const QString& proposed) {
            lastProposed = proposed;
            lastWasSave = save;
            return nextFile;
        });
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    CPhrase& Memory1() { return *f->view->m_ppMemories[0]; }

    QTemporaryDir dir;
    std::unique_ptr<FrameUnderTest> f;
    QString nextFile;
    QString lastProposed;
    bool lastWasSave = false;
};

TEST_F(DocumentTest, SaveAsNamesTheDocumentAndRemembersIt) {
    nextFile = Path("scales");  // the dialog appends the extension
    ASSERT_TRUE(f->frame->RunCommand(FileSave));  // untitled: save asks for a name
    EXPECT_TRUE(lastWasSave);
    EXPECT_EQ(lastProposed, QStringLiteral("無題.kvx"));
    const QString saved = Path("scales.kvx");
    EXPECT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(f->doc.GetPathName(), saved);
    EXPECT_EQ(f->frame->windowTitle(), QStringLiteral("scales.kvx - カンヴォクサ"));
    EXPECT_EQ(f->frame->RecentFiles(), QStringList({saved}));
    EXPECT_EQ(CProfile().RecentFiles(), QStringList({saved}));
    EXPECT_TRUE(f->frame->Action(FileMru1)->isEnabled());
    EXPECT_EQ(f->frame->Action(FileMru1)->text(), QStringLiteral("&1 ") + saved);
}

TEST_F(DocumentTest, OpenRestoresTheMemoriesAndCtrlNKeepsThem) {
    nextFile = Path("a.kvx");
    ASSERT_TRUE(f->frame->RunCommand(FileSaveAs));
    const int count = Memory1().m_nCount;
    Memory1().m_nCount = 0;
    f->doc.SetModifiedFlag(true);

    nextFile = Path("a.kvx");
    ASSERT_TRUE(f->frame->RunCommand(FileOpen));
    EXPECT_FALSE(lastWasSave);
    EXPECT_EQ(Memory1().m_nCount, count);
    EXPECT_FALSE(f->doc.IsModified());

    ASSERT_TRUE(f->frame->RunCommand(FileNew));
    EXPECT_EQ(f->frame->windowTitle(), QStringLiteral("無題 - カンヴォクサ"));
    EXPECT_TRUE(f->doc.GetPathName().isEmpty());
    EXPECT_EQ(Memory1().m_nCount, count);  // the memories stay
}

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
    EXPECT_EQ(f->frame->windowTitle(), QStringLiteral("b.kvx - カンヴォクサ"));
    EXPECT_EQ(Memory1().m_nCount, count);
    EXPECT_EQ(f->frame->RecentFiles(), QStringList({Path("b.kvx")}));
    EXPECT_FALSE(f->frame->Action(FileMru1 + 1)->isEnabled());
}

TEST_F(DocumentTest, AFailedSaveSaysSoAndKeepsTheDocument) {
    MessageRecorder messages;
    nextFile = Path("missing-folder/c.kvx");
    f->doc.SetModifiedFlag(true);
    ASSERT_TRUE(f->frame->RunCommand(FileSaveAs));
    EXPECT_EQ(messages.texts, QStringList({"書き込みに失敗しました"}));
    EXPECT_EQ(f->frame->windowTitle(), QStringLiteral("無題 - カンヴォクサ"));
    EXPECT_TRUE(f->doc.IsModified());
    EXPECT_TRUE(f->frame->RecentFiles().isEmpty());
}

TEST_F(DocumentTest, ARecordingMarksTheDocumentAndClosingAsksNothing) {
    f->frame->RunCommand(Memory(0));
    f->frame->RunCommand(Record);
    f->frame->RunCommand(Record);
    EXPECT_TRUE(f->doc.IsModified());
    f->frame->show();
    EXPECT_TRUE(f->frame->close());
    EXPECT_FALSE(f->doc.IsModified());
}

TEST_F(DocumentTest, TheRecentListComesFromTheProfile) {
    CProfile().WriteRecentFiles({Path("x.kvx"), Path("y.kvx")});
    FrameUnderTest g;
    EXPECT_EQ(g.frame->RecentFiles(), QStringList({Path("x.kvx"), Path("y.kvx")}));
    EXPECT_TRUE(g.frame->Action(FileMru1 + 1)->isVisible());
    EXPECT_FALSE(g.frame->Action(FileMru1 + 2)->isVisible());
}

}  // namespace
