// The command line of the built program: --help, --version and an option it
// does not know, each answered without a window.
#include <gtest/gtest.h>

#include "app/ProgramProcess.h"

namespace {

struct InformationCase {
    const char* name;
    QStringList args;
    bool withoutDisplay;  // on the X11 platform with no display at all
};
void PrintTo(const InformationCase& row, std::ostream* os) { *os << row.name; }

class InformationTest : public ::testing::TestWithParam<InformationCase> {};

TEST_P(InformationTest, PrintsAndEndsWithStatusZero) {
    const InformationCase& c = GetParam();
    ProgramProcess program;
    ASSERT_TRUE(program.Ready()) << "build the kanvoxer target first";
    if (c.withoutDisplay) {
        program.Environment().insert("QT_QPA_PLATFORM", "xcb");
        program.Environment().remove("DISPLAY");
        program.Environment().remove("WAYLAND_DISPLAY");
    }
    ASSERT_EQ(program.Run(c.args), 0) << program.StandardError().toStdString();
    const QString out = QString::fromUtf8(program.StandardOutput());
    if (c.args.contains("--version")) {
        EXPECT_EQ(out, QStringLiteral("カンヴォクサ 1.65\n"));
    } else {
        for (const char* text :
             {"--midi-api", "KANVOXER_MIDI_API", "--audio-api", "KANVOXER_AUDIO_API", "--soundfont",
              "KANVOXER_SOUNDFONT", "--lead", "KANVOXER_LEAD", "--version", "document.kvx"})
            EXPECT_TRUE(out.contains(QLatin1String(text))) << text << "\n" << out.toStdString();
    }
    // No window came up: the single-instance guard was never reached.
    EXPECT_FALSE(QFileInfo::exists(program.RuntimePath(ProgramProcess::kLock)));
}

const InformationCase kInformation[] = {
    {"Help", {"--help"}, false},
    {"Version", {"--version"}, false},
    {"HelpAmongOtherOptions", {"--audio-api=null", "--help", "a.kvx"}, false},
    {"HelpWithoutDisplay", {"--help"}, true},
    {"VersionWithoutDisplay", {"--version"}, true},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, InformationTest, ::testing::ValuesIn(kInformation),
                         [](const auto& info) { return std::string(info.param.name); });

struct UnknownCase {
    const char* name;
    QStringList args;
    bool withoutDisplay;
};
void PrintTo(const UnknownCase& row, std::ostream* os) { *os << row.name; }

class UnknownOptionTest : public ::testing::TestWithParam<UnknownCase> {};

TEST_P(UnknownOptionTest, OneLineOnStandardErrorAndStatusTwo) {
    ProgramProcess program;
    ASSERT_TRUE(program.Ready()) << "build the kanvoxer target first";
    if (GetParam().withoutDisplay) {
        program.Environment().insert("QT_QPA_PLATFORM", "xcb");
        program.Environment().remove("DISPLAY");
        program.Environment().remove("WAYLAND_DISPLAY");
    }
    EXPECT_EQ(program.Run(GetParam().args), 2);
    EXPECT_TRUE(program.StandardOutput().isEmpty());
    const QByteArray err = program.StandardError();
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    EXPECT_TRUE(err.endsWith('\n')) << err.toStdString();
    EXPECT_TRUE(err.startsWith("kanvoxer: ")) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(program.RuntimePath(ProgramProcess::kLock)));
}

const UnknownCase kUnknown[] = {
    {"UnknownLongOption", {"--volume=3"}, false},
    {"UnknownShortOption", {"-x", "a.kvx"}, false},
    {"MissingValue", {"--soundfont"}, false},
    {"UnknownWithoutDisplay", {"--volume=3"}, true},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, UnknownOptionTest, ::testing::ValuesIn(kUnknown),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
