// The adaptive lead on the stepped device: the device's period renders itself
// until an underrun, then the lead doubles and the render thread's passes
// (run here by the test, RenderDriver::Device) take over. And the stream's
// fallback to the null device when its audio server goes away.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "common/MessageRecorder.h"
#include "sound/AudioOutputNotices.h"
#include "sound/CQueuedWaveNotify.h"
#include "sound/CSteppedWaveOutDevice.h"
#include "sound/SoundTestSupport.h"
#include "sound/WaveOutMessages.h"

namespace adaptive_lead_test {

namespace {

constexpr uint32_t kPeriod = 256;  // JACK's period in the tests: 5.8 ms

// The clock that times the callback's rendering: each reading is
// g_nRenderNs later than the one before, so every render takes that long.
std::atomic<uint64_t> g_nNow{0}, g_nRenderNs{2000000};
uint64_t SlowClock() { return g_nNow.fetch_add(g_nRenderNs.load()); }

class AdaptiveLeadTest : public ::testing::Test {
protected:
    AdaptiveLeadTest() {
        // 2 ms a period: the callback's rendering could cause an xrun.
        g_nRenderNs = 2000000;
        CAudioEngine::SetRenderClock(&SlowClock);
        auto owned = std::make_unique<CSteppedWaveOutDevice>();
        device = owned.get();
        engine = std::make_unique<CAudioEngine>(std::move(owned), &source, &notify);
        notify.engine = engine.get();
        engine->StartAudio(CAudioEngine::kAdaptiveLead, CAudioEngine::RenderDriver::Device);
        device->SetCapture(true);
    }
    ~AdaptiveLeadTest() override {
        engine->StopAudio();
        CAudioEngine::SetRenderClock(nullptr);
    }

    // One period played, and `passes` passes of the render thread after it.
    std::vector<int16_t> Play(uint32_t frames = kPeriod, int passes = 0) {
        EXPECT_EQ(device->Advance(frames), frames);
        for (int i = 0; i < passes; ++i) engine->RenderStep();
        return device->TakeCaptured();
    }

    // The first second of the stream, whose xruns are the start-up's.
    void PlayFirstSecond() {
        while (device->PlayedFrames() < 44100) Play();
    }

    MessageRecorder messages;
    FakeNoteSource source;
    DirectNotify notify;
    CSteppedWaveOutDevice* device;
    std::unique_ptr<CAudioEngine> engine;
};

bool Silent(const std::vector<int16_t>& s) {
    return std::all_of(s.begin(), s.end(), [](int16_t v) { return v == 0; });
}

TEST_F(AdaptiveLeadTest, ANoteSoundsInThePeriodAfterItsPress) {
    EXPECT_TRUE(engine->IsAdaptive());
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Silent(Play()));
    EXPECT_EQ(engine->LeadFrames(), kPeriod) << "one period of lead";
    EXPECT_FALSE(engine->LeadHasGrown());
    EXPECT_EQ(engine->WrittenFrames(), 4 * kPeriod) << "no frame rendered ahead";

