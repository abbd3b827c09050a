// The start-up sequence and what a later start asks of the running program.
#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <string>

#include "app/CQuitSignals.h"
#include "app/CRecoveryCopy.h"
#include "app/MemoriesDocument.h"
#include "app/CommandIds.h"
#include "app/FrameFixture.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/Application.h"
#include "app/ui/DialogCommands.h"
#include "app/ui/QuestionBox.h"
#include "common/MessageRecorder.h"
#include "common/PerformanceFixture.h"
#include "common/QuestionRecorder.h"
#include "memory/MemoryDocument.h"
#include "memory/PhraseSet.h"
#include "midi/CCombinedMidiDevices.h"
#include "midi/CLoopbackMidiDevices.h"
#include "tuning/ui/CBaseFrequency.h"
#include "keyboard/ui/KeyboardView.h"

namespace test_app {

namespace {

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // A guard of its own, so that no running program is disturbed.
        name = QStringLiteral("KanvoxerTest-%1-%2")
                   .arg(QCoreApplication::applicationPid())
                   .arg(++serial);
    }
    Application::PerformanceFactory Factory() {
        return [this] {
            ++viewsMade;
            return std::make_unique<Performance>(&devices);
        };
    }
    QString WriteDocument(const char* file) {
        const QString path = dir.filePath(QString::fromUtf8(file));
        PhraseSet phrases = CreateStartingPhrases();
        phrases.memories[1]->m_nCount = 1;
        EXPECT_TRUE(WriteMemoriesToFile(path, phrases.memories));
        return path;
    }

    static inline int serial = 0;
    CLoopbackMidiDevices devices;
    QTemporaryDir dir;
    QString name;
    int viewsMade = 0;
};

TEST_F(AppTest, StartsUntitledWithTheWindowShown) {
    Application app(Factory(), name);
    ASSERT_TRUE(app.InitInstance(QString()));
    EXPECT_EQ(viewsMade, 1);
    EXPECT_TRUE(app.MainFrame()->isVisible());
    EXPECT_FALSE(app.MainFrame()->isMinimized());
    EXPECT_FALSE(app.MainFrame()->isMaximized());
    EXPECT_EQ(ShownTitle(app.MainFrame()), QStringLiteral("無題 - カンヴォクサ"));
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Hollinwerk"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("カンヴォクサ"));
}

TEST_F(AppTest, OpensTheCommandLinesDocument) {
    const QString path = WriteDocument("start.kvx");
    Application app(Factory(), name);
    ASSERT_TRUE(app.InitInstance(path));
    EXPECT_EQ(ShownTitle(app.MainFrame()), QStringLiteral("start.kvx - カンヴォクサ"));
    EXPECT_EQ(app.MainFrame()->View()->Perf().m_ppMemories[1]->m_nCount, 1);
}

// A document on the command line that cannot be read: the message names the
// file and the reason, and the program starts untitled; only a document that
// was read joins the recent files.
struct CommandLineDocument {
    const char* name;
    QString path;
    QString reason;  // under the file's name; empty: the document reads
};

void PrintTo(const CommandLineDocument& c, std::ostream* os) { *os << c.name; }

class CommandLineDocumentTest : public AppTest,
                                public ::testing::WithParamInterface<CommandLineDocument> {};

TEST_P(CommandLineDocumentTest, StartsWithTheDocumentOrUntitled) {
    const CommandLineDocument& c = GetParam();
    const QString path = c.path.isEmpty() ? dir.path() : c.path;
    ClearProfile();
    MessageRecorder messages;
    Application app(Factory(), name);
    ASSERT_TRUE(app.InitInstance(path));
    ASSERT_NE(app.MainFrame(), nullptr);
    EXPECT_TRUE(app.MainFrame()->isVisible());
    if (c.reason.isEmpty()) {
        EXPECT_TRUE(messages.texts.isEmpty()) << messages.details.join('\n').toStdString();
        EXPECT_EQ(ShownTitle(app.MainFrame()),
                  QFileInfo(path).fileName() + QStringLiteral(" - カンヴォクサ"));
        EXPECT_EQ(app.MainFrame()->RecentFiles(),
                  QStringList({QFileInfo(path).absoluteFilePath()}));
        return;
    }
    EXPECT_EQ(messages.texts, QStringList({"読み込みに失敗しました"}));
    EXPECT_EQ(messages.details, QStringList({path + '\n' + c.reason}));
    EXPECT_EQ(ShownTitle(app.MainFrame()), QStringLiteral("無題 - カンヴォクサ"));
    EXPECT_TRUE(app.MainFrame()->RecentFiles().isEmpty());
    EXPECT_TRUE(CProfile().RecentFiles().isEmpty());
    // The memories are as they start.
    EXPECT_EQ(app.MainFrame()->View()->Perf().m_ppMemories[0]->m_nCount, 6);
}

