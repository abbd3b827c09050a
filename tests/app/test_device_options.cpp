// The command line and the environment.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/DeviceOptions.h"
#include "common/MessageRecorder.h"

namespace test_device_options {

namespace {

// A file that begins as a SoundFont does: what the options check.
const QString kSoundFont = QStringLiteral(KANVOXER_TEST_DATA "/soundfont/riff_header_only.sf2");

// The map is captured by value, so the reader stays valid after the call that built it; a name not
// in the map reads as an empty QString, just as an unset variable would.
EnvironmentReader FakeEnvironment(std::map<std::string, QString> values) {
    return [values](const char* name) {
        auto it = values.find(name);
        return it == values.end() ? QString() : it->second;
    };
}

// Empty strings and a lead of 0 stand for "not given", so the later device setup can choose its
// own defaults.
TEST(DeviceOptions, NoArgumentsGiveTheDefaults) {
    const DeviceOptions o = ParseDeviceOptions({}, FakeEnvironment({}));
    EXPECT_TRUE(o.midiApi.isEmpty());
    EXPECT_TRUE(o.audioApi.isEmpty());
    EXPECT_TRUE(o.soundFont.isEmpty());
    EXPECT_EQ(o.leadMs, 0);
    EXPECT_TRUE(o.documentPath.isEmpty());
    EXPECT_TRUE(o.problems.isEmpty());
}

// The MIDI system name is lowercased ("JACK" becomes "jack"), while the document path is kept
// exactly as given, even when it is relative.
TEST(DeviceOptions, OptionsAndTheDocument) {
    const DeviceOptions o =
        ParseDeviceOptions({"--midi-api=JACK", "--audio-api=null", "--soundfont=" + kSoundFont,
                            "--lead=40", "scales.kvx"},
                           FakeEnvironment({}));
    EXPECT_EQ(o.midiApi, QStringLiteral("jack"));
    EXPECT_EQ(o.audioApi, QStringLiteral("null"));
    EXPECT_EQ(o.soundFont, kSoundFont);
    EXPECT_EQ(o.leadMs, 40);
    EXPECT_EQ(o.documentPath, QStringLiteral("scales.kvx"));
    EXPECT_TRUE(o.problems.isEmpty());
}

// The input system name is lowercased and the device name is trimmed (" USB Mic " becomes "USB
// Mic"). The command line beats both environment variables, and with no options at all
// KANVOXER_INPUT_API alone supplies "alsa".
TEST(DeviceOptions, ThePitchMeterOptions) {
    const DeviceOptions none = ParseDeviceOptions({}, FakeEnvironment({}));
    EXPECT_FALSE(none.pitchMeter);
    EXPECT_TRUE(none.inputApi.isEmpty());
    EXPECT_TRUE(none.inputDevice.isEmpty());
    EXPECT_TRUE(none.pitchLog.isEmpty());
    const DeviceOptions o = ParseDeviceOptions(
        {"--input-api=Jack", "--input-device= USB Mic ", "--pitch-meter",
         "--pitch-log=/t/take.csv"},
        FakeEnvironment({{"KANVOXER_INPUT_API", "alsa"}, {"KANVOXER_INPUT_DEVICE", "hw:1"}}));
    EXPECT_EQ(o.inputApi, QStringLiteral("jack"));
    EXPECT_EQ(o.inputDevice, QStringLiteral("USB Mic"));
    EXPECT_TRUE(o.pitchMeter);
    EXPECT_EQ(o.pitchLog, QStringLiteral("/t/take.csv"));
    EXPECT_TRUE(o.problems.isEmpty());
    const DeviceOptions env =
        ParseDeviceOptions({}, FakeEnvironment({{"KANVOXER_INPUT_API", "alsa"}}));
    EXPECT_EQ(env.inputApi, QStringLiteral("alsa"));
}

// Precedence is decided per option: --audio-api and --lead come from the command line, while the
// MIDI system and the SoundFont fall back to the environment.
TEST(DeviceOptions, TheCommandLineWinsOverTheEnvironment) {
    const DeviceOptions o = ParseDeviceOptions(
        {"--audio-api=alsa", "--lead=30"}, FakeEnvironment({{"KANVOXER_AUDIO_API", "jack"},
                                                            {"KANVOXER_MIDI_API", "all"},
                                                            {"KANVOXER_LEAD", "fast"},
                                                            {"KANVOXER_SOUNDFONT", kSoundFont}}));
    EXPECT_EQ(o.audioApi, QStringLiteral("alsa"));
    EXPECT_EQ(o.midiApi, QStringLiteral("all"));
    EXPECT_EQ(o.leadMs, 30);
    EXPECT_EQ(o.soundFont, kSoundFont);
    // The environment's bad lead was never used: nothing to tell.
    EXPECT_TRUE(o.problems.isEmpty()) << o.problems.join('\n').toStdString();
}

// On the command line every bad value stops the start, with one line that
// names the option and what it takes.
struct BadArgument {
    const char* name;
    const char* argument;
    // Text the error line must hold besides the option's name, such as the list of accepted values
    // or a range bound.
    const char* told;  // what the line must hold besides the option's name
};
void PrintTo(const BadArgument& row, std::ostream* os) { *os << row.name; }

// The lead rows show the bounds the line names: 5 is below 20 and names 20, while 201 is above 200
// and names 200.
const BadArgument kBad[] = {
    {"UnknownMidi", "--midi-api=coremidi", "(alsa, jack, all)"},
    {"UnknownAudio", "--audio-api=asio", "(pulse, alsa, jack, null)"},
    {"UnknownInput", "--input-api=foo", "(pulse, alsa, jack, null)"},
    {"LeadTooShort", "--lead=5", "20"},
    {"LeadTooLong", "--lead=201", "200"},
    {"LeadNotANumber", "--lead=abc", "'abc'"},
    {"LogWithoutFile", "--pitch-log=", "--pitch-log"},
    {"SoundFontMissing", "--soundfont=/nonexistent.sf2", "ファイルがありません"},
    {"SoundFontIsAFolder", "--soundfont=/", "ファイルではありません"},
    {"SoundFontIsText", "--soundfont=" KANVOXER_TEST_DATA "/memory/letter.txt",
     "SoundFont (.sf2) ではありません"},
    {"UnknownLanguage", "--lang=fr", "(ja, en)"},
    {"UnknownOption", "--volume=3", "volume"},
    {"OptionWithoutValue", "--lead", "--lead"},
    {"MeterWithValue", "--pitch-meter=yes", "--pitch-meter"},
};

class BadArgumentTest : public ::testing::TestWithParam<BadArgument> {};

// Each argument is parsed on its own, so exactly one problem is expected, and the error must fit
// on one line.
TEST_P(BadArgumentTest, StopsTheStartWithOneLine) {
    const BadArgument& b = GetParam();
    const QString argument = QString::fromUtf8(b.argument);
    const DeviceOptions o = ParseDeviceOptions({argument}, FakeEnvironment({}));
    EXPECT_EQ(o.problems.size(), 1);
    EXPECT_FALSE(o.error.isEmpty());
    EXPECT_FALSE(o.error.contains('\n')) << o.error.toStdString();
    // Qt's own lines (an unknown option, a missing value) name it without dashes.
    const QString option = argument.section('=', 0, 0).mid(2);
    EXPECT_TRUE(o.error.contains(option)) << o.error.toStdString();
    EXPECT_TRUE(o.error.contains(QString::fromUtf8(b.told))) << o.error.toStdString();
    // A bad command line leaves every value at its default and reports nothing under the
    // environment, so the start stops instead of running half-configured.
    EXPECT_TRUE(o.environmentProblems.isEmpty());
    EXPECT_TRUE(o.midiApi.isEmpty());
    EXPECT_TRUE(o.audioApi.isEmpty());
    EXPECT_TRUE(o.soundFont.isEmpty());
    EXPECT_EQ(o.leadMs, 0);
    EXPECT_TRUE(o.documentPath.isEmpty());
    // And the program answers it without a window.
    const QByteArray raw = argument.toLocal8Bit();
    const char* argv[] = {"kanvoxer", raw.constData()};
    // The raw-argv classifier must agree with the parser, so a bad argument ends the start before
    // any window is made.
    EXPECT_EQ(ClassifyCommandLine(2, argv), StartKind::BadCommandLine);
}

INSTANTIATE_TEST_SUITE_P(DeviceOptions, BadArgumentTest, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

// A bad value in the environment (a desktop start has no terminal) keeps the
// default and is told in a box; the start goes on.
struct BadEnvironment {
    const char* name;
    const char* variable;
    const char* value;
};

// Prints the row as VARIABLE=value, which is more telling in a failure than the row's name.
void PrintTo(const BadEnvironment& b, std::ostream* os) { *os << b.variable << '=' << b.value; }

const BadEnvironment kBadEnvironment[] = {
    {"Midi", "KANVOXER_MIDI_API", "foo"},
    {"Audio", "KANVOXER_AUDIO_API", "foo"},
    {"Input", "KANVOXER_INPUT_API", "foo"},
    {"LeadNotANumber", "KANVOXER_LEAD", "abc"},
    {"LeadTooShort", "KANVOXER_LEAD", "5"},
    {"SoundFontMissing", "KANVOXER_SOUNDFONT", "/nonexistent.sf2"},
};

class BadEnvironmentTest : public ::testing::TestWithParam<BadEnvironment> {};

// A bad variable leaves error empty, so the start goes on. Exactly one environment problem is
// recorded, prefixed with the variable's name and a colon, and every value stays at its default.
TEST_P(BadEnvironmentTest, KeepsTheDefaultAndIsToldInABox) {
    const BadEnvironment& b = GetParam();
    const DeviceOptions o =
        ParseDeviceOptions({}, FakeEnvironment({{b.variable, QString::fromUtf8(b.value)}}));
    EXPECT_TRUE(o.error.isEmpty()) << o.error.toStdString();
    ASSERT_EQ(o.environmentProblems.size(), 1);
    EXPECT_TRUE(o.environmentProblems[0].startsWith(QString::fromUtf8(b.variable) + ':'))
        << o.environmentProblems[0].toStdString();
    EXPECT_TRUE(o.midiApi.isEmpty());
    EXPECT_TRUE(o.audioApi.isEmpty());
    EXPECT_TRUE(o.inputApi.isEmpty());
    EXPECT_TRUE(o.soundFont.isEmpty());
    EXPECT_EQ(o.leadMs, 0);

    // MessageRecorder captures the box: one fixed text, with the problem list as its details.
    MessageRecorder messages;
    ReportEnvironmentProblems(o);
    EXPECT_EQ(messages.texts, QStringList({"環境変数の値を使えないため、既定の値で起動します。"}));
    EXPECT_EQ(messages.details, o.environmentProblems);
}

INSTANTIATE_TEST_SUITE_P(DeviceOptions, BadEnvironmentTest, ::testing::ValuesIn(kBadEnvironment),
                         [](const auto& info) { return std::string(info.param.name); });

// Without any problems, ReportEnvironmentProblems shows no box at all.
TEST(DeviceOptions, NothingToTellWithoutProblems) {
    MessageRecorder messages;
    ReportEnvironmentProblems(ParseDeviceOptions({}, FakeEnvironment({})));
    EXPECT_TRUE(messages.texts.isEmpty());
}

// "-h", "-?" and "--help" all ask for help, "-v" and "--version" ask for the version, and the
// classifier maps each of them to Information.
TEST(DeviceOptions, HelpAndVersionInEveryForm) {
    struct Row {
        const char* argument;
        bool help, version;
    };
    for (const Row& row :
         {Row{"--help", true, false}, Row{"-h", true, false}, Row{"-?", true, false},
          Row{"--version", false, true}, Row{"-v", false, true}}) {
        const DeviceOptions o =
            ParseDeviceOptions({QString::fromUtf8(row.argument)}, FakeEnvironment({}));
        EXPECT_EQ(o.showHelp, row.help) << row.argument;
        EXPECT_EQ(o.showVersion, row.version) << row.argument;
        EXPECT_TRUE(o.error.isEmpty()) << row.argument;
        const char* argv[] = {"kanvoxer", row.argument};
        EXPECT_EQ(ClassifyCommandLine(2, argv), StartKind::Information) << row.argument;
    }
}

// Before Qt has taken its own options off the command line: they are no
// unknown options, and after "--" everything is a document's name.
TEST(DeviceOptions, TheRawCommandLineDecidesWhetherAWindowIsNeeded) {
    struct Row {
        std::vector<const char*> argv;
        StartKind kind;
    };
    // Qt's own options (-platform with its separate value, -style=fusion, -reverse) are not
    // unknown options; "--help" after "--" is a document name, so the start opens a window.
    const Row rows[] = {
        {{"kanvoxer"}, StartKind::Window},
        {{"kanvoxer", "--lead=40", "scales.kvx"}, StartKind::Window},
        {{"kanvoxer", "-platform", "offscreen", "-style=fusion", "-reverse", "a.kvx"},
         StartKind::Window},
        {{"kanvoxer", "--", "--help"}, StartKind::Window},
        {{"kanvoxer", "-platform", "offscreen", "--version"}, StartKind::Information},
        {{"kanvoxer", "--volume=3"}, StartKind::BadCommandLine},
        {{"kanvoxer", "--soundfont"}, StartKind::BadCommandLine},
        {{"kanvoxer", "--lang=en"}, StartKind::Window},
        {{"kanvoxer", "--lang=de"}, StartKind::BadCommandLine},
        {{"kanvoxer", "--lead=5", "a.kvx"}, StartKind::BadCommandLine},
        {{"kanvoxer", "-platform", "offscreen", "--audio-api=foo"}, StartKind::BadCommandLine},
    };
    // line joins the arguments into readable text for the failure message only.
    for (const Row& row : rows) {
        std::string line;
        for (const char* a : row.argv) line += std::string(a) + " ";
        EXPECT_EQ(ClassifyCommandLine(int(row.argv.size()), row.argv.data()), row.kind) << line;
    }
}

// --help names every option with its environment variable, and the document.
TEST(DeviceOptions, HelpListsTheOptionsAndTheirVariables) {
    const QString help = DeviceOptionsHelp();
    for (const char* text : {"--midi-api", "KANVOXER_MIDI_API", "--audio-api", "KANVOXER_AUDIO_API",
                             "--soundfont", "KANVOXER_SOUNDFONT", "--lead", "KANVOXER_LEAD",
                             "--lang", "--help", "--version", "document.kvx"})
        EXPECT_TRUE(help.contains(QLatin1String(text))) << text << "\n" << help.toStdString();
}

// After "--" even an argument that starts with dashes is the document; the second name is one
// problem too many, and the first name is kept.
TEST(DeviceOptions, OneDocumentOnlyAndDashDashEndsTheOptions) {
    const DeviceOptions o =
        ParseDeviceOptions({"--", "--odd name.kvx", "second.kvx"}, FakeEnvironment({}));
    EXPECT_EQ(o.documentPath, QStringLiteral("--odd name.kvx"));
    EXPECT_EQ(o.problems.size(), 1);
}

}  // namespace

// The language value is lowercased and trimmed, whether given after "=" or as the next argument,
// and when it is given twice the last one wins; when it is not given, the language stays empty.
TEST(DeviceOptions, TheLanguageInAnyCaseAndTheLastOneGiven) {
    struct Row {
        QStringList arguments;
        const char* language;
    };
    const Row rows[] = {{{}, ""},
                        {{"--lang=ja"}, "ja"},
                        {{"--lang=EN"}, "en"},
                        {{"--lang", " en "}, "en"},
                        {{"--lang=en", "--lang=ja"}, "ja"}};
    for (const Row& row : rows) {
        const DeviceOptions o = ParseDeviceOptions(row.arguments, FakeEnvironment({}));
        EXPECT_EQ(o.language, QString::fromLatin1(row.language))
            << row.arguments.join(' ').toStdString();
        EXPECT_TRUE(o.error.isEmpty()) << o.error.toStdString();
    }
}

}  // namespace test_device_options
