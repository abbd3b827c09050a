// The embedded General MIDI synthesizer, rendered offline (no audio stream):
// programs, the GS scale tuning, the tuning parameters, reset, and the long
// message protocol. Pitches are measured against an untuned render of the
// same preset and key, since GM presets are not all tuned exactly.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <map>
#include <mutex>
#include <thread>

#include "common/MessageRecorder.h"
#include "midi/GsScaleTuning.h"
#include "midi/NoteEvent.h"
#include "midi/device/CFluidSynthOut.h"
#include "midi/test_fluidsynth_pitch.h"
#include "sound/AudioOutputNotices.h"
#include "tuning/BaseFrequency.h"
#include "tuning/CTemperamentTable.h"
#include "tuning/ScaleTuning.h"

namespace test_fluidsynth {

namespace {

using gmtest::Cents;
using gmtest::kClearProgram;
using gmtest::kRate;
using gmtest::kTimGm6mb;
using gmtest::Peak;

std::unique_ptr<CFluidSynthOut> OpenGm() {
    return std::make_unique<CFluidSynthOut>(CFluidSynthOut::AudioApi::Null,
                                            QStringList{kTimGm6mb});
}

// The next `seconds` of the device's output, left and right mixed. Whole
// blocks of FluidSynth's 64 frames, so that a note sent between two renders
// starts at the first frame of the second.
std::vector<float> Render(CFluidSynthOut& gm, double seconds) {
    const int frames = (int(seconds * kRate) + 63) / 64 * 64;
    const size_t n = size_t(frames);
    std::vector<float> left(n), right(n), mono(n);
    EXPECT_TRUE(gm.RenderOffline(left.data(), right.data(), frames));
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (left[i] + right[i]);
    return mono;
}

uint32_t Cc(int number, int value, int channel = 0) {
    return NoteEvent::Make(uint8_t(0xB0 | channel), uint8_t(number), uint8_t(value));
}
uint32_t NoteOn(int key, int channel = 0) {
    return NoteEvent::Make(uint8_t(0x90 | channel), uint8_t(key), 100);
}
uint32_t NoteOff(int key, int channel = 0) {
    return NoteEvent::Make(uint8_t(0x80 | channel), uint8_t(key), 100);
}

void Send(CFluidSynthOut& gm, std::initializer_list<uint32_t> words) {
    for (uint32_t w : words) EXPECT_EQ(gm.SendShort(w), MidiOutError::None) << std::hex << w;
}

// Plays `key`, skips 0.1 s of attack, measures 1 s of it and cuts it again.
double PlayedFrequency(CFluidSynthOut& gm, int key, double expectedCents = 0.0, int channel = 0) {
    Send(gm, {NoteOn(key, channel)});
    Render(gm, 0.1);
    const std::vector<float> tone = Render(gm, 1.0);
    Send(gm, {NoteOff(key, channel)});
    gm.Reset();
    Render(gm, 0.01);
    return gmtest::MeasureFrequency(
        tone, gmtest::NominalFrequency(key) * std::pow(2.0, expectedCents / 1200.0));
}

// The untuned pitch of the clear preset at `key`, from a fresh device.
double Untuned(int key) {
    static std::map<int, double> cache;
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    auto gm = OpenGm();
    Send(*gm, {NoteEvent::ProgramChange(kClearProgram)});
    const double f = PlayedFrequency(*gm, key);
    cache[key] = f;
    return f;
}

// The scale-tuning message for part 1 with data byte m = cents[(m - k) mod 12]
// + 64: the temperament turned up by k semitones, as the program sends it
// for a phrase played k semitones higher.
std::vector<uint8_t> GsMessage(const std::array<int, 12>& cents, int rotation = 0) {
    std::vector<uint8_t> m = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x40};
    for (int pc = 0; pc < 12; ++pc)
        m.push_back(uint8_t(cents[size_t((pc - rotation + 12) % 12)] + 64));
    int sum = 0;
    for (size_t i = 5; i < 20; ++i) sum += m[i];
    m.push_back(uint8_t((128 - sum % 128) % 128));
    m.push_back(0xF7);
    return m;
}

struct GmFixture : ::testing::Test {
    std::unique_ptr<CFluidSynthOut> gm;