const QString kMemoryData = QStringLiteral(KANVOXER_TEST_DATA "/memory/");

const CommandLineDocument kCommandLineDocuments[] = {
    {"Missing", kMemoryData + "none.kvx", "ファイルが見つかりません。"},
    // Mode 0200 in /proc/sys: not readable, for root too.
    {"NoPermission", "/proc/sys/vm/drop_caches", "このファイルを読む権限がありません。"},
    {"Folder", QString(), "フォルダや装置は開けません。"},
    {"Device", "/dev/zero", "フォルダや装置は開けません。"},
    {"PlainText", kMemoryData + "letter.txt",
     "カンヴォクサのメモリ情報ファイルではありません（読める行が一つもありません）。"},
    {"NulBytes", kMemoryData + "nul_bytes.kvx",
     "カンヴォクサのメモリ情報ファイルではありません（文字でないバイトがあります）。"},
    {"EmptyFile", kMemoryData + "empty.kvx",
     "カンヴォクサのメモリ情報ファイルではありません（読める行が一つもありません）。"},
    // Files without the header line stay documents.
    {"WithoutHeader", kMemoryData + "two_events_lines.kvx", ""},
    {"NamesWithoutHeader", kMemoryData + "names.kvx", ""},
    {"Written", kMemoryData + "starting.kvx", ""},
};

INSTANTIATE_TEST_SUITE_P(App, CommandLineDocumentTest, ::testing::ValuesIn(kCommandLineDocuments),
                         [](const auto& info) { return std::string(info.param.name); });

// Broken event fields are told with their lines; the rest of the file loads.
TEST_F(AppTest, BrokenFieldsAreToldWithTheirLinesAndTheRestLoads) {
    const QString path = kMemoryData + "broken_fields.kvx";
    MessageRecorder messages;
    Application app(Factory(), name);
    ASSERT_TRUE(app.InitInstance(path));
    EXPECT_EQ(ShownTitle(app.MainFrame()), QStringLiteral("broken_fields.kvx - カンヴォクサ"));
    const MemoryArray& memories = app.MainFrame()->View()->Perf().m_ppMemories;
    EXPECT_EQ(memories[0]->m_nCount, 3);  // 7f0090@0, zz@abc read as 0@0, 80@1800
    EXPECT_EQ(memories[0]->m_events[2], 0x80u);
    EXPECT_EQ(memories[0]->m_times[2], 1800u);
    EXPECT_EQ(memories[1]->m_nCount, 2);
    EXPECT_EQ(messages.texts, QStringList({"メモリ情報ファイルに読めない値がありました。"}));
    EXPECT_EQ(messages.details,
              QStringList({path + "\n"
                                  "4 行目: 出来事「zz」が16進数ではありません\n"
                                  "4 行目: 時刻「abc」が数ではありません\n"
                                  "7 行目: 行末の「80」は出来事と時刻の組になっていないため"
                                  "読み込みませんでした\n"
                                  "読めない値は頭の読める数字まで（なければ 0）として"
                                  "読み込みました。"}));
}

