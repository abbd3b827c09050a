// The start-up sequence and what a later start asks of the running program.
#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include "app/CQuitSignals.h"
#include "app/CRuziZidDoc.h"
#include "app/CommandIds.h"
#include "app/ProfileSandbox.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CRuziZidApp.h"
#include "app/ui/DialogCommands.h"
#include "common/MessageRecorder.h"
#include "memory/MemoryDocument.h"
#include "memory/PhraseSet.h"
#include "midi/CLoopbackMidiDevices.h"
#include "tuning/ui/CBaseFrequency.h"
#include "view/ui/CRuziZidView.h"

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
    CRuziZidApp::ViewFactory Factory() {
        return [this] {
            ++viewsMade;
            return new CRuziZidView(&devices);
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
    CRuziZidApp app(Factory(), name);
    ASSERT_TRUE(app.InitInstance(QString()));
    EXPECT_EQ(viewsMade, 1);
    EXPECT_TRUE(app.MainFrame()->isVisible());
    EXPECT_FALSE(app.MainFrame()->isMinimized());
    EXPECT_FALSE(app.MainFrame()->isMaximized());
    EXPECT_EQ(app.MainFrame()->windowTitle(), QStringLiteral("無題 - カンヴォクサ"));
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Hollinwerk"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("カンヴォクサ"));
}

TEST_F(AppTest, OpensTheCommandLinesDocument) {
    const QString path = WriteDocument("start.kvx");
    CRuziZidApp app(Factory(), name);
    ASSERT_TRUE(app.InitInstance(path));
    EXPECT_EQ(app.MainFrame()->windowTitle(), QStringLiteral("start.kvx - カンヴォクサ"));
    EXPECT_EQ(app.MainFrame()->View()->m_ppMemories[1]->m_nCount, 1);
}

TEST_F(AppTest, ADocumentThatCannotBeReadEndsTheStart) {
    MessageRecorder messages;
    CRuziZidApp app(Factory(), name);
    EXPECT_FALSE(app.InitInstance(dir.filePath(QStringLiteral("none.kvx"))));
    EXPECT_NE(app.ExitCode(), 0);
    EXPECT_EQ(app.MainFrame(), nullptr);
    EXPECT_EQ(messages.texts, QStringList({"読み込みに失敗しました"}));
}

TEST_F(AppTest, ALaterStartRestoresTheWindowAndOpensItsDocument) {
    const QString path = WriteDocument("later.kvx");
    CRuziZidApp app(Factory(), name);
    ASSERT_TRUE(app.InitInstance(QString()));
    app.MainFrame()->showMinimized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(app.MainFrame()->isMinimized());
    app.OnSecondInstance(path);
    QCoreApplication::processEvents();
    EXPECT_FALSE(app.MainFrame()->isMinimized());
    EXPECT_TRUE(app.MainFrame()->isVisible());
    EXPECT_EQ(app.MainFrame()->windowTitle(), QStringLiteral("later.kvx - カンヴォクサ"));
    // Without a document it only comes to the front.
    app.OnSecondInstance(QString());
    EXPECT_EQ(app.MainFrame()->windowTitle(), QStringLiteral("later.kvx - カンヴォクサ"));
}

TEST_F(AppTest, TheBaseFrequencyGoesBackToTheProfileWhenTheViewCloses) {
    ClearProfile();
    {
        CRuziZidApp app(Factory(), name);
        ASSERT_TRUE(app.InitInstance(QString()));
        EXPECT_DOUBLE_EQ(app.MainFrame()->View()->m_dBaseFrequency, 440.0);
        app.MainFrame()->View()->SetBaseFrequency(442.5);
    }
    EXPECT_DOUBLE_EQ(CProfile().ReadBaseFrequency(), 442.5);
    CRuziZidApp again(Factory(), name);
    ASSERT_TRUE(again.InitInstance(QString()));
    EXPECT_DOUBLE_EQ(again.MainFrame()->View()->m_dBaseFrequency, 442.5);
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
        CRuziZidApp app(Factory(), name);
        app.SetFrameSetup(&ConnectDialogCommands);
        QObject::connect(&quitSignals, &CQuitSignals::quitRequested, &app,
                         &CRuziZidApp::CloseOnRequest);
        ASSERT_TRUE(app.InitInstance(QString()));
        app.MainFrame()->View()->SetBaseFrequency(442.5);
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

}  // namespace