    void SetUp() override {
        gm = OpenGm();
        ASSERT_TRUE(gm->HasInstruments()) << kTimGm6mb << " is missing: install timgm6mb-soundfont";
        EXPECT_FALSE(gm->HasAudioStream());
        Send(*gm, {NoteEvent::ProgramChange(kClearProgram)});
    }

    // A system-exclusive message, taken before the call returns.
    void SendLong(const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(gm->Send(bytes), MidiOutError::None);
    }

    // Cents by which `key` now sounds away from its untuned pitch.
    double Offset(int key, double expectedCents, int channel = 0) {
        return Cents(PlayedFrequency(*gm, key, expectedCents, channel), Untuned(key));
    }
};

// The sequences as the base-frequency setting sends them: data entry MSB,
// then LSB, then the null parameter.
void SendCoarse(CFluidSynthOut& gm, int msb) {
    Send(gm, {Cc(101, 0), Cc(100, 2), Cc(6, msb), Cc(100, 127), Cc(101, 127)});
}
void SendFine(CFluidSynthOut& gm, int msb, int lsb) {
    Send(gm, {Cc(101, 0), Cc(100, 1), Cc(6, msb), Cc(38, lsb), Cc(100, 127), Cc(101, 127)});
}

// --- opening ---

TEST(FluidSynthOut, NamesItselfAndReadsTheAudioOption) {
    EXPECT_EQ(CFluidSynthOut::DisplayName(), QStringLiteral("内蔵 GM 音源"));
    const std::pair<const char*, CFluidSynthOut::AudioApi> rows[] = {
        {"pulse", CFluidSynthOut::AudioApi::Pulse}, {"alsa", CFluidSynthOut::AudioApi::Alsa},
        {"jack", CFluidSynthOut::AudioApi::Jack},   {"null", CFluidSynthOut::AudioApi::Null},
        {"", CFluidSynthOut::AudioApi::Default},    {"oss", CFluidSynthOut::AudioApi::Default}};
    for (const auto& [name, api] : rows)
        EXPECT_EQ(CFluidSynthOut::AudioApiFromName(QString::fromLatin1(name)), api) << name;
}

TEST(FluidSynthOut, TriesTheUsersSoundFontFirstThenTheInstalledOnes) {
    const QStringList plain = CFluidSynthOut::SoundFontCandidates();
    EXPECT_EQ(plain, (QStringList{"/usr/share/sounds/sf2/FluidR3_GM.sf2", kTimGm6mb,
                                  "/usr/share/sounds/sf2/default-GM.sf2"}));
    const QStringList own = CFluidSynthOut::SoundFontCandidates("/home/u/piano.sf2");
    EXPECT_EQ(own.first(), "/home/u/piano.sf2");
    EXPECT_EQ(own.mid(1), plain);
}

TEST(FluidSynthOut, SkipsMissingAndUnreadableSoundFonts) {
    QTemporaryDir dir;
    const QString junk = dir.filePath("junk.sf2");
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF, but not a SoundFont");
    file.close();
    CFluidSynthOut gm(CFluidSynthOut::AudioApi::Null,
                      {dir.filePath("missing.sf2"), junk, kTimGm6mb});
    EXPECT_TRUE(gm.HasInstruments());
    EXPECT_EQ(gm.SoundFontPath(), kTimGm6mb);
}

TEST(FluidSynthOut, WithoutSoundFontOpensSilentAndAcceptsEverything) {
    CFluidSynthOut gm(CFluidSynthOut::AudioApi::Null, {"/nonexistent/none.sf2"});
    EXPECT_FALSE(gm.HasInstruments());
    EXPECT_TRUE(gm.SoundFontPath().isEmpty());
    Send(gm, {NoteEvent::ProgramChange(0), NoteOn(60), Cc(7, 100)});
    EXPECT_EQ(Peak(Render(gm, 0.2)), 0.0f);
    EXPECT_EQ(gm.Send(GsMessage({})), MidiOutError::None);
    gm.Reset();
}

// An audio API that cannot open (here: JACK with a server name nobody runs):
// the user is told why and what to do, and the device works on, rendering on
// the null device at real-time pace. A second failure says nothing new.
TEST(FluidSynthOut, OpensWithoutItsAudioStream) {
    const QByteArray saved = qgetenv("JACK_DEFAULT_SERVER");
    const QByteArray savedNoStart = qgetenv("JACK_NO_START_SERVER");
    qputenv("JACK_DEFAULT_SERVER", "kanvoxer-nobody-runs-this");
    qputenv("JACK_NO_START_SERVER", "1");
    {
        MessageRecorder messages;
        CFluidSynthOut::ReportNextOpenFailure();
        CFluidSynthOut gm(CFluidSynthOut::AudioApi::Jack, {kTimGm6mb});
        EXPECT_FALSE(gm.HasAudioStream());
        EXPECT_TRUE(gm.OnNullDevice());
        EXPECT_TRUE(gm.HasInstruments());
        AudioOutputNotices::Flush();  // not waiting for the other synthesizer's report
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_EQ(messages.icons[0], MessageIcon::Error);
        EXPECT_TRUE(messages.details[0].startsWith(QStringLiteral("jack: ")))
            << messages.details[0].toStdString();
        EXPECT_TRUE(messages.details[0].contains(QStringLiteral("--audio-api")));
        EXPECT_TRUE(gm.AudioError().startsWith(QStringLiteral("jack: ")));
        Send(gm, {NoteOn(69), NoteOff(69)});
        // The null device is the one renderer now.
        std::vector<float> l(64), r(64);
        EXPECT_FALSE(gm.RenderOffline(l.data(), r.data(), 64));

        CFluidSynthOut again(CFluidSynthOut::AudioApi::Jack, {kTimGm6mb});
        EXPECT_TRUE(again.OnNullDevice());
        AudioOutputNotices::Flush();
        EXPECT_EQ(messages.texts.size(), 1) << "the same failure is told once";
    }
    CFluidSynthOut::ReportNextOpenFailure();
    if (saved.isNull())
        qunsetenv("JACK_DEFAULT_SERVER");
    else
        qputenv("JACK_DEFAULT_SERVER", saved);
    if (savedNoStart.isNull())
        qunsetenv("JACK_NO_START_SERVER");
    else
        qputenv("JACK_NO_START_SERVER", savedNoStart);
}

// --- short messages ---

TEST_F(GmFixture, EveryProgramSounds) {
    for (int program = 0; program < 128; ++program) {
        Send(*gm, {NoteEvent::ProgramChange(uint8_t(program)), NoteOn(60)});
        EXPECT_GT(Peak(Render(*gm, 0.5)), 1e-3f) << "program " << program;
        gm->Reset();
        Render(*gm, 0.01);
    }
}

// Similarity of two equally long renders: 1 for the same waveform.
double Correlation(const std::vector<float>& a, const std::vector<float>& b) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return ab / std::sqrt(aa * bb);
}

