// Every file dialog starts in the folder last used for its kind of file,
// else in the user's documents folder, never in the folder the program was
// started from: each dialog of the program, opened as the user opens it,
// with the dialog replaced by a hook that sees where it would start.
#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <string>

#include "app/CommandIds.h"
#include "app/FrameFixture.h"
#include "base/ui/FileDialogs.h"
#include "common/MessageRecorder.h"
#include "pitch/CPushAudioCapture.h"
#include "pitch/ui/CPitchMeterWindow.h"
#include "app/ui/PitchMeterCommand.h"
#include "tuning/ui/CTemperamentSelect.h"

namespace test_file_dialogs {

namespace {

using namespace CommandId;
using Mode = FileRequest::Mode;

// A home folder of the test's own, with its Documents folder (no
// user-dirs.dirs in the sandboxed XDG_CONFIG_HOME: ~/Documents it is).
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        savedHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        ASSERT_TRUE(QDir(home.path()).mkpath("Documents"));
        documents = QDir(home.path()).filePath("Documents");
        ClearProfile();
        f.emplace();
        f->view->Perf().SetTemperamentSampleOptions({false, f->view->Perf().TemperamentSampleOptions().fromMemory});
        PitchMeterOptions meter;
        meter.input = [](const PitchMeterSettings&) {
            return std::make_unique<CPushAudioCapture>();
        };
        pitchWindow = ConnectPitchMeter(*f->frame, *f->view, meter);
        previousHook = SetFileDialogHook([this](const FileRequest& request) {
            requests.push_back(request);
            return answer ? QStringList{answer()} : QStringList();
        });
    }
    void TearDown() override {
        SetFileDialogHook(previousHook);
        f.reset();
        qputenv("HOME", savedHome);
    }
    // The folder a request starts in: its start, or the folder of the file
    // a save proposes.
    static QString FolderOf(const FileRequest& r) {
        return r.mode == Mode::Save ? QFileInfo(r.start).absolutePath() : r.start;
    }

    QTemporaryDir home;
    QByteArray savedHome;
    QString documents;
    std::optional<FrameUnderTest> f;
    CPitchMeterWindow* pitchWindow = nullptr;
    FileDialogHook previousHook;
    std::vector<FileRequest> requests;
    std::function<QString()> answer;
};

struct DialogRow {
    const char* name;
    FileKind kind;
    Mode mode;
    const char* chosen;  // the file (or folder: "") chosen in the row's own folder
    std::function<void(FrameUnderTest&, CPitchMeterWindow*)> open;
};

void PrintTo(const DialogRow& row, std::ostream* os) { *os << row.name; }

void Run(FrameUnderTest& f, int command) { ASSERT_TRUE(f.frame->RunCommand(command)); }

void ClickInTemperamentDialog(FrameUnderTest& f,
                              QPushButton* (CTemperamentSelect::*button)() const) {
    CTemperamentSelect dialog(f.perf, f.view);
    (dialog.*button)()->click();
}

const FileKind kKinds[] = {FileKind::Document, FileKind::Scala, FileKind::Smf, FileKind::PitchCsv};