    source.Press(69);
    const auto period = Play();
    // The attack begins at the period's first frame (gain 0 there).
    EXPECT_EQ(period[0], 0);
    EXPECT_NE(period[1], 0);
    // What the device played is what the period renderer makes of the note.
    CPeriodRenderer offline;
    NoteSnapshot held;
    held.mapVelocity = {{69, 100}};
    held.mapNoteOn = {{69, 1}};
    offline.Apply(held);
    std::vector<uint8_t> bytes(2 * kPeriod);
    offline.Render(4 * kPeriod, bytes.data(), uint32_t(bytes.size()), engine->Format());
    EXPECT_EQ(std::memcmp(bytes.data(), period.data(), bytes.size()), 0);
    EXPECT_EQ(engine->Underruns(), 0u);
    EXPECT_EQ(notify.leadChanges, 0);
}

// An xrun while the callback renders in a moment (0.1 ms of a 5.8 ms
// period) is the machine's or the server's: counted, but the lead stays.
TEST_F(AdaptiveLeadTest, AnXrunTheRenderingCannotHaveCausedLeavesTheLead) {
    g_nRenderNs = 100000;
    PlayFirstSecond();
    device->InjectUnderrun();
    Play();
    EXPECT_EQ(engine->Underruns(), 1u);
    EXPECT_FALSE(engine->LeadHasGrown());
    EXPECT_EQ(engine->LeadFrames(), kPeriod);
    // Once the rendering takes its time, the next one grows it.
    g_nRenderNs = 2000000;
    Play();
    device->InjectUnderrun();
    Play(kPeriod, 1);
    EXPECT_TRUE(engine->LeadHasGrown());
    EXPECT_EQ(engine->LeadFrames(), 2 * kPeriod);
}

// The notes are taken without waiting: while the note lock is held elsewhere
// the period goes on with the notes it took last, and the change is heard
// one period later.
TEST_F(AdaptiveLeadTest, ABusyNoteLockDelaysTheChangeByAPeriodAndNeverBlocks) {
    source.Press(60);
    Play();
    {
        std::unique_lock<std::recursive_mutex> held(source.noteLock);
        std::thread other([&] {
            source.mapVelocity.erase(60);  // as a release under the lock would
            source.mapNoteOn[60] = 0;
            device->Advance(kPeriod);  // the device's thread meets the lock held
        });
        other.join();
    }
    const auto stillSounding = device->TakeCaptured();
    EXPECT_GT(*std::max_element(stillSounding.begin(), stillSounding.end()), 1000)
        << "the period went on at full level with the notes it had";
    // The release is taken now: 500 frames of fade, then silence.
    EXPECT_FALSE(Silent(Play()));
    const auto rest = Play();
    EXPECT_FALSE(Silent(std::vector<int16_t>(rest.begin(), rest.begin() + 244)));
    EXPECT_TRUE(Silent(std::vector<int16_t>(rest.begin() + 244, rest.end())));
    EXPECT_EQ(engine->Underruns(), 0u);
}

// An xrun: the lead doubles, from two periods up to 200 ms, and the render
// thread's passes keep it; the UI hears of each change from the thread.
TEST_F(AdaptiveLeadTest, EachStallDoublesTheLeadUpTo200Milliseconds) {
    // In the first second an xrun is the start-up's: nothing grows.
    Play();
    device->InjectUnderrun();
    Play();
    EXPECT_FALSE(engine->LeadHasGrown());
    PlayFirstSecond();
    // After the first, the render thread keeps the lead: the thread falling
    // behind (the device playing past what it wrote) grows it.
    const uint32_t expected[] = {512, 1024, 2048, 4096, 8192, 8820, 8820};
    int changes = 0;
    device->InjectUnderrun();
    for (uint32_t lead : expected) {
        if (changes > 0)
            while (engine->WrittenFrames() - device->PlayedFrames() < 0x80000000u) Play();
        else
            Play();
        engine->RenderStep();
        EXPECT_TRUE(engine->LeadHasGrown());
        EXPECT_EQ(engine->LeadFrames(), lead);
        EXPECT_EQ(notify.leadChanges, ++changes);
        // Each pass renders up to the play position plus the lead.
        EXPECT_EQ(engine->WrittenFrames(), device->PlayedFrames() + lead);
    }
    EXPECT_EQ(engine->Underruns(), std::size(expected));
}

// A stall of the render thread lasts as many periods as it lasts; the lead
// doubles once for it, not once for each period it missed.
TEST_F(AdaptiveLeadTest, AStallOfManyPeriodsDoublesTheLeadOnce) {
    source.Press(64);
    PlayFirstSecond();
    device->InjectUnderrun();
    Play(kPeriod, 1);
    ASSERT_EQ(engine->LeadFrames(), 2 * kPeriod);
    const struct {
        int periods;  // the thread misses this many periods in a row
        uint32_t lead;
    } stalls[] = {{1, 1024}, {6, 2048}, {40, 4096}, {3, 8192}, {12, 8820}};
    int changes = notify.leadChanges;
    for (const auto& stall : stalls) {
        SCOPED_TRACE(stall.periods);
        // Written ahead by the lead: the first periods of a stall still play.
        const uint32_t ahead = engine->LeadFrames() / kPeriod;
        for (uint32_t i = 0; i < ahead + uint32_t(stall.periods); ++i) Play();
        engine->RenderStep();
        EXPECT_EQ(engine->LeadFrames(), stall.lead);
        EXPECT_EQ(notify.leadChanges, ++changes);
        for (int i = 0; i < 8; ++i) Play(kPeriod, 1);
    }
}

// After each 30 s without the thread falling behind the lead halves, down to
// one period, where the callback renders again: a note sounds in the period
// after its press, as before any underrun, and the stream joins without a
// gap. The status line follows the lead.
TEST_F(AdaptiveLeadTest, EachQuietHalfMinuteHalvesTheLeadUntilTheCallbackRendersAgain) {
    source.Press(57);
    std::vector<int16_t> heard;
    auto keep = [&](const std::vector<int16_t>& s) {
        heard.insert(heard.end(), s.begin(), s.end());
    };
    while (heard.size() < 44100) keep(Play());
    device->InjectUnderrun();
    keep(Play(kPeriod, 1));
    // Two stalls of one period: 2048 frames.
    for (int stall = 0; stall < 2; ++stall) {
        while (engine->WrittenFrames() - device->PlayedFrames() < 0x80000000u) keep(Play());
        keep(Play(kPeriod, 1));
    }
    ASSERT_EQ(engine->LeadFrames(), 2048u);
    EXPECT_EQ(engine->StatusMark(), QStringLiteral("（遅延 46 ms）"));
    // Every period the thread missed counts. The stalls left gaps; from
    // here on the note must play as one unbroken render.
    const uint32_t underruns = engine->Underruns();
    uint32_t since = device->PlayedFrames();
    for (int i = 0; i < 4; ++i) keep(Play(kPeriod, 1));
    const size_t unbroken = heard.size();

    // Counted from the last stall: 1323000 frames of quiet, give or take the
    // period in which the change is seen.
    const uint32_t quiet = CAudioEngine::kQuietSecondsToShrink * 44100;
    const struct {
        uint32_t lead;
        const char* mark;
    } halvings[] = {{1024, "（遅延 23 ms）"}, {512, "（遅延 12 ms）"}, {256, ""}};
    int changes = notify.leadChanges;
    for (const auto& step : halvings) {
        SCOPED_TRACE(step.lead);
        const uint32_t before = engine->LeadFrames();
        while (engine->LeadFrames() == before && device->PlayedFrames() - since < 2 * quiet)
            keep(Play(kPeriod, 1));
        const uint32_t quietFor = device->PlayedFrames() - since;
        EXPECT_GE(quietFor, quiet);
        EXPECT_LE(quietFor, quiet + 2 * kPeriod);
        since = device->PlayedFrames();
        EXPECT_EQ(engine->LeadFrames(), step.lead);
        EXPECT_EQ(notify.leadChanges, ++changes);
        EXPECT_EQ(engine->StatusMark(), QString::fromUtf8(step.mark));
        EXPECT_EQ(engine->Underruns(), underruns);
    }
    EXPECT_FALSE(engine->LeadHasGrown());
    // The render thread renders no more; the callback renders each period
    // as it comes, nothing ahead.
    keep(Play());
    keep(Play());
    EXPECT_EQ(engine->WrittenFrames(), device->PlayedFrames());
    // The held note across every switch: one long render of it.
    CPeriodRenderer offline;
    NoteSnapshot held;
    held.mapVelocity = {{57, 100}};
    held.mapNoteOn = {{57, 1}};
    offline.Apply(held);
    std::vector<uint8_t> bytes(2 * heard.size());
    offline.Render(0, bytes.data(), uint32_t(bytes.size()), engine->Format());
    std::vector<int16_t> expected(heard.size());
    std::memcpy(expected.data(), bytes.data(), bytes.size());
    size_t differ = 0;
    for (size_t j = unbroken; j < heard.size(); ++j)
        if (std::abs(heard[j] - expected[j]) > 1 && ++differ < 5)
            ADD_FAILURE() << "frame " << j << ": " << heard[j] << " instead of " << expected[j];

    // Silence again, then a note: heard from the next period's first frame.
    source.Release(57);
    for (int i = 0; i < 3; ++i) Play();
    source.Press(69);
    const uint32_t start = device->PlayedFrames();
    const auto period = Play();
    CPeriodRenderer alone;
    NoteSnapshot struck;
    struck.mapVelocity = {{69, 100}};
    struck.mapNoteOn = {{69, 1}};
    alone.Apply(struck);
    std::vector<uint8_t> attack(2 * kPeriod);
    alone.Render(start, attack.data(), uint32_t(attack.size()), engine->Format());
    EXPECT_EQ(std::memcmp(attack.data(), period.data(), attack.size()), 0)
        << "the attack begins at the period's first frame";
    EXPECT_FALSE(Silent(period));
    EXPECT_EQ(engine->Underruns(), underruns);
}

// Across the switch from the callback to the render thread the stream goes
// on without a gap or a doubled frame: a note held through it plays as one
// long render of it.
TEST_F(AdaptiveLeadTest, TheStreamJoinsAcrossTheSwitchToTheRenderThread) {
    source.Press(57);
    std::vector<int16_t> heard;
    auto keep = [&](const std::vector<int16_t>& s) {
        heard.insert(heard.end(), s.begin(), s.end());
    };
    while (heard.size() < 44100) keep(Play());
    device->InjectUnderrun();
    keep(Play(kPeriod, 1));
    for (int i = 0; i < 30; ++i) keep(Play(kPeriod, 1));

    CPeriodRenderer offline;
    NoteSnapshot held;
    held.mapVelocity = {{57, 100}};
    held.mapNoteOn = {{57, 1}};
    offline.Apply(held);
    std::vector<uint8_t> bytes(2 * heard.size());
    offline.Render(0, bytes.data(), uint32_t(bytes.size()), engine->Format());
    std::vector<int16_t> expected(heard.size());
    std::memcpy(expected.data(), bytes.data(), bytes.size());
    for (size_t j = 0; j < heard.size(); ++j)
        ASSERT_NEAR(heard[j], expected[j], 1) << "frame " << j;
    EXPECT_EQ(engine->Underruns(), 1u);
}

// A render thread that falls behind: the device plays silence, not a lap of
// the ring from three seconds ago, and the lead grows.
TEST_F(AdaptiveLeadTest, ALateRenderThreadLeavesSilenceAndGrowsTheLead) {
    source.Press(50);
    PlayFirstSecond();
    device->InjectUnderrun();
    Play(kPeriod, 1);  // lead 512
    // More than a lap of the ring (131072 frames), the thread keeping up.
    for (int i = 0; i < 600; ++i) Play(kPeriod, 1);
    ASSERT_EQ(engine->Underruns(), 1u);
    // The thread misses three periods: two were written ahead, the third not.
    EXPECT_FALSE(Silent(Play()));
    EXPECT_FALSE(Silent(Play()));
    EXPECT_TRUE(Silent(Play()));
    EXPECT_EQ(engine->Underruns(), 2u);
    EXPECT_EQ(engine->LeadFrames(), 1024u);
    // The next pass leaves alone the period the device may be playing while
    // it runs, and goes on after it.
    engine->RenderStep();
    EXPECT_TRUE(Silent(Play()));
    EXPECT_FALSE(Silent(Play()));
    EXPECT_EQ(engine->Underruns(), 2u);
}

// The audio server goes away: the user is told, with the system's words and
// how the device comes back, and the stream runs on the null device; closing
// the MIDI device dialog brings the real device back.
TEST_F(AdaptiveLeadTest, ALostDeviceFallsBackToTheNullDeviceAndComesBack) {
    Play();
    device->Lose(QStringLiteral("jack: JACK サーバーが終了しました"));
    AudioOutputNotices::Flush();  // not waiting for the other synthesizer's report
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], WaveOutMessageText(kMsgWaveDeviceLost));
    EXPECT_TRUE(messages.details[0].contains(QStringLiteral("JACK サーバーが終了しました")));
    EXPECT_TRUE(messages.details[0].contains(ReopenHint()));
    EXPECT_TRUE(engine->OnNullDevice());
    EXPECT_TRUE(engine->IsRunning());
    EXPECT_FALSE(device->IsOpen());

    // A notice that comes late, once the stream has moved on, changes nothing.
    engine->OnDeviceLost();
    EXPECT_EQ(messages.texts.size(), 1);

    // The real device still will not open: quietly on the null device.
    device->SetOpenFails(true);
    EXPECT_FALSE(engine->ReopenDevice());
    EXPECT_TRUE(engine->OnNullDevice());
    EXPECT_TRUE(engine->IsRunning());

    device->SetOpenFails(false);
    EXPECT_TRUE(engine->ReopenDevice());
    EXPECT_FALSE(engine->OnNullDevice());
    EXPECT_TRUE(device->IsOpen());
    EXPECT_EQ(messages.texts.size(), 1);
    source.Press(69);
    device->SetCapture(true);
    EXPECT_FALSE(Silent(Play())) << "the real device sounds again";
    EXPECT_FALSE(engine->ReopenDevice()) << "nothing to reopen while the real device plays";
}