TEST(FluidSynthOut, ProgramChangeChangesTheSound) {
    auto render = [](int program) {
        auto gm = OpenGm();
        Send(*gm, {NoteEvent::ProgramChange(uint8_t(program)), NoteOn(60)});
        return Render(*gm, 0.5);
    };
    const auto piano = render(0);
    EXPECT_GT(Correlation(piano, render(0)), 0.999) << "rendering is repeatable";
    for (int program : {19, 40, 73, 80})
        EXPECT_LT(Correlation(piano, render(program)), 0.5) << program;
}

TEST_F(GmFixture, ANoteSoundsFromThePeriodAfterItsSend) {
    const int period = int(CFluidSynthOut::kPeriodFrames);
    EXPECT_EQ(Peak(Render(*gm, period / kRate)), 0.0f);
    Send(*gm, {NoteOn(69)});
    const auto next = Render(*gm, period / kRate);
    EXPECT_GT(Peak(next), 1e-4f);
}

TEST_F(GmFixture, VelocityZeroAndNoteOffEndTheNote) {
    for (uint32_t off : {NoteOff(69), NoteEvent::Make(0x90, 69, 0)}) {
        Send(*gm, {NoteOn(69)});
        Render(*gm, 0.2);
        Send(*gm, {off});
        // The ocarina's release is short: two seconds later it is gone.
        EXPECT_LT(Peak(Render(*gm, 2.0), size_t(1.9 * kRate)), 1e-4f) << std::hex << off;
    }
}

