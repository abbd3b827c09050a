// The command line and the environment.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/DeviceOptions.h"

namespace {

EnvironmentReader FakeEnvironment(std::map<std::string, QString> values) {
    return [values](const char* name) {
        auto it = values.find(name);
        return it == values.end() ? QString() : it->second;
    };
}

TEST(DeviceOptions, NoArgumentsGiveTheDefaults) {
    const DeviceOptions o = ParseDeviceOptions({}, FakeEnvironment({}));
    EXPECT_TRUE(o.midiApi.isEmpty());
    EXPECT_TRUE(o.audioApi.isEmpty());
    EXPECT_TRUE(o.soundFont.isEmpty());
    EXPECT_EQ(o.leadMs, 0);
    EXPECT_TRUE(o.documentPath.isEmpty());
    EXPECT_TRUE(o.problems.isEmpty());
}

TEST(DeviceOptions, OptionsAndTheDocument) {
    const DeviceOptions o = ParseDeviceOptions(
        {"--midi-api=JACK", "--audio-api=null", "--soundfont=/sf/gm.sf2", "--lead=40",
         "scales.kvx"},
        FakeEnvironment({}));
    EXPECT_EQ(o.midiApi, QStringLiteral("jack"));
    EXPECT_EQ(o.audioApi, QStringLiteral("null"));
    EXPECT_EQ(o.soundFont, QStringLiteral("/sf/gm.sf2"));
    EXPECT_EQ(o.leadMs, 40);
    EXPECT_EQ(o.documentPath, QStringLiteral("scales.kvx"));
    EXPECT_TRUE(o.problems.isEmpty());
}

TEST(DeviceOptions, ThePitchMeterOptions) {
    const DeviceOptions none = ParseDeviceOptions({}, FakeEnvironment({}));
    EXPECT_FALSE(none.pitchMeter);
    EXPECT_TRUE(none.inputApi.isEmpty());
    EXPECT_TRUE(none.inputDevice.isEmpty());
    EXPECT_TRUE(none.pitchLog.isEmpty());
    const DeviceOptions o = ParseDeviceOptions(
        {"--input-api=Jack", "--input-device= USB Mic ", "--pitch-meter", "--pitch-log=/t/take.csv"},
        FakeEnvironment({{"KANVOXER_INPUT_API", "alsa"}, {"KANVOXER_INPUT_DEVICE", "hw:1"}}));
    EXPECT_EQ(o.inputApi, QStringLiteral("jack"));
    EXPECT_EQ(o.inputDevice, QStringLiteral("USB Mic"));
    EXPECT_TRUE(o.pitchMeter);
    EXPECT_EQ(o.pitchLog, QStringLiteral("/t/take.csv"));
    EXPECT_TRUE(o.problems.isEmpty());
    const DeviceOptions env = ParseDeviceOptions({}, FakeEnvironment({{"KANVOXER_INPUT_API", "alsa"}}));
    EXPECT_EQ(env.inputApi, QStringLiteral("alsa"));
}

TEST(DeviceOptions, TheCommandLineWinsOverTheEnvironment) {
    const DeviceOptions o =
        ParseDeviceOptions({"--audio-api=alsa"}, FakeEnvironment({{"KANVOXER_AUDIO_API", "jack"},
                                                                  {"KANVOXER_MIDI_API", "all"},
                                                                  {"KANVOXER_LEAD", "100"},
                                                                  {"KANVOXER_SOUNDFONT", "/f"}}));
    EXPECT_EQ(o.audioApi, QStringLiteral("alsa"));
    EXPECT_EQ(o.midiApi, QStringLiteral("all"));
    EXPECT_EQ(o.leadMs, 100);
    EXPECT_EQ(o.soundFont, QStringLiteral("/f"));
}

struct BadArgument {
    const char* name;
    const char* argument;
};
void PrintTo(const BadArgument& row, std::ostream* os) { *os << row.name; }

const BadArgument kBad[] = {
    {"UnknownMidi", "--midi-api=coremidi"}, {"UnknownAudio", "--audio-api=asio"},
    {"LeadTooShort", "--lead=19"},          {"LeadTooLong", "--lead=201"},
    {"LeadNotANumber", "--lead=fast"},      {"UnknownOption", "--volume=3"},
    {"OptionWithoutValue", "--lead"},       {"UnknownInput", "--input-api=asio"},
    {"LogWithoutFile", "--pitch-log="},     {"MeterWithValue", "--pitch-meter=yes"},
};

class BadArgumentTest : public ::testing::TestWithParam<BadArgument> {};

TEST_P(BadArgumentTest, IsReportedAndTheDefaultKept) {
    const DeviceOptions o =
        ParseDeviceOptions({QString::fromUtf8(GetParam().argument)}, FakeEnvironment({}));
    EXPECT_EQ(o.problems.size(), 1);
    EXPECT_TRUE(o.midiApi.isEmpty());
    EXPECT_TRUE(o.audioApi.isEmpty());
    EXPECT_EQ(o.leadMs, 0);
    EXPECT_TRUE(o.documentPath.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(DeviceOptions, BadArgumentTest, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

// An option the program does not know, or one without its value, stops the
// start; a value it does not know only keeps the default.
TEST(DeviceOptions, OnlyUnknownOptionsAndMissingValuesStopTheStart) {
    struct Row {
        const char* argument;
        bool stops;
    };
    for (const Row& row : {Row{"--volume=3", true}, Row{"--lead", true}, Row{"-x", true},
                           Row{"--lead=fast", false}, Row{"--midi-api=coremidi", false},
                           Row{"--lang=fr", true}, Row{"--lang", true}, Row{"--lang=", true}}) {
        const DeviceOptions o =
            ParseDeviceOptions({QString::fromUtf8(row.argument)}, FakeEnvironment({}));
        EXPECT_EQ(!o.error.isEmpty(), row.stops) << row.argument;
        EXPECT_FALSE(o.error.contains('\n')) << row.argument;
    }
}

TEST(DeviceOptions, HelpAndVersionInEveryForm) {
    struct Row {
        const char* argument;
        bool help, version;
    };
    for (const Row& row : {Row{"--help", true, false}, Row{"-h", true, false},
                           Row{"-?", true, false}, Row{"--version", false, true},
                           Row{"-v", false, true}}) {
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
    };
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

TEST(DeviceOptions, OneDocumentOnlyAndDashDashEndsTheOptions) {
    const DeviceOptions o =
        ParseDeviceOptions({"--", "--odd name.kvx", "second.kvx"}, FakeEnvironment({}));
    EXPECT_EQ(o.documentPath, QStringLiteral("--odd name.kvx"));
    EXPECT_EQ(o.problems.size(), 1);
}

}  // namespace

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
        EXPECT_EQ(o.language, QString::fromLatin1(row.language)) << row.arguments.join(' ').toStdString();
        EXPECT_TRUE(o.error.isEmpty()) << o.error.toStdString();
    }
}
