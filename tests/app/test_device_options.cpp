// The command line and the environment.
#include <gtest/gtest.h>

#include <map>
#include <string>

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

TEST(DeviceOptions, OneDocumentOnlyAndDashDashEndsTheOptions) {
    const DeviceOptions o =
        ParseDeviceOptions({"--", "--odd name.kvx", "second.kvx"}, FakeEnvironment({}));
    EXPECT_EQ(o.documentPath, QStringLiteral("--odd name.kvx"));
    EXPECT_EQ(o.problems.size(), 1);
}

}  // namespace
