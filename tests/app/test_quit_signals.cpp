// SIGTERM and SIGINT to the running program: it closes its window in order
// (the profile is written, the devices are closed) and ends with status 0.
#include <gtest/gtest.h>
#include <signal.h>

#include <QSettings>

#include "app/ProgramProcess.h"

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
}

const SignalCase kSignals[] = {{"Terminate", SIGTERM}, {"Interrupt", SIGINT}};

INSTANTIATE_TEST_SUITE_P(QuitSignals, QuitSignalTest, ::testing::ValuesIn(kSignals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
