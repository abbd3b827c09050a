// The command line of the built program: --help, --version, an option it
// does not know and a value it cannot use, each answered without a window;
// and a start without a display.
#include <gtest/gtest.h>

#include "app/ProgramProcess.h"

namespace test_command_line {

namespace {

// One command line that the program must answer by printing text and ending with status 0, before
// any window or display is involved.
struct InformationCase {
    const char* name;
    QStringList args;
    // When set, the run forces the X11 platform and strips both display variables, so Qt has
    // nothing to connect to; a status of 0 then shows that help and version are answered before a
    // display is needed.
    bool withoutDisplay;  // on the X11 platform with no display at all
};
// Lets gtest print a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const InformationCase& row, std::ostream* os) { *os << row.name; }

class InformationTest : public ::testing::TestWithParam<InformationCase> {};

// Runs the built program as a child process; Ready() is false when the program is not built, and
// that is reported instead of a confusing exit status.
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
    // Version output is compared in full, trailing newline included; every other row asks for
    // help, and each option, its environment variable and the document argument must appear in
    // what it prints.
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

// HelpAmongOtherOptions shows that --help wins even next to a valid option and a document name.
const InformationCase kInformation[] = {
    {"Help", {"--help"}, false},
    {"Version", {"--version"}, false},
    {"HelpAmongOtherOptions", {"--audio-api=null", "--help", "a.kvx"}, false},
    {"HelpWithoutDisplay", {"--help"}, true},
    {"VersionWithoutDisplay", {"--version"}, true},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, InformationTest, ::testing::ValuesIn(kInformation),
                         [](const auto& info) { return std::string(info.param.name); });

// One command line that must stop the program with status 2 and a single error line.
struct UnknownCase {
    const char* name;
    QStringList args;
    bool withoutDisplay;
    // Options the parser does not know, or that lack their value, are named without dashes; values
    // the program rejects are named with their dashes.
    const char* option;  // the option the line names
};
void PrintTo(const UnknownCase& row, std::ostream* os) { *os << row.name; }

class UnknownOptionTest : public ::testing::TestWithParam<UnknownCase> {};

// Checks that nothing goes to standard output and that standard error holds exactly one newline,
// at its end, after the "kanvoxer: " prefix, so the whole message is one line.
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
    EXPECT_TRUE(err.contains(GetParam().option)) << err.toStdString();
    // The lock file only appears once the single-instance guard runs, so its absence shows that no
    // window start was attempted.
    EXPECT_FALSE(QFileInfo::exists(program.RuntimePath(ProgramProcess::kLock)));
}

// The first four rows fail in parsing; the rest parse but carry values the program cannot use, and
// they must fail in the same way.
const UnknownCase kUnknown[] = {
    {"UnknownLongOption", {"--volume=3"}, false, "volume"},
    {"UnknownShortOption", {"-x", "a.kvx"}, false, "x"},
    {"MissingValue", {"--soundfont"}, false, "soundfont"},
    {"UnknownWithoutDisplay", {"--volume=3"}, true, "volume"},
    // Values the program cannot use stop it just the same.
    {"LeadNotANumber", {"--lead=abc"}, false, "--lead"},
    {"LeadTooShort", {"--lead=5"}, false, "--lead"},
    {"UnknownAudioSystem", {"--audio-api=foo"}, false, "--audio-api"},
    {"UnknownMidiSystem", {"--midi-api=foo"}, false, "--midi-api"},
    {"UnknownInputSystem", {"--input-api=foo", "a.kvx"}, false, "--input-api"},
    {"SoundFontMissing", {"--soundfont=/nonexistent.sf2"}, false, "--soundfont"},
    {"SoundFontNotASoundFont",
     {"--soundfont=" KANVOXER_TEST_DATA "/memory/letter.txt"},
     false,
     "--soundfont"},
    {"BadValueWithoutDisplay", {"--lead=5"}, true, "--lead"},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, UnknownOptionTest, ::testing::ValuesIn(kUnknown),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a display the program says so in one line and ends with status 1,
// instead of Qt's lines and a core dump.
struct DisplayCase {
    const char* name;
    const char* display;  // nullptr: none at all
    // Text the single error line must contain: the variable's name when it is unset, or the
    // display that could not be reached.
    const char* told;
};

void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

class WithoutDisplayTest : public ::testing::TestWithParam<DisplayCase> {};

// Status 1, unlike the status 2 of a bad command line, separates "no display" from a rejected
// option.
TEST_P(WithoutDisplayTest, OneLineAndStatusOne) {
    const DisplayCase& c = GetParam();
    ProgramProcess program;
    ASSERT_TRUE(program.Ready()) << "build the kanvoxer target first";
    program.Environment().insert("QT_QPA_PLATFORM", "xcb");
    // WAYLAND_DISPLAY is always removed, so only DISPLAY decides whether a display can be found.
    program.Environment().remove("WAYLAND_DISPLAY");
    if (c.display)
        program.Environment().insert("DISPLAY", c.display);
    else
        program.Environment().remove("DISPLAY");
    // These options are valid, so the run gets past the command line and fails only when it
    // reaches the display.
    EXPECT_EQ(program.Run({"--audio-api=null", "--midi-api=alsa"}), 1);
    const QString err = QString::fromUtf8(program.StandardError());
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    EXPECT_TRUE(err.startsWith(QStringLiteral("kanvoxer: "))) << err.toStdString();
    EXPECT_TRUE(err.contains(QString::fromUtf8(c.told))) << err.toStdString();
    EXPECT_TRUE(program.StandardOutput().isEmpty());
}

const DisplayCase kDisplays[] = {
    {"NoneAtAll", nullptr, "DISPLAY"},
    {"NoServer", ":987", ":987"},  // a display number no X server of this machine uses
};

INSTANTIATE_TEST_SUITE_P(CommandLine, WithoutDisplayTest, ::testing::ValuesIn(kDisplays),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace test_command_line
