// The delay measurement: the probe found in recordings made to order, and
// the rule over several tries.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "practice/DelayProbe.h"

namespace delay_probe_test {

namespace {

// What the input hears: the probe `delay` frames late through `path`.
struct Room {
    double gain = 1.0;
    double highPassHz = 0.0;  // a small speaker's low end (two first-order poles)
    double lowPassHz = 0.0;   // its top end, or the air (one pole)
    double echoMs = 0.0;      // one reflection off a wall, at half the level
    double noiseRms = 0.0;    // the room's hiss, white
};

std::vector<float> Record(double rate, size_t delay, const Room& room, bool playProbe = true) {
    const std::vector<float> probe = DelayProbe::Signal(rate);
    std::vector<double> x(DelayProbe::CaptureFrames(rate), 0.0);
    if (playProbe)
        for (size_t i = 0; i < probe.size() && delay + i < x.size(); ++i) x[delay + i] = probe[i];
    if (room.echoMs > 0.0) {
        const size_t echo = size_t(room.echoMs * rate / 1000.0);
        for (size_t i = x.size(); i-- > echo;) x[i] += 0.5 * x[i - echo];
    }
    for (int pass = 0; pass < 2 && room.highPassHz > 0.0; ++pass) {
        const double a = 1.0 / (1.0 + 2.0 * M_PI * room.highPassHz / rate);
        double previousIn = 0.0, previousOut = 0.0;
        for (double& v : x) {
            const double out = a * (previousOut + v - previousIn);
            previousIn = v;
            v = previousOut = out;
        }
    }
    if (room.lowPassHz > 0.0) {
        const double a = 1.0 - std::exp(-2.0 * M_PI * room.lowPassHz / rate);
        double y = 0.0;
        for (double& v : x) v = y += a * (v - y);
    }
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<float> out(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        out[i] = float(room.gain * x[i] + room.noiseRms * noise(rng));
    return out;
}

struct ProbeCase {
    const char* name;
    double rate;
    size_t delayFrames;
    Room room;
    bool found;
    double toleranceMs;
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

// The probe's rms is 0.35: a noise rms of 0.35 is the room as loud as the probe.
const ProbeCase kCases[] = {
    {"NoDelay", 48000, 0, {}, true, 0.02},
    {"OneFrame", 48000, 1, {}, true, 0.02},
    {"Delay150ms", 48000, 7200, {}, true, 0.02},
    {"Delay300msAt44k", 44100, 13230, {}, true, 0.02},
    {"Delay999ms", 44100, 44056, {}, true, 0.02},
    {"NoiseAsLoud", 48000, 4321, {1.0, 0, 0, 0, 0.35}, true, 0.05},
    {"NoiseThreeTimesLouder", 48000, 4321, {1.0, 0, 0, 0, 1.1}, true, 0.05},
    {"NoiseThirtyTimesLouder", 48000, 4321, {1.0, 0, 0, 0, 11.0}, false, 0},
    // A laptop across the room: 30 dB down, nothing under 300 Hz nor over
    // 3 kHz, a wall 6 ms behind, hiss 20 dB under the probe.
    {"SpeakerAndRoom", 44100, 9000, {0.03, 300, 3000, 6.0, 0.0035}, true, 0.3},
    {"Silence", 48000, 0, {0.0, 0, 0, 0, 0.0}, false, 0},
    {"NoiseAlone", 48000, 0, {0.0, 0, 0, 0, 0.1}, false, 0},
};

class ProbeTable : public testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTable, FindsTheProbe) {
    const ProbeCase& c = GetParam();
    const std::vector<float> input = Record(c.rate, c.delayFrames, c.room);
    const DelayProbe::Finding f = DelayProbe::Find(input.data(), input.size(), c.rate);
    EXPECT_EQ(f.found, c.found) << "clarity " << f.clarity;
    if (c.found) {
        EXPECT_NEAR(f.delayMs, c.delayFrames * 1000.0 / c.rate, c.toleranceMs);
    }
}

INSTANTIATE_TEST_SUITE_P(DelayProbe, ProbeTable, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DelayProbe, TheProbe) {
    const std::vector<float> p = DelayProbe::Signal(48000);
    EXPECT_EQ(p.size(), 14400u);
    EXPECT_EQ(p.front(), 0.0f);  // faded in
    float peak = 0.0f;
    for (float v : p) peak = std::max(peak, std::abs(v));
    EXPECT_NEAR(peak, 0.5f, 1e-3);
    EXPECT_EQ(DelayProbe::CaptureFrames(48000), 67200u);  // 0.3 + 1.0 + 0.1 s
}

// A recording too short to hold the probe finds nothing, and says so.
TEST(DelayProbe, ShortRecording) {
    const std::vector<float> input(100, 0.1f);
    EXPECT_FALSE(DelayProbe::Find(input.data(), input.size(), 48000).found);
}

struct CombineCase {
    const char* name;
    std::vector<DelayProbe::Finding> tries;
    DelayProbe::Refusal refusal;
    double median;
    double spread;
};

void PrintTo(const CombineCase& c, std::ostream* os) { *os << c.name; }

DelayProbe::Finding At(double ms) { return {true, ms, 50.0}; }
const DelayProbe::Finding kMissed{false, 0.0, 3.0};

const CombineCase kCombine[] = {
    {"FourAgree",
     {At(151.2), At(150.8), At(153.0), At(150.9)},
     DelayProbe::Refusal::None,
     151.05,
     2.2},
    {"OddCount", {At(10.0), At(12.0), At(11.0)}, DelayProbe::Refusal::None, 11.0, 2.0},
    {"JustWithin", {At(100.0), At(105.0)}, DelayProbe::Refusal::None, 102.5, 5.0},
    {"TooSpread",
     {At(151.2), At(150.8), At(153.0), At(150.9), At(157.0)},
     DelayProbe::Refusal::TooSpread,
     151.2,
     6.2},
    {"OneMissed", {At(151.2), kMissed, At(150.9)}, DelayProbe::Refusal::NotFound, 151.05, 0.3},
    {"AllMissed", {kMissed, kMissed}, DelayProbe::Refusal::NotFound, 0.0, 0.0},
    {"NoTries", {}, DelayProbe::Refusal::NoTries, 0.0, 0.0},
};

class CombineTable : public testing::TestWithParam<CombineCase> {};

TEST_P(CombineTable, MedianAndSpread) {
    const CombineCase& c = GetParam();
    const DelayProbe::Verdict v = DelayProbe::Combine(c.tries);
    EXPECT_EQ(v.refusal, c.refusal);
    EXPECT_EQ(v.Accepted(), c.refusal == DelayProbe::Refusal::None);
    EXPECT_NEAR(v.medianMs, c.median, 1e-9);
    EXPECT_NEAR(v.spreadMs, c.spread, 1e-9);
    EXPECT_EQ(v.tries, int(c.tries.size()));
}

INSTANTIATE_TEST_SUITE_P(DelayProbe, CombineTable, testing::ValuesIn(kCombine),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace delay_probe_test
