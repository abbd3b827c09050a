// The embedded General MIDI synthesizer driven only by the MIDI Tuning
// Standard messages the program sends (midi/CTuningSender.h), rendered
// offline: the keys land within the engine's own rounding of their exact
// targets, measured against an untuned render of the same preset.
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "midi/CTuningSender.h"
#include "midi/MtsTuning.h"
#include "midi/NoteEvent.h"
#include "midi/device/CFluidSynthOut.h"
#include "midi/test_fluidsynth_pitch.h"
#include "tuning/BaseFrequency.h"
#include "tuning/CBaseTuning.h"
#include "tuning/PitchRule.h"

namespace test_fluidsynth_mts {

namespace {

using gmtest::kClearProgram;
using gmtest::kRate;
using Cents = std::array<double, 12>;

// The engine rounds every voice's pitch to whole cents (half a cent either
// way); the messages' own steps (0.012 cent for the octave tuning and the
// fine tuning, 0.006 for a key) and the measurement (0.005) add to it.
constexpr double kTolerance = 0.5 + 0.012 + 0.005;

std::unique_ptr<CFluidSynthOut> OpenGm() {
    return std::make_unique<CFluidSynthOut>(CFluidSynthOut::AudioApi::Null,
                                            QStringList{gmtest::kTimGm6mb});
}

std::vector<float> Render(CFluidSynthOut& gm, double seconds) {
    const int frames = (int(seconds * kRate) + 63) / 64 * 64;
    const size_t n = size_t(frames);
    std::vector<float> left(n), right(n), mono(n);
    EXPECT_TRUE(gm.RenderOffline(left.data(), right.data(), frames));
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (left[i] + right[i]);
    return mono;
}

double Played(CFluidSynthOut& gm, int key, double expectedCents) {
    gm.SendShort(NoteEvent::Make(0x90, uint8_t(key), 100));
    Render(gm, 0.1);
    const std::vector<float> tone = Render(gm, 1.0);
    gm.SendShort(NoteEvent::Make(0x80, uint8_t(key), 0));
    gm.Reset();
    Render(gm, 0.01);
    return gmtest::MeasureFrequency(
        tone, gmtest::NominalFrequency(key) * std::pow(2.0, expectedCents / 1200.0));
}

// The untuned pitch of the clear preset at `key`, from a fresh device, once
// per key for the whole program.
double Untuned(int key) {
    static std::mutex lock;
    static std::map<int, double> cache;
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    auto gm = OpenGm();
    gm->SendShort(NoteEvent::ProgramChange(kClearProgram));
    return cache[key] = Played(*gm, key, 0.0);
}

void SendLong(CFluidSynthOut& gm, const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(gm.Send(bytes), MidiOutError::None);
}

struct Row {
    const char* name;
    TuningMethod method;
    Cents cents;
    int shift;
    double baseFrequency;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

const Cents kMeantone{10.26,  -13.69, 3.42,   20.53, -3.42, 13.69,
                      -10.26, 6.84,   -17.11, 0.0,   17.11, -6.84};
const Cents kJust{15.64, 27.37, 19.55, 31.28, 1.96, 13.69, 5.87, 17.60, 29.33, 0.0, 11.73, 3.91};
// Beyond what the scale-tuning message carries (-64..+63).
const Cents kWide{80.0, -90.0, 70.5, -64.5, 0.25, 99.9, -99.9, 0.0, 45.0, -12.0, 63.6, 33.3};

class MtsRendered : public ::testing::TestWithParam<Row> {};

TEST_P(MtsRendered, KeysWithinTheEnginesRounding) {
    const Row& row = GetParam();
    auto gm = OpenGm();
    ASSERT_TRUE(gm->HasInstruments())
        << gmtest::kTimGm6mb << " is missing: install timgm6mb-soundfont";
    gm->SendShort(NoteEvent::ProgramChange(kClearProgram));
    // What the program sends for a temperament confirmed in that turn and a
    // confirmed base frequency; the GS message is not among them.
    CBaseTuning baseTuning;
    for (const TuningSends& s :
         {CTuningSender::TemperamentSends(row.method, nullptr, 0, row.cents, row.shift,
                                          row.baseFrequency),
          CTuningSender::BaseFrequencySends(row.method, baseTuning, row.baseFrequency, row.cents,
                                            row.shift)}) {
        for (uint32_t w : s.m_shortBefore) ASSERT_EQ(gm->SendShort(w), MidiOutError::None);
        for (const auto& m : s.m_sysEx) SendLong(*gm, m);
        for (uint32_t w : s.m_shortAfter) ASSERT_EQ(gm->SendShort(w), MidiOutError::None);
    }
    // Six keys of the octave, white and black, each pitch class of them
    // tuned from another entry of the message: a second per key and per
    // untuned reference keeps the table to about a minute of sound.
    for (int key : {60, 61, 63, 66, 69, 71}) {
        const double target =
            1200.0 * std::log2(NoteFrequency(key, row.baseFrequency, row.cents.data(), row.shift) /
                               gmtest::NominalFrequency(key));
        const double offset = gmtest::Cents(Played(*gm, key, target), Untuned(key));
        EXPECT_NEAR(offset, target, kTolerance) << "key " << key;
    }
}

INSTANTIATE_TEST_SUITE_P(
    FluidSynthOut, MtsRendered,
    ::testing::Values(Row{"OctaveMeantone440", TuningMethod::MtsOctaveTuning, kMeantone, 0, 440.0},
                      Row{"OctaveJustTurned7At415", TuningMethod::MtsOctaveTuning, kJust, 7, 415.0},
                      Row{"OctaveWideAt442", TuningMethod::MtsOctaveTuning, kWide, 0, 442.0},
                      Row{"SingleNoteMeantoneTurned3At442", TuningMethod::MtsSingleNoteTuning,
                          kMeantone, 3, 442.0},
                      Row{"SingleNoteWideTurned11At300", TuningMethod::MtsSingleNoteTuning, kWide,
                          11, 300.0}),
    [](const auto& info) { return std::string(info.param.name); });

// A real-time message retunes a note that already sounds.
TEST(MtsRendered, RetunesASoundingNote) {
    auto gm = OpenGm();
    gm->SendShort(NoteEvent::ProgramChange(kClearProgram));
    gm->SendShort(NoteEvent::Make(0x90, 69, 100));
    Render(*gm, 0.2);
    Cents cents{};
    cents[9] = -37.25;
    SendLong(*gm, CTuningSender::TemperamentSends(TuningMethod::MtsOctaveTuning, nullptr, 0, cents,
                                                  0, 440.0)
                      .m_sysEx[0]);
    Render(*gm, 0.05);
    const double f =
        gmtest::MeasureFrequency(Render(*gm, 1.0), 440.0 * std::pow(2.0, -37.25 / 1200.0));
    EXPECT_NEAR(gmtest::Cents(f, Untuned(69)), -37.25, kTolerance);
}

}  // namespace

}  // namespace test_fluidsynth_mts
