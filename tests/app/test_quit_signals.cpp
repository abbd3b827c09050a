// SIGTERM and SIGINT to the running program: it closes its window in order
// (the profile is written, the devices are closed) without asking anything,
// and ends with status 0. (With changes, they go to a recovery copy: that is
// tested in test_app.cpp, where a test can make changes.)
#include <gtest/gtest.h>
#include <signal.h>

#include <QSettings>

#include "app/ProgramProcess.h"
#include "memory/MemoryDocument.h"
#include "memory/PhraseSet.h"

namespace test_quit_signals {

namespace {

struct SignalCase {
    const char* name;
    int signalNumber;
};
void PrintTo(const SignalCase& row, std::ostream* os) { *os << row.name; }

class QuitSignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(QuitSignalTest, ClosesInOrderAndEndsWithStatusZero) {
    ProgramProcess program;
    ASSERT_TRUE(program.Ready()) << "build the kanvoxer target first";
    const QString profile = program.ConfigPath("Hollinwerk/カンヴォクサ.conf");
    {
        // Written at the close as "%f": 442.500000.
        QSettings settings(profile, QSettings::IniFormat);
        settings.setValue("BaseFrequency/Default", "442.5");
    }
    ASSERT_TRUE(program.Start({}));
    ASSERT_TRUE(WaitUntil([&] { return program.WindowIsUp(); }, 60000))
        << "the window never came up";

    ASSERT_EQ(::kill(pid_t(program.Process().processId()), GetParam().signalNumber), 0);
    ASSERT_TRUE(program.Process().waitForFinished(60000)) << "the program did not end";
    EXPECT_EQ(program.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.Process().exitCode(), 0);

    QSettings settings(profile, QSettings::IniFormat);
    EXPECT_EQ(settings.value("BaseFrequency/Default").toString(), QStringLiteral("442.500000"));
    // Nothing had changed: no recovery copy.
    EXPECT_FALSE(QFileInfo::exists(program.DataPath("Hollinwerk/カンヴォクサ/recovery.kvx")));
}

const SignalCase kSignals[] = {{"Terminate", SIGTERM}, {"Interrupt", SIGINT}};

INSTANTIATE_TEST_SUITE_P(QuitSignals, QuitSignalTest, ::testing::ValuesIn(kSignals),
                         [](const auto& info) { return std::string(info.param.name); });

// A recovery copy left by an earlier end is offered at start; a signal while
// the offer is open answers nothing, so the copy stays for the next start.
TEST(QuitSignals, ASignalDuringTheRecoveryOfferKeepsTheCopyForTheNextStart) {
    ProgramProcess program;
    ASSERT_TRUE(program.Ready()) << "build the kanvoxer target first";
    const QString copy = program.DataPath("Hollinwerk/カンヴォクサ/recovery.kvx");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).path()));
    ASSERT_TRUE(WriteMemoriesToFile(copy, CreateStartingPhrases().memories));
    const QString profile = program.ConfigPath("Hollinwerk/カンヴォクサ.conf");
    const QString document = program.DataPath("scales.kvx");
    {
        QSettings settings(profile, QSettings::IniFormat);
        settings.setValue("Recovery/Document", document);
    }
    ASSERT_TRUE(program.Start({}));
    // The single-instance socket answers once the window is up, just before
    // the offer.
    ASSERT_TRUE(WaitUntil([&] { return program.WindowIsUp(); }, 60000))
        << "the window never came up";
    QThread::msleep(500);  // the offer's box is open by now; the end does not depend on it
    ASSERT_EQ(::kill(pid_t(program.Process().processId()), SIGTERM), 0);
    ASSERT_TRUE(program.Process().waitForFinished(60000)) << "the program did not end";
    EXPECT_EQ(program.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.Process().exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(QDir(QFileInfo(copy).path()).entryList(QDir::Files), QStringList({"recovery.kvx"}));
    QSettings settings(profile, QSettings::IniFormat);
    EXPECT_EQ(settings.value("Recovery/Document").toString(), document);
}

}  // namespace

}  // namespace test_quit_signals
