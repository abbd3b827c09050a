// One running program per user, with two real processes of the built
// program on the offscreen platform, each test in private config and
// runtime folders.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include "app/ui/CInstanceGuard.h"

namespace test_single_instance {

namespace {

template <class Pred>
bool WaitFor(Pred done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
    return true;
}

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        ASSERT_TRUE(runtime.isValid());
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QFileInfo::exists(kProgram)) << "build the kanvoxer target first";
    }
    void TearDown() override {
        for (QProcess* p : {&first, &second}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
    }

    void Start(QProcess& p, QStringList args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("USER", "kanvoxer-test");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        args.prepend("--audio-api=null");
        args.prepend("--midi-api=alsa");
        p.start(kProgram, args);
        ASSERT_TRUE(p.waitForStarted(10000));
    }
    // The socket answers once the window is up.
    bool Listening() const {
        QLocalSocket socket;
        socket.connectToServer(QDir(runtime.path()).filePath(kSocket));
        return socket.waitForConnected(200);
    }
    QString FirstRecentFile() const {
        QSettings profile(config.filePath("Hollinwerk/カンヴォクサ.conf"), QSettings::IniFormat);
        return profile.value("Recent File List/File1").toString();
    }

    const QString kProgram = QStringLiteral(KANVOXER_BINARY_DIR "/kanvoxer");
    const QString kSocket = QStringLiteral("Kanvoxer20020719-kanvoxer-test.socket");
    QTemporaryDir config, runtime;
    QProcess first, second;
};

TEST_F(SingleInstance, TheSecondStartHandsItsDocumentToTheFirstAndEnds) {
    const QString document = config.filePath("scales.kvx");
    ASSERT_TRUE(QFile::copy(KANVOXER_TEST_DATA "/memory/starting.kvx", document));

    Start(first, {});
    ASSERT_TRUE(WaitFor([&] { return Listening(); }, 30000)) << "the first start never came up";

    // A relative path: the second start resolves it in its own folder.
    second.setWorkingDirectory(config.path());
    Start(second, {"scales.kvx"});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    // The first opened it: it is now its most recent file.
    EXPECT_TRUE(WaitFor([&] { return FirstRecentFile() == document; }, 30000))
        << FirstRecentFile().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);

    // A start without a document ends just the same.
    Start(second, {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(SingleInstance, AProgramThatDiedLeavesNoLockBehind) {
    Start(first, {});
    ASSERT_TRUE(WaitFor([&] { return Listening(); }, 30000));
    first.kill();  // no clean-up: lock file and socket stay
    ASSERT_TRUE(first.waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(
        QDir(runtime.path()).filePath("Kanvoxer20020719-kanvoxer-test.lock")));

    Start(second, {});
    EXPECT_TRUE(WaitFor([&] { return Listening(); }, 30000)) << "the new start did not take over";
    EXPECT_EQ(second.state(), QProcess::Running);
}

}  // namespace

}  // namespace test_single_instance