// On the null device the adaptive lead renders from the device's clock
// thread: the stream keeps pace and the notes are taken.
TEST(AdaptiveLeadThreadTest, TheNullDeviceClockRendersEveryPeriod) {
    MessageRecorder messages;
    FakeNoteSource source;
    QObject uiContext;
    CAudioEngine* target = nullptr;
    CQueuedWaveNotify notify(&uiContext, [&target](WaveHeader* h) { target->OnWaveDone(h); });
    CAudioEngine engine(nullptr, &source, &notify);
    target = &engine;
    engine.StartAudio(CAudioEngine::kAdaptiveLead, CAudioEngine::RenderDriver::Thread);
    ASSERT_TRUE(engine.OnNullDevice());
    source.Press(60);
    // No time limit on the result: wait until a quarter second has been
    // rendered, which needs the null device's clock to move.
    for (int i = 0; i < 2000 && engine.WrittenFrames() < 11025; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    engine.StopAudio();
    QCoreApplication::processEvents();
    EXPECT_GE(engine.WrittenFrames(), 11025u);
    {
        std::lock_guard<std::recursive_mutex> guard(source.noteLock);
        EXPECT_GT(source.takes, 0);
        EXPECT_TRUE(source.mapNoteOn.empty()) << "the press was taken";
    }
    EXPECT_FALSE(engine.LeadHasGrown());
    EXPECT_TRUE(source.Blocks().empty()) << "the block renderer is the fixed lead's";
    EXPECT_TRUE(messages.texts.isEmpty());
}

}  // namespace

}  // namespace adaptive_lead_test