struct ShortRow {
    const char* name;
    std::vector<uint32_t> before;  // sent before the note on channel 1
    bool silent;
    double cents;  // expected pitch offset when not silent
};

void PrintTo(const ShortRow& row, std::ostream* os) { *os << row.name; }

class ShortMessages : public GmFixture, public ::testing::WithParamInterface<ShortRow> {};

TEST_P(ShortMessages, ReachTheSynthesizer) {
    const ShortRow& row = GetParam();
    for (uint32_t w : row.before) EXPECT_EQ(gm->SendShort(w), MidiOutError::None) << std::hex << w;
    if (row.silent) {
        Send(*gm, {NoteOn(69)});
        EXPECT_LT(Peak(Render(*gm, 0.5)), 1e-4f);  // below -80 dB
    } else {
        // FluidSynth bends by 12700 cents x range / 128 (the SoundFont's
        // default modulator): 99.2 cents per semitone of range, 0.8 % short.
        EXPECT_NEAR(Offset(69, row.cents), row.cents, 0.5 + std::fabs(row.cents) * 0.009);
    }
}

INSTANTIATE_TEST_SUITE_P(
    FluidSynthOut, ShortMessages,
    ::testing::Values(
        ShortRow{"VolumeZero", {Cc(7, 0)}, true, 0},
        ShortRow{"ExpressionZero", {Cc(11, 0)}, true, 0},
        // Bend range 2 semitones: 0x3000 is half way up.
        ShortRow{"PitchBendUpOneSemitone", {0x006000E0}, false, 100},
        ShortRow{"PitchBendCentre", {0x004000E0}, false, 0},
        // The bend range is a registered parameter that FluidSynth handles.
        ShortRow{"BendRangeTwelve",
                 {Cc(101, 0), Cc(100, 0), Cc(6, 12), 0x007F7FE0},
                 false,
                 1200.0 * 8191 / 8192},
        ShortRow{"OtherChannelLeavesChannelOne", {0x000000C1, 0x003FE1, Cc(7, 0, 1)}, false, 0},
        ShortRow{"SystemRealTimeIgnored", {0xF8, 0xFE, 0xFF}, false, 0},
        // Pressure would add vibrato through the SoundFont's default
        // modulators: at 0 they are taken and leave the pitch alone.
        ShortRow{"PressureAndModulationAtZero",
                 {NoteEvent::Make(0xD0, 0, 0), NoteEvent::Make(0xA0, 69, 0), Cc(1, 0)},
                 false,
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GmFixture, RefusesAWordWithoutStatusByte) {
    EXPECT_EQ(gm->SendShort(0x00643C), MidiOutError::InvalidMessage);
}

TEST_F(GmFixture, NotesOnOtherChannelsSound) {
    Send(*gm, {NoteOn(60, 1), NoteOn(38, 9)});
    EXPECT_GT(Peak(Render(*gm, 0.3)), 1e-3f);
}

// --- the GS scale-tuning message ---

struct GsRow {
    const char* name;
    std::array<int, 12> cents;
    int rotation;
};

void PrintTo(const GsRow& row, std::ostream* os) { *os << row.name; }

class GsTuning : public GmFixture, public ::testing::WithParamInterface<GsRow> {};

TEST_P(GsTuning, MovesEachPitchClassByItsCents) {
    const GsRow& row = GetParam();
    SendLong(GsMessage(row.cents, row.rotation));
    for (int key = 60; key < 72; ++key) {
        const double expected = row.cents[size_t((key % 12 - row.rotation + 12) % 12)];
        EXPECT_NEAR(Offset(key, expected), expected, 0.5) << "key " << key;
    }
}

INSTANTIATE_TEST_SUITE_P(
    FluidSynthOut, GsTuning,
    ::testing::Values(GsRow{"Equal", {}, 0},
                      GsRow{"Extremes", {63, -64, 10, -10, 5, -5, 20, -20, 33, -33, 1, -1}, 0},
                      GsRow{"Meantone", {10, -14, 3, 21, -3, 14, -10, 7, -17, 0, 17, -7}, 0},
                      // Slot 3: the deviation written for A (+30) moves to C.
                      GsRow{"RotatedBy3", {0, 0, 0, 0, 0, 0, 0, 0, 0, 30, 0, 0}, 3},
                      GsRow{"RotatedBy11", {10, -14, 3, 21, -3, 14, -10, 7, -17, 0, 17, -7}, 11}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GmFixture, GsTuningRetunesASoundingNote) {
    Send(*gm, {NoteOn(69)});
    Render(*gm, 0.2);
    std::array<int, 12> cents{};
    cents[9] = -25;
    SendLong(GsMessage(cents));
    Render(*gm, 0.05);
    const double f =
        gmtest::MeasureFrequency(Render(*gm, 1.0), 440.0 * std::pow(2.0, -25 / 1200.0));
    EXPECT_NEAR(Cents(f, Untuned(69)), -25.0, 0.5);
}

TEST_F(GmFixture, GsTuningLeavesTheOtherChannels) {
    Send(*gm, {NoteEvent::Make(0xC1, kClearProgram, 0)});
    SendLong(GsMessage({20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20}));
    EXPECT_NEAR(Offset(69, 0.0, 1), 0.0, 0.5);
    EXPECT_NEAR(Offset(69, 20.0, 0), 20.0, 0.5);
}

// A −30-cent scale tuning spoilt in one way.
struct CorruptRow {
    const char* name;
    int at;  // the byte set to `value`; -1: none
    int value;
    bool fixSum;  // checksum made right again, so that only that byte is wrong
    int resize;   // a data byte removed (-1) or added (+1)
};

void PrintTo(const CorruptRow& row, std::ostream* os) { *os << row.name; }

std::vector<uint8_t> Spoilt(const CorruptRow& row) {
    auto m = GsMessage({-30, -30, -30, -30, -30, -30, -30, -30, -30, -30, -30, -30});
    if (row.at >= 0) m[size_t(row.at)] = uint8_t(row.value);
    if (row.fixSum) {
        int sum = 0;
        for (size_t i = 5; i < 20; ++i) sum += m[i];
        m[20] = uint8_t((128 - sum % 128) % 128);
    }
    if (row.resize < 0) m.erase(m.begin() + 19);
    if (row.resize > 0) m.insert(m.begin() + 19, 0x40);
    return m;
}

class CorruptGs : public GmFixture, public ::testing::WithParamInterface<CorruptRow> {};

TEST_P(CorruptGs, ChangesNothing) {
    const std::array<int, 12> twenty = {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20};
    SendLong(GsMessage(twenty));
    // Completed like any long message, then ignored.
    SendLong(Spoilt(GetParam()));
    EXPECT_NEAR(Offset(69, 20.0), 20.0, 0.5);
}

// The good checksum of the -30 message is 0x57.
INSTANTIATE_TEST_SUITE_P(FluidSynthOut, CorruptGs,
                         ::testing::Values(CorruptRow{"BadChecksum", 20, 0x58, false, 0},
                                           CorruptRow{"OneByteShort", -1, 0, false, -1},
                                           CorruptRow{"OneByteLong", -1, 0, false, +1},
                                           CorruptRow{"AddressOfPart2", 6, 0x12, true, 0},
                                           CorruptRow{"AddressOfCSharp", 7, 0x41, true, 0},
                                           CorruptRow{"NotRoland", 1, 0x43, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GmFixture, OtherSysExIsCompletedAndIgnored) {
    Send(*gm, {Cc(7, 90), NoteEvent::ProgramChange(kClearProgram)});
    // GM System On and the GS reset would reset a module; here they change nothing.
    SendLong({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    SendLong({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
    SendFine(*gm, 0x45, 0x03);
    EXPECT_NEAR(Offset(69, 7.85), 7.85, 0.5);
}

// --- exact tuning: the scale tuning's exact cents and the base frequency ---

// The offset of `key` from its untuned pitch, measured over whole cycles of
// the synthesizer's dither, so to a few thousandths of a cent.
double ExactPitch(CFluidSynthOut& gm, int key, double expectedCents) {
    Send(gm, {NoteOn(key)});
    Render(gm, 0.15);
    const std::vector<float> tone = Render(gm, 1.0);
    Send(gm, {NoteOff(key)});
    gm.Reset();
    Render(gm, 0.02);
    return gmtest::MeasureFrequency(
        tone, gmtest::NominalFrequency(key) * std::pow(2.0, expectedCents / 1200.0), 40,
        6 * gmtest::kDitherCycle);
}

double UntunedExact(int key) {
    static std::map<int, double> cache;
    if (!cache.count(key)) {
        auto gm = OpenGm();
        Send(*gm, {NoteEvent::ProgramChange(kClearProgram)});
        cache[key] = ExactPitch(*gm, key, 0.0);
    }
    return cache[key];
}

// A temperament of the shipped definition file, turned and at a base
// frequency, sent as the program sends it: slot `rotation` of its messages
// with the exact cents beside it, then the registered tuning parameters.
struct ExactRow {
    const char* name;
    int temperament;  // entry of data/tuning.txt, 0 = equal temperament
    int rotation;
    double base;
    std::vector<int> keys;
};

void PrintTo(const ExactRow& row, std::ostream* os) { *os << row.name; }

class ExactTuning : public GmFixture, public ::testing::WithParamInterface<ExactRow> {
protected:
    static const CTemperamentTable& Shipped() {
        static const CTemperamentTable table = [] {
            CTemperamentTable t;
            QFile file(QStringLiteral(KANVOXER_SOURCE_DIR "/data/tuning.txt"));
            if (file.open(QIODevice::ReadOnly)) t.ParseTemperaments(file.readAll());
            return t;
        }();
        return table;
    }
};

// Every key within 0.05 cent of the exact pitch: the temperament's unrounded
// cents (not the whole cents of the message's bytes) plus the base
// frequency's 1200 log2(base / 440). Measured against the same preset and
// key untuned, to a few thousandths of a cent.
TEST_P(ExactTuning, EveryKeyWithinFiveHundredthsOfACentOfTheExactPitch) {
    const ExactRow& row = GetParam();
    ASSERT_GT(Shipped().EntryCount(), row.temperament) << "data/tuning.txt is missing";
    const std::array<double, 12>& cents = Shipped().Cents(row.temperament);
    TuningBytes bytes{};
    for (int pc = 0; pc < 12; ++pc) bytes[size_t(pc)] = TuningByte(cents[size_t(pc)]);
    const TuningMessageSet set = BuildTuningMessages(bytes.data());
    const std::span<const uint8_t> slot(set.data() + row.rotation * kTuningSlotSize,
                                        kTuningMessageLength);
    const std::array<double, 12> exactCents = GsScaleTuning::Rotated(cents, row.rotation);
    ASSERT_EQ(gm->SendScaleTuning(slot, exactCents), MidiOutError::None);
    bool coarseSent = false;
    for (uint32_t w : BaseTuningMessages(row.base, &coarseSent)) Send(*gm, {w});

    const double baseCents = 1200.0 * std::log2(row.base / 440.0);
    for (int key : row.keys) {
        const double exact = baseCents + exactCents[size_t(key % 12)];
        const double offset = Cents(ExactPitch(*gm, key, exact), UntunedExact(key));
        EXPECT_NEAR(offset, exact, 0.05) << "key " << key;
    }
}

INSTANTIATE_TEST_SUITE_P(FluidSynthOut, ExactTuning,
                         ::testing::Values(
                             // The example of the issue that asked for this: E4 in quarter-comma
                             // meantone at 415 Hz was 0.69 cent away with the ocarina.
                             ExactRow{"QuarterCommaMeantoneAt415", 2, 0, 415.0, {64, 61, 68, 71}},
                             ExactRow{"JustTurnedBy5At442", 11, 5, 442.0, {60, 62, 66, 69}},
                             ExactRow{"PythagoreanTurnedBy11At300", 1, 11, 300.0, {63, 65, 67, 70}},
                             ExactRow{"WerckmeisterTurnedBy3At600", 5, 3, 600.0, {60, 64, 66, 71}},
                             ExactRow{"KirnbergerIIITurnedBy7At440", 7, 7, 440.0, {61, 62, 65, 69}},
                             // 415.30 Hz lies a hundredth of a cent from a whole semitone down.
                             ExactRow{"EqualAt415Point30", 0, 0, 415.30, {60, 67}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Exact cents that are not what the bytes stand for (cents that went with
// another message) are not used: the bytes' whole cents are.
TEST_F(GmFixture, ExactCentsThatDisagreeWithTheBytesAreIgnored) {
    std::array<int, 12> whole{};
    whole[9] = -16;
    std::array<double, 12> other{};
    other[9] = -15.4;  // rounds to -15, not -16
    ASSERT_EQ(gm->SendScaleTuning(GsMessage(whole), other), MidiOutError::None);
    EXPECT_NEAR(Cents(ExactPitch(*gm, 69, -16.0), UntunedExact(69)), -16.0, 0.05);
}

// --- fine and coarse tuning (registered parameters 1 and 2) ---

struct RpnRow {
    const char* name;
    int coarseMsb;  // -1: no coarse tuning sent
    int fineMsb, fineLsb;
    double cents;  // the pitch offset the values stand for
};

void PrintTo(const RpnRow& row, std::ostream* os) { *os << row.name; }

class RpnTuning : public GmFixture, public ::testing::WithParamInterface<RpnRow> {};

TEST_P(RpnTuning, MovesThePitch) {
    const RpnRow& row = GetParam();
    if (row.coarseMsb >= 0) SendCoarse(*gm, row.coarseMsb);
    SendFine(*gm, row.fineMsb, row.fineLsb);
    EXPECT_NEAR(Offset(69, row.cents), row.cents, 0.5);
    EXPECT_NEAR(Offset(62, row.cents), row.cents, 0.5);
}

double HzToCents(double hz) { return 1200.0 * std::log2(hz / 440.0); }

INSTANTIATE_TEST_SUITE_P(
    FluidSynthOut, RpnTuning,
    ::testing::Values(RpnRow{"Hz440", -1, 0x40, 0x00, 0.0},
                      RpnRow{"Hz442", -1, 0x45, 0x03, HzToCents(442)},
                      // Without its LSB this would sound 1.5 cents lower.
                      RpnRow{"Hz438", -1, 0x3A, 0x7A, HzToCents(438)},
                      RpnRow{"Hz300", 0x3A, 0x17, 0x53, HzToCents(300)},
                      RpnRow{"Hz600", 0x45, 0x57, 0x53, HzToCents(600)},
                      // Fractions FluidSynth on its own would drop: +0.9 -> 0, -0.3 -> -1.
                      RpnRow{"PlusNineTenths", -1, 0x40, 0x4A, 74 * 100.0 / 8192},
                      RpnRow{"MinusThreeTenths", -1, 0x3F, 0x67, -25 * 100.0 / 8192}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GmFixture, FineTuningAfterAnotherKeepsOnlyTheNewValue) {
    SendFine(*gm, 0x57, 0x7F);
    SendFine(*gm, 0x40, 0x00);
    EXPECT_NEAR(Offset(69, 0.0), 0.0, 0.5);
}

TEST_F(GmFixture, DataEntryOfAnNrpnDoesNotTune) {
    Send(*gm, {Cc(101, 0), Cc(100, 1), Cc(99, 5), Cc(98, 5), Cc(6, 0x50), Cc(38, 0)});
    EXPECT_NEAR(Offset(69, 0.0), 0.0, 0.5);
}

TEST_F(GmFixture, TuningParametersAndScaleTuningAdd) {
    std::array<int, 12> cents{};
    cents[9] = 20;
    SendLong(GsMessage(cents));
    SendFine(*gm, 0x45, 0x03);
    EXPECT_NEAR(Offset(69, 27.85), 20 + HzToCents(442), 0.5);
}

TEST_F(GmFixture, TuningSurvivesAProgramChange) {
    SendFine(*gm, 0x3A, 0x7A);
    Send(*gm, {NoteEvent::ProgramChange(0), NoteEvent::ProgramChange(kClearProgram)});
    EXPECT_NEAR(Offset(69, HzToCents(438)), HzToCents(438), 0.5);
}

// --- reset ---

TEST_F(GmFixture, ResetSilencesEveryNoteAtOnceAndKeepsProgramAndTuning) {
    std::array<int, 12> cents{};
    cents[9] = 20;
    SendLong(GsMessage(cents));
    Send(*gm, {Cc(64, 127), NoteOn(69), NoteOn(72), NoteEvent::Make(0xC1, 48, 0), NoteOn(60, 1),
               NoteOn(36, 9), NoteOn(49, 9)});
    ASSERT_GT(Peak(Render(*gm, 0.3)), 1e-3f);
    gm->Reset();
    // FluidSynth cuts a voice over a few frames within its first 64-frame block.
    const auto after = Render(*gm, 0.5);
    EXPECT_LT(Peak(after, 64), 1e-6f);

    // The program and the scale tuning of channel 1 are still there.
    EXPECT_NEAR(Offset(69, 20.0), 20.0, 0.5);
    auto fresh = OpenGm();
    Send(*fresh, {NoteEvent::ProgramChange(kClearProgram), NoteOn(60)});
    Send(*gm, {NoteOn(60)});
    EXPECT_GT(Correlation(Render(*gm, 0.3), Render(*fresh, 0.3)), 0.999);
}

// --- what is not a message ---

TEST_F(GmFixture, WhatIsNoMessageIsRefusedTyped) {
    EXPECT_EQ(gm->Send(std::vector<uint8_t>{}), MidiOutError::InvalidMessage);
    EXPECT_EQ(gm->SendShort(0x00643C), MidiOutError::InvalidMessage);  // no status byte
    std::vector<uint8_t> unclosed = GsMessage({});
    unclosed.pop_back();  // F7 missing
    EXPECT_EQ(gm->Send(unclosed), MidiOutError::InvalidMessage);
    // The same message can go again; each is taken at once.
    EXPECT_EQ(gm->Send(GsMessage({})), MidiOutError::None);
    EXPECT_EQ(gm->Send(GsMessage({})), MidiOutError::None);
}

// Sends from two threads, one channel each, while a third renders, as the UI
// thread, a phrase playback and the audio thread do. The senders keep the
// pace of a busy MIDI line (about 2000 messages a second each): FluidSynth
// queues every change of a sounding voice for its renderer, and a flood far
// beyond any keyboard's would overrun that queue.
TEST_F(GmFixture, SendsFromSeveralThreadsWhileRendering) {
    std::atomic<bool> stop{false};
    auto sender = [&](int channel) {
        for (int i = 0; i < 200; ++i) {
            const int key = 48 + i % 24;
            std::vector<uint32_t> words = {Cc(101, 0, channel),   Cc(100, 1, channel),
                                           Cc(6, 0x41, channel),  Cc(38, i % 128, channel),
                                           Cc(100, 2, channel),   Cc(6, 64, channel),
                                           Cc(100, 127, channel), Cc(101, 127, channel)};
            if (i % 10 == 0) words.insert(words.begin(), NoteOn(key, channel));
            if (i % 10 == 5) words.push_back(NoteOff(key - 5, channel));
            for (uint32_t w : words) EXPECT_EQ(gm->SendShort(w), MidiOutError::None);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    std::thread renderer([&] {
        std::vector<float> l(256), r(256);
        while (!stop) gm->RenderOffline(l.data(), r.data(), 256);
    });
    std::thread a(sender, 0), b(sender, 1);
    a.join();
    b.join();
    stop = true;
    renderer.join();
    gm->Reset();
    EXPECT_LT(Peak(Render(*gm, 0.1), 64), 1e-6f);
    // Each channel kept its own last fine tuning: MSB 0x41, LSB 199 mod 128.
    Send(*gm, {NoteEvent::Make(0xC1, kClearProgram, 0)});
    const double cents = ((0x41 << 7 | 71) - 8192) * 100.0 / 8192;
    for (int channel : {0, 1}) EXPECT_NEAR(Offset(69, cents, channel), cents, 0.5) << channel;
}

}  // namespace

}  // namespace test_fluidsynth