const DialogRow kDialogs[] = {
    {"OpenDocument", FileKind::Document, Mode::Open, "a.kvx",
     [](FrameUnderTest& f, CPitchMeterWindow*) { Run(f, FileOpen); }},
    {"SaveDocument", FileKind::Document, Mode::Save, "saved.kvx",
     [](FrameUnderTest& f, CPitchMeterWindow*) { Run(f, FileSaveAs); }},
    {"ImportSmf", FileKind::Smf, Mode::Open, "in.mid",
     [](FrameUnderTest& f, CPitchMeterWindow*) { Run(f, FileImportSmf); }},
    {"ExportSmf", FileKind::Smf, Mode::Save, "out.mid",
     [](FrameUnderTest& f, CPitchMeterWindow*) { Run(f, FileExportSmf); }},
    {"ExportAllSmf", FileKind::Smf, Mode::Folder, "",
     [](FrameUnderTest& f, CPitchMeterWindow*) { Run(f, FileExportAllSmf); }},
    {"ImportScala", FileKind::Scala, Mode::OpenMany, "in.scl",
     [](FrameUnderTest& f, CPitchMeterWindow*) {
         ClickInTemperamentDialog(f, &CTemperamentSelect::ImportScalaButton);
     }},
    {"ExportScala", FileKind::Scala, Mode::Save, "out.scl",
     [](FrameUnderTest& f, CPitchMeterWindow*) {
         ClickInTemperamentDialog(f, &CTemperamentSelect::ExportScalaButton);
     }},
    {"SavePitchTake", FileKind::PitchCsv, Mode::Save, "take.csv",
     [](FrameUnderTest&, CPitchMeterWindow* w) { w->SaveTrace(); }},
    {"SavePitchSummary", FileKind::PitchCsv, Mode::Save, "summary.csv",
     [](FrameUnderTest&, CPitchMeterWindow* w) { w->SaveSummary(); }},
};

class EveryFileDialogTest : public FileDialogTest,
                            public ::testing::WithParamInterface<DialogRow> {};

TEST_P(EveryFileDialogTest, StartsInTheDocumentsFolderThenWhereTheUserLastWas) {
    const DialogRow& row = GetParam();
    MessageRecorder messages;  // a file chosen that is not there is told, and no matter
    const QString used = QDir(home.path()).filePath(QString::fromUtf8(row.name));
    ASSERT_TRUE(QDir().mkpath(used));
    const QString chosen = QDir(used).filePath(QString::fromUtf8(row.chosen));
    answer = [&] { return QString::fromUtf8(row.chosen).isEmpty() ? used : chosen; };

    row.open(*f, pitchWindow);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, row.kind);
    EXPECT_EQ(requests[0].mode, row.mode);
    EXPECT_FALSE(requests[0].title.isEmpty());
    EXPECT_EQ(FolderOf(requests[0]), documents);

    // Again: where the last one was chosen, for this kind only.
    row.open(*f, pitchWindow);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(FolderOf(requests[1]), used);
    for (FileKind kind : kKinds)
        EXPECT_EQ(StartFolder(kind), kind == row.kind ? used : documents) << int(kind);
}

INSTANTIATE_TEST_SUITE_P(FileDialogs, EveryFileDialogTest, ::testing::ValuesIn(kDialogs),
                         [](const auto& info) { return std::string(info.param.name); });

// Cancelled, a dialog changes nothing; a folder that has gone since gives
// way to the documents folder; a save proposes its name in the folder.
TEST_F(FileDialogTest, CancelledOrGoneFoldersLeaveTheDocumentsFolder) {
    answer = nullptr;  // cancelled
    ASSERT_TRUE(f->frame->RunCommand(FileSaveAs));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].start, QDir(documents).filePath(QStringLiteral("無題.kvx")));
    EXPECT_EQ(StartFolder(FileKind::Document), documents);

    const QString gone = QDir(home.path()).filePath("gone");
    ASSERT_TRUE(QDir().mkpath(gone));
    answer = [&] { return QDir(gone).filePath("x.kvx"); };
    MessageRecorder messages;
    ASSERT_TRUE(f->frame->RunCommand(FileOpen));
    EXPECT_EQ(StartFolder(FileKind::Document), gone);
    ASSERT_TRUE(QDir(gone).removeRecursively());
    EXPECT_EQ(StartFolder(FileKind::Document), documents);
}

// The folders are the profile's: a later start begins where this one ended.
TEST_F(FileDialogTest, TheFoldersAreKeptInTheProfile) {
    const QString used = QDir(home.path()).filePath("midi");
    ASSERT_TRUE(QDir().mkpath(used));
    answer = [&] { return QDir(used).filePath("out.mid"); };
    ASSERT_TRUE(f->frame->RunCommand(FileExportSmf));
    EXPECT_EQ(CProfile().ReadLastFolder(QStringLiteral("Smf")), used);
}

}  // namespace

}  // namespace test_file_dialogs
