// The period renderer: the built-in synthesizer block after block of an
// audio period, with the fades running on across blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sound/CPeriodRenderer.h"
#include "sound/SoundTestSupport.h"

namespace period_renderer_test {

namespace {

const WaveFormat kFormat;

std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

// `frames` frames from s0 on, in blocks of `block` frames.
std::vector<int16_t> RenderPeriods(CPeriodRenderer& r, uint32_t s0, uint32_t frames,
                                   uint32_t block) {
    std::vector<int16_t> all;
    for (uint32_t done = 0; done < frames; done += block) {
        std::vector<uint8_t> bytes(2 * std::min(block, frames - done), 0xAA);
        r.Render(s0 + done, bytes.data(), uint32_t(bytes.size()), kFormat);
        const auto s = Samples(bytes);
        all.insert(all.end(), s.begin(), s.end());
    }
    return all;
}

// The block renderer's output for the same notes and changes.
std::vector<int16_t> RenderBlock(FakeNoteSource& source, uint32_t s0, uint32_t frames) {
    RingPosition at(kFormat);
    at.Set(s0);
    std::vector<uint8_t> bytes(2 * frames);
    source.RenderBlock(at, bytes.data(), uint32_t(bytes.size()));
    return Samples(bytes);
}

NoteSnapshot Take(FakeNoteSource& source) {
    NoteSnapshot s;
    EXPECT_TRUE(source.TakeNotes(&s, true));
    return s;
}

// In blocks of 500 frames or more the period renderer sounds exactly as the
// block renderer: the same attack, held level and release, bit for bit.
TEST(PeriodRendererTest, LongBlocksSoundAsTheBlockRenderer) {
    for (const uint32_t block : {500u, 882u, 1024u}) {
        FakeNoteSource blocks, periods;
        CPeriodRenderer r;
        blocks.cents[4] = 13.7;
        periods.cents[4] = 13.7;
        uint32_t s0 = 44100;
        const auto step = [&](auto change) {
            change(blocks);
            change(periods);
            r.Apply(Take(periods));
            EXPECT_EQ(RenderPeriods(r, s0, block, block), RenderBlock(blocks, s0, block))
                << "block " << block << " at frame " << s0;
            s0 += block;
        };
        step([](FakeNoteSource& s) { s.Press(64); });    // attack
        step([](FakeNoteSource&) {});                    // held
        step([](FakeNoteSource& s) { s.Release(64); });  // release
        step([](FakeNoteSource&) {});                    // silence
        EXPECT_EQ(r.Voices(), 0);
        step([](FakeNoteSource& s) {  // pressed and released between two takes
            s.Press(52);
            s.Release(52);
        });
    }
}

// In periods of 256 frames the fades run on: an attack, held note and
// release cut into periods sound as one long block does.
TEST(PeriodRendererTest, FadesRunOnAcrossShortPeriods) {
    FakeNoteSource source;
    CPeriodRenderer whole, periods;
    source.Press(57);
    const NoteSnapshot on = Take(source);
    whole.Apply(on);
    periods.Apply(on);
    const auto a = RenderPeriods(whole, 0, 2048, 2048);
    const auto b = RenderPeriods(periods, 0, 2048, 256);
    source.Release(57);
    const NoteSnapshot off = Take(source);
    whole.Apply(off);
    periods.Apply(off);
    const auto c = RenderPeriods(whole, 2048, 1024, 1024);
    const auto d = RenderPeriods(periods, 2048, 1024, 100);
    ASSERT_EQ(a.size(), b.size());
    for (size_t j = 0; j < a.size(); ++j) ASSERT_NEAR(a[j], b[j], 1) << "frame " << j;
    for (size_t j = 0; j < c.size(); ++j) ASSERT_NEAR(c[j], d[j], 1) << "frame " << 2048 + j;
    // The attack starts from nothing and the release ends in silence.
    EXPECT_EQ(b[0], 0);
    EXPECT_TRUE(std::all_of(d.begin() + 500, d.end(), [](int16_t v) { return v == 0; }));
    EXPECT_EQ(periods.Voices(), 0);
}

// A note released half-way through its attack fades out from the level it
// had reached: the wave never jumps by more than the tone's own step.
TEST(PeriodRendererTest, AReleaseDuringTheAttackFallsFromTheLevelReached) {
    FakeNoteSource source;
    CPeriodRenderer r;
    source.Press(69);
    r.Apply(Take(source));
    auto wave = RenderPeriods(r, 0, 200, 200);
    source.Release(69);
    r.Apply(Take(source));
    const auto tail = RenderPeriods(r, 200, 400, 128);
    wave.insert(wave.end(), tail.begin(), tail.end());
    int largestStep = 0;
    for (size_t j = 1; j < wave.size(); ++j)
        largestStep = std::max(largestStep, std::abs(wave[j] - wave[j - 1]));
    // The tone itself (peak about 800) moves by less than 100 a frame; a
    // jump from the attack's 0.4 to full level would be about 480.
    EXPECT_LT(largestStep, 120);
    EXPECT_TRUE(std::all_of(wave.begin() + 400, wave.end(), [](int16_t v) { return v == 0; }))
        << "the release took 200 frames, the steps the attack had climbed";
}

// The source off: exact silence, and the changes wait in the view's map;
// back on, a note held meanwhile sounds at full level at once.
TEST(PeriodRendererTest, SourceOffIsSilenceAndHeldNotesComeBackAtFullLevel) {
    FakeNoteSource source;
    CPeriodRenderer r;
    source.Press(60);
    r.Apply(Take(source));
    RenderPeriods(r, 0, 1000, 250);
    source.synth = 0;
    source.Press(64);
    r.Apply(Take(source));
    const auto off = RenderPeriods(r, 1000, 500, 250);
    EXPECT_TRUE(std::all_of(off.begin(), off.end(), [](int16_t v) { return v == 0; }));
    EXPECT_EQ(source.mapNoteOn, (std::map<int, int>{{64, 1}}));

    source.synth = 1;
    r.Apply(Take(source));
    EXPECT_EQ(r.Voices(), 2);
    // 60 held at full level, 64 with its attack: as the block renderer plays
    // the first block after the source came back.
    FakeNoteSource reference;
    reference.mapVelocity = {{60, 100}, {64, 100}};
    reference.mapNoteOn = {{64, 1}};
    EXPECT_EQ(RenderPeriods(r, 1500, 600, 600), RenderBlock(reference, 1500, 600));
}

}  // namespace

}  // namespace period_renderer_test