TEST_F(AppTest, ALaterStartRestoresTheWindowAndOpensItsDocument) {
    const QString path = WriteDocument("later.kvx");
    Application app(Factory(), name);
    ASSERT_TRUE(app.InitInstance(QString()));
    app.MainFrame()->showMinimized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(app.MainFrame()->isMinimized());
    app.OnSecondInstance(path);
    QCoreApplication::processEvents();
    EXPECT_FALSE(app.MainFrame()->isMinimized());
    EXPECT_TRUE(app.MainFrame()->isVisible());
    EXPECT_EQ(ShownTitle(app.MainFrame()), QStringLiteral("later.kvx - カンヴォクサ"));
    // Without a document it only comes to the front.
    app.OnSecondInstance(QString());
    EXPECT_EQ(ShownTitle(app.MainFrame()), QStringLiteral("later.kvx - カンヴォクサ"));
}

TEST_F(AppTest, TheBaseFrequencyGoesBackToTheProfileWhenTheViewCloses) {
    ClearProfile();
    {
        Application app(Factory(), name);
        ASSERT_TRUE(app.InitInstance(QString()));
        EXPECT_DOUBLE_EQ(app.MainFrame()->View()->Perf().m_dBaseFrequency, 440.0);
        app.MainFrame()->View()->Perf().SetBaseFrequency(442.5);
    }
    EXPECT_DOUBLE_EQ(CProfile().ReadBaseFrequency(), 442.5);
    Application again(Factory(), name);
    ASSERT_TRUE(again.InitInstance(QString()));
    EXPECT_DOUBLE_EQ(again.MainFrame()->View()->Perf().m_dBaseFrequency, 442.5);
}

// SIGTERM while a dialog is open: the dialog ends as with Esc, the window
// closes, the event loop ends with status 0, and the view, going with the
// application, stores the base frequency and closes the devices.
TEST_F(AppTest, ASignalClosesTheOpenDialogAndTheWindowInOrder) {
    ClearProfile();
    CQuitSignals quitSignals;
    ASSERT_TRUE(quitSignals.IsWatching());
    bool dialogSeen = false;
    {
        Application app(Factory(), name);
        app.SetFrameSetup(&ConnectDialogCommands);
        QObject::connect(&quitSignals, &CQuitSignals::quitRequested, &app,
                         &Application::CloseOnRequest);
        ASSERT_TRUE(app.InitInstance(QString()));
        app.MainFrame()->View()->Perf().SetBaseFrequency(442.5);
        ASSERT_TRUE(devices.OutOpen());

        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (dialogSeen || !qobject_cast<CBaseFrequency*>(QApplication::activeModalWidget()))
                return;
            dialogSeen = true;
            ::raise(SIGTERM);
        });
        poll.start();
        // Should the request never arrive, the loop still ends, as a failure.
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        giveUp.start(60000);
        QTimer::singleShot(0, [&] { app.MainFrame()->RunCommand(CommandId::BaseFrequency); });

        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_TRUE(dialogSeen);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_FALSE(app.MainFrame()->isVisible());
        EXPECT_TRUE(app.QuitRequested());
    }
    EXPECT_FALSE(devices.OutOpen());
    EXPECT_FALSE(devices.InOpen());
    EXPECT_DOUBLE_EQ(CProfile().ReadBaseFrequency(), 442.5);
}

// A later start hands over a document while the memories hold changes:
// the question comes first, and キャンセル keeps them.
TEST_F(AppTest, AHandedOverDocumentAsksBeforeReplacingChanges) {
    const QString path = WriteDocument("later.kvx");
    Application app(Factory(), name);
    ASSERT_TRUE(app.InitInstance(QString()));
    CPhrase& memory1 = *app.MainFrame()->View()->Perf().m_ppMemories[0];
    memory1.m_nCount = 1;
    app.Document()->SetModifiedFlag(true);
    {
        QuestionRecorder questions({2});  // キャンセル
        app.OnSecondInstance(path);
        EXPECT_EQ(questions.asked.size(), 1u);
        EXPECT_EQ(ShownTitle(app.MainFrame()), QStringLiteral("無題* - カンヴォクサ"));
        EXPECT_EQ(memory1.m_nCount, 1);
    }
    QuestionRecorder questions({1});  // 保存しない
    app.OnSecondInstance(path);
    EXPECT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(ShownTitle(app.MainFrame()), QStringLiteral("later.kvx - カンヴォクサ"));
    EXPECT_EQ(memory1.m_nCount, 6);
}

// The MIDI devices wait for the window, as main() wires them: its first paint
// shows MIDI Out's name (device 0's, known without a list) before any MIDI
// device is listed or opened, and the step after the show opens them.
TEST_F(AppTest, MidiDevicesOpenOnceTheWindowHasBeenPainted) {
    CLoopbackMidiDevices synthesizer({}, {"GM"});
    CCombinedMidiDevices combined(&devices, QStringLiteral("GM シンセサイザー"),
                                  [&] { return synthesizer.OpenOut(0); });
    struct FirstPaint : QObject {
        bool seen = false, inOpen = false, outOpen = false;
        QString midiOut;
        CLoopbackMidiDevices* system = nullptr;
        CLoopbackMidiDevices* synthesizer = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint && !seen) {
                seen = true;
                inOpen = system->InOpen();
                outOpen = synthesizer->OutOpen();
                midiOut = static_cast<KeyboardView*>(watched)->StatusLineText(0);
            }
            return false;
        }
    } firstPaint;
    firstPaint.system = &devices;
    firstPaint.synthesizer = &synthesizer;
    Application app(
        [&] {
            combined.Hold(true);
            return std::make_unique<Performance>(&combined);
        },
        name);
    app.SetFrameSetup(
        [&](CMainFrame&, KeyboardView& view) { view.installEventFilter(&firstPaint); });
    app.SetAfterShow([&](KeyboardView& view) {
        combined.Hold(false);
        view.Perf().OnConnect();
    });
    ASSERT_TRUE(app.InitInstance(QString()));
    EXPECT_FALSE(synthesizer.OutOpen());
    ASSERT_TRUE(PumpUntil([&] { return devices.InStarted() && synthesizer.OutOpen(); }))
        << "first paint seen: " << firstPaint.seen;
    EXPECT_TRUE(firstPaint.seen);
    EXPECT_FALSE(firstPaint.inOpen);
    EXPECT_FALSE(firstPaint.outOpen);
    EXPECT_EQ(firstPaint.midiOut, QStringLiteral("GM シンセサイザー"));
    EXPECT_TRUE(app.MainFrame()->View()->Perf().IsMidiOutOpen());
}

// ---------------------------------------------------------------------------
// SIGTERM and SIGINT cannot ask: the changes go to a recovery copy, which
// the next start offers once.

class RecoveryTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ClearProfile();
        QCoreApplication::setOrganizationName(CProfile::kOrganization);
        QCoreApplication::setApplicationName(CProfile::kApplication);
        folder = QFileInfo(CRecoveryCopy::Path()).absolutePath();
        QDir(folder).removeRecursively();
        document = WriteDocument("a.kvx");
    }
    // Memory 2's count as the file holds it (1 in "a.kvx").
    static int Memory2Count(const QString& path) {
        PhraseSet read = CreateStartingPhrases();
        read.memories[1]->m_nCount = -1;
        EXPECT_TRUE(ReadMemoriesFromFile(path, read.memories)) << path.toStdString();
        return read.memories[1]->m_nCount;
    }
    QStringList FolderFiles() const { return QDir(folder).entryList(QDir::Files); }

    QString folder;
    QString document;
};

// The user closes the window with changes, and SIGTERM comes while the real
// question box is open: the box closes unanswered, the window closes, the
// user's file stays as it was and the changes are in the recovery copy.
TEST_F(RecoveryTest, ASignalDuringTheQuestionLeavesTheChangesInARecoveryCopy) {
    CQuitSignals quitSignals;
    ASSERT_TRUE(quitSignals.IsWatching());
    const QuestionHandler previous = SetQuestionHandler(&ShowQuestionBox);
    bool questionSeen = false;
    {
        Application app(Factory(), name);
        QObject::connect(&quitSignals, &CQuitSignals::quitRequested, &app,
                         &Application::CloseOnRequest);
        ASSERT_TRUE(app.InitInstance(document));
        CPhrase& memory2 = *app.MainFrame()->View()->Perf().m_ppMemories[1];
        memory2.m_nCount = 3;
        app.Document()->SetModifiedFlag(true);

        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (questionSeen || !box) return;
            questionSeen = true;
            EXPECT_EQ(box->text(), QStringLiteral("a.kvx への変更を保存しますか?"));
            ::raise(SIGTERM);
        });
        poll.start();
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        giveUp.start(60000);
        QTimer::singleShot(0, [&] { app.MainFrame()->close(); });

        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_TRUE(questionSeen);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_FALSE(app.MainFrame()->isVisible());
    }
    SetQuestionHandler(previous);
    EXPECT_EQ(Memory2Count(document), 1);  // nothing over the user's file
    ASSERT_TRUE(CRecoveryCopy::Exists());
    EXPECT_EQ(Memory2Count(CRecoveryCopy::Path()), 3);
    EXPECT_EQ(CRecoveryCopy::DocumentPath(), document);
}

// Without changes a signal leaves nothing behind.
TEST_F(RecoveryTest, NoChangesNoCopy) {
    Application app(Factory(), name);
    ASSERT_TRUE(app.InitInstance(document));
    // In the event loop, as the signal's notice arrives: ending it is part
    // of the request.
    QTimer::singleShot(0, &app, &Application::CloseOnRequest);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(app.MainFrame()->isVisible());
    EXPECT_FALSE(CRecoveryCopy::Exists());
    EXPECT_TRUE(FolderFiles().isEmpty());
}

struct OfferRow {
    const char* name;
    int answer;  // 0 開く, 1 開かない, -1 closed unanswered
};

void PrintTo(const OfferRow& row, std::ostream* os) { *os << row.name; }

class RecoveryOfferTest : public RecoveryTest, public ::testing::WithParamInterface<OfferRow> {};

TEST_P(RecoveryOfferTest, TheNextStartOffersTheCopyOnce) {
    const int answer = GetParam().answer;
    PhraseSet changed = CreateStartingPhrases();
    changed.memories[1]->m_nCount = 3;
    ASSERT_TRUE(CRecoveryCopy::Write(changed.memories, document));
    {
        QuestionRecorder questions({answer});
        Application app(Factory(), name);
        ASSERT_TRUE(app.InitInstance(QString()));
        ASSERT_EQ(questions.asked.size(), 1u);
        const QuestionRecorder::Question& q = questions.asked[0];
        EXPECT_EQ(q.text, QStringLiteral("前回は保存していない変更を残したまま終了しました。"
                                         "そのときのメモリを開きますか?"));
        EXPECT_EQ(q.buttons, QStringList({"開く", "開かない"}));
        EXPECT_TRUE(q.detail.startsWith(QStringLiteral("文書: ") + document + '\n'))
            << q.detail.toStdString();
        const int count = app.MainFrame()->View()->Perf().m_ppMemories[1]->m_nCount;
        if (answer == 0) {
            // The document again, with the changes not yet saved in it.
            EXPECT_EQ(count, 3);
            EXPECT_EQ(app.Document()->GetPathName(), document);
            EXPECT_EQ(ShownTitle(app.MainFrame()), QStringLiteral("a.kvx* - カンヴォクサ"));
            EXPECT_TRUE(FolderFiles().isEmpty()) << FolderFiles().join(' ').toStdString();
        } else {
            EXPECT_EQ(count, 2);  // as the memories start
            EXPECT_EQ(ShownTitle(app.MainFrame()), QStringLiteral("無題 - カンヴォクサ"));
        }
        EXPECT_EQ(Memory2Count(document), 1);
    }
    if (answer == 1) {
        // Kept under a dated name, not offered again.
        const QStringList files = FolderFiles();
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(files[0].startsWith(QStringLiteral("recovery-"))) << files[0].toStdString();
        EXPECT_EQ(Memory2Count(QDir(folder).filePath(files[0])), 3);
    }
    // The next start: offered again only when it was not answered.
    QuestionRecorder questions({1});
    Application again(Factory(), name);
    ASSERT_TRUE(again.InitInstance(QString()));
    EXPECT_EQ(questions.asked.size(), answer < 0 ? 1u : 0u);
}

const OfferRow kOfferRows[] = {{"Opened", 0}, {"Declined", 1}, {"Unanswered", -1}};

INSTANTIATE_TEST_SUITE_P(App, RecoveryOfferTest, ::testing::ValuesIn(kOfferRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace test_app
