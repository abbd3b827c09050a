// The render step and the start and stop of the audio engine, on the stepped
// device (and the null device it falls back to).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <thread>

#include "common/MessageRecorder.h"
#include "sound/AudioOutputNotices.h"
#include "sound/CQueuedWaveNotify.h"
#include "sound/CSteppedWaveOutDevice.h"
#include "sound/SoundTestSupport.h"
#include "sound/WaveOutMessages.h"

namespace audio_engine_test {

namespace {

// Writes each frame's absolute index (mod 30000) as its sample, so that what
// the device plays shows where in the stream every frame came from.
class IndexSource : public IRenderSource {
public:
    // Records each call's start frame and byte count, then writes one 16-bit sample per frame, low
    // byte first. Each sample is the frame's absolute index mod 30000, which stays below 32767, so
    // the cast to int16_t never goes negative. For example, start 8820 with j 0 writes 8820, as
    // the bytes 0x74 then 0x22.
    void RenderBlock(const RingPosition& start, uint8_t* out, uint32_t bytes) override {
        blocks.push_back({start.Frames(), bytes});
        for (uint32_t j = 0; j < bytes / 2; ++j) {
            const auto v = static_cast<int16_t>((start.Frames() + j) % 30000);
            out[2 * j] = static_cast<uint8_t>(v & 0xFF);
            out[2 * j + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
        }
    }
    // Returns false on every call; the tests here check only the blocks and the index samples.
    bool TakeNotes(NoteSnapshot*, bool) override { return false; }
    // One entry per RenderBlock call, in call order. The start is in frames and the size in bytes,
    // 2 per frame, so a block of 882 frames shows 1764 bytes.
    std::vector<FakeNoteSource::Block> blocks;
};

// The engine takes ownership of the device; the fixture keeps a raw pointer so tests can advance,
// fail or inspect it. notify.engine is set only after the engine exists, so that notices reach it.
// Members are destroyed in reverse order, so the engine goes before the source and notify it
// points to.
class AudioEngineTest : public ::testing::Test {
protected:
    AudioEngineTest() {
        auto owned = std::make_unique<CSteppedWaveOutDevice>();
        device = owned.get();
        engine = std::make_unique<CAudioEngine>(std::move(owned), &source, &notify);
        notify.engine = engine.get();
    }
    // Stops the engine while the source, notify and device are all still alive.
    ~AudioEngineTest() override { engine->StopAudio(); }

    MessageRecorder messages;
    IndexSource source;
    DirectNotify notify;
    CSteppedWaveOutDevice* device;
    std::unique_ptr<CAudioEngine> engine;
};

// Starting opens and unpauses the device and sets a 200 ms lead (8820 frames at 44100 Hz) with 20
// ms steps. Nothing is rendered yet: the source's block list is still empty.
TEST_F(AudioEngineTest, StartPrimesRestartsAndAsksForNothingYet) {
    engine->StartAudio(200, CAudioEngine::RenderDriver::Manual);
    EXPECT_TRUE(engine->IsRunning());
    EXPECT_FALSE(engine->OnNullDevice());
    EXPECT_TRUE(device->IsOpen());
    EXPECT_FALSE(device->IsPaused());
    EXPECT_EQ(engine->LeadFrames(), 8820u);
    EXPECT_EQ(engine->StepMilliseconds(), 20u);
    EXPECT_EQ(engine->WrittenPos().Frames(), 0u);
    EXPECT_TRUE(source.blocks.empty());
    EXPECT_TRUE(messages.texts.isEmpty());
}

// Each step renders up to the played position plus the lead. The first step writes all 8820 frames
// (17640 bytes). A second step with the device unmoved renders nothing. After the device plays 882
// frames, exactly those 882 frames (1764 bytes) follow on from 8820, giving 9702.
TEST_F(AudioEngineTest, FirstStepRendersTheWholeLeadThenOnlyWhatWasPlayed) {
    engine->StartAudio(200, CAudioEngine::RenderDriver::Manual);
    engine->RenderStep();
    ASSERT_EQ(source.blocks.size(), 1u);
    EXPECT_EQ(source.blocks[0].start, 0u);
    EXPECT_EQ(source.blocks[0].bytes, 8820u * 2);
    EXPECT_EQ(engine->WrittenPos().Frames(), 8820u);

    // The device has not moved: the target equals the written position.
    engine->RenderStep();
    EXPECT_EQ(source.blocks.size(), 1u);
    EXPECT_EQ(engine->WrittenPos().Frames(), 8820u);
    EXPECT_EQ(engine->TargetPos().Frames(), 8820u);

    device->Advance(882);
    engine->RenderStep();
    ASSERT_EQ(source.blocks.size(), 2u);
    EXPECT_EQ(source.blocks[1].start, 8820u);
    EXPECT_EQ(source.blocks[1].bytes, 1764u);
    EXPECT_EQ(engine->WrittenPos().Frames(), 9702u);
}

// Every frame the device plays must be the one the source wrote for that index, so a buffer played
// out of order or twice across a lap shows up at its frame k. More than 8 notices shows the four
// buffers came back and were requeued again and again, not just once.
TEST_F(AudioEngineTest, DevicePlaysTheRenderedStreamFrameForFrameOverSeveralLaps) {
    engine->StartAudio(200, CAudioEngine::RenderDriver::Manual);
    device->SetCapture(true);
    // 20 ms steps for 8 s: 2.7 laps of the ring, each buffer requeued on its notice.
    for (int step = 0; step < 400; ++step) {
        engine->RenderStep();
        ASSERT_EQ(device->Advance(882), 882u) << "device ran dry at step " << step;
    }
    const auto played = device->TakeCaptured();
    ASSERT_EQ(played.size(), 400u * 882);
    for (uint32_t k = 0; k < played.size(); ++k)
        ASSERT_EQ(played[k], static_cast<int16_t>(k % 30000)) << "frame " << k;
    EXPECT_GT(notify.notices.size(), 8u);
}

// A step is not limited to one step's worth (882 frames). After 5000 frames played it renders all
// 5000 frames (10000 bytes) from 8820.
TEST_F(AudioEngineTest, AStepAfterAStallRendersTheWholeGap) {
    engine->StartAudio(200, CAudioEngine::RenderDriver::Manual);
    engine->RenderStep();
    device->Advance(5000);  // about 113 ms without a step
    engine->RenderStep();
    ASSERT_EQ(source.blocks.size(), 2u);
    EXPECT_EQ(source.blocks[1].start, 8820u);
    EXPECT_EQ(source.blocks[1].bytes, 10000u);
}

// One row: the requested lead in ms, the expected lead in frames, and the expected step length.
struct LeadCase {
    const char* name;
    uint32_t ms;
    uint32_t frames;
    uint32_t stepMs;
};
// Makes gtest print a row by its name instead of its bytes.
void PrintTo(const LeadCase& row, std::ostream* os) { *os << row.name; }

class LeadTest : public AudioEngineTest, public ::testing::WithParamInterface<LeadCase> {};

TEST_P(LeadTest, LeadAndStep) {
    engine->StartAudio(GetParam().ms, CAudioEngine::RenderDriver::Manual);
    EXPECT_EQ(engine->LeadFrames(), GetParam().frames);
    EXPECT_EQ(engine->StepMilliseconds(), GetParam().stepMs);
    engine->RenderStep();
    ASSERT_EQ(source.blocks.size(), 1u);
    EXPECT_EQ(source.blocks[0].bytes, GetParam().frames * 2);
}

// Short leads get 10 ms steps and longer ones 20 ms. 50 ms expects 2204 frames, one less than 50 ×
// 44.1 = 2205. Requests below 20 ms are raised to 882 frames, and those above 1 s are cut to 44100
// frames.
INSTANTIATE_TEST_SUITE_P(Table, LeadTest,
                         ::testing::Values(LeadCase{"default", 200, 8820, 20},
                                           LeadCase{"short", 20, 882, 10},
                                           LeadCase{"medium", 50, 2205 - 1, 20},
                                           LeadCase{"tooShortIsClamped", 5, 882, 10},
                                           LeadCase{"tooLongIsClamped", 5000, 44100, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

// arrange sets up the device's failure before the start; box is the WaveOutMessage value expected
// in the single message shown.
struct FallbackCase {
    const char* name;
    void (*arrange)(CSteppedWaveOutDevice&);
    int box;  // 0: none
};
void PrintTo(const FallbackCase& row, std::ostream* os) { *os << row.name; }

class FallbackTest : public AudioEngineTest, public ::testing::WithParamInterface<FallbackCase> {};

// Whichever way the real device fails, the engine keeps running on the null device. Its stream is
// open and a step still renders one block; StopAudio then closes that stream.
TEST_P(FallbackTest, TellsTheUserThenRunsOnTheNullDevice) {
    GetParam().arrange(*device);
    engine->StartAudio(200, CAudioEngine::RenderDriver::Manual);
    AudioOutputNotices::Flush();  // not waiting for the other synthesizer's report
    if (GetParam().box) {
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_EQ(messages.texts[0],
                  WaveOutMessageText(static_cast<WaveOutMessage>(GetParam().box)));
        // The cause and the cure under the text: the audio system's words
        // where it gave any, and the option that picks another one.
        EXPECT_TRUE(messages.details[0].contains(QStringLiteral("--audio-api")));
        // Only the open-failure row sets an error text, and the detail must begin with it.
        if (GetParam().box == kMsgWaveOpenFailed) {
            EXPECT_TRUE(messages.details[0].startsWith(QStringLiteral("pulse: Connection refused")))
                << messages.details[0].toStdString();
        }
    } else {
        EXPECT_TRUE(messages.texts.isEmpty());
    }
    EXPECT_TRUE(engine->OnNullDevice());
    EXPECT_TRUE(engine->IsRunning());
    EXPECT_TRUE(engine->Stream().IsOpen());
    engine->RenderStep();
    EXPECT_EQ(source.blocks.size(), 1u);
    engine->StopAudio();
    EXPECT_FALSE(engine->Stream().IsOpen());
}

// The first two rows expect messages 102 and 103. A failing prime expects no message at all, but
// it still ends on the null device.
INSTANTIATE_TEST_SUITE_P(
    Table, FallbackTest,
    ::testing::Values(
        FallbackCase{"formatRefused", [](CSteppedWaveOutDevice& d) { d.SetRefuseFormat(true); },
                     102},
        FallbackCase{"openFails",
                     [](CSteppedWaveOutDevice& d) {
                         d.SetOpenFails(true);
                         d.SetError(QStringLiteral("pulse: Connection refused"));
                     },
                     103},
        FallbackCase{"primeFails", [](CSteppedWaveOutDevice& d) { d.SetWritesBeforeFailure(1); },
                     0}),
    [](const auto& info) { return std::string(info.param.name); });

// A second start while running leaves the open device alone: it is neither reset nor closed.
TEST_F(AudioEngineTest, StartStreamWhileRunningDoesNothing) {
    engine->StartAudio(200, CAudioEngine::RenderDriver::Manual);
    engine->StartStream();
    EXPECT_EQ(device->ResetCount(), 0);
    EXPECT_EQ(device->CloseCount(), 0);
    EXPECT_TRUE(engine->IsRunning());
}

// Stopping resets the device before closing it; the reset hands back all four buffers as notices.
TEST_F(AudioEngineTest, StopResetsAndClosesTheDevice) {
    engine->StartAudio(200, CAudioEngine::RenderDriver::Manual);
    engine->StopAudio();
    EXPECT_FALSE(engine->IsRunning());
    EXPECT_EQ(device->ResetCount(), 1);
    EXPECT_EQ(device->CloseCount(), 1);
    EXPECT_FALSE(device->IsOpen());
    EXPECT_EQ(notify.notices.size(), 4u) << "the reset returned the four buffers";
}

// The first 64 bytes of each pool block are filled with 0x7F before the first step. With no
// source, the device then plays only zeros for the whole lead, so the step overwrote the buffers
// rather than leaving their old bytes.
TEST(AudioEngineSilenceTest, WithoutASourceTheRingHoldsSilence) {
    auto owned = std::make_unique<CSteppedWaveOutDevice>();
    CSteppedWaveOutDevice* device = owned.get();
    DirectNotify notify;
    CAudioEngine engine(std::move(owned), nullptr, &notify);
    notify.engine = &engine;
    engine.StartAudio(200, CAudioEngine::RenderDriver::Manual);
    for (uint32_t b = 0; b < kWaveBufferCount; ++b)
        std::fill(engine.Stream().Pool().Block(b), engine.Stream().Pool().Block(b) + 64, 0x7F);
    engine.RenderStep();
    device->SetCapture(true);
    device->Advance(8820);
    const auto played = device->TakeCaptured();
    EXPECT_TRUE(std::all_of(played.begin(), played.end(), [](int16_t s) { return s == 0; }));
    engine.StopAudio();
}

// A source whose block waits until the test lets it finish.
class BlockingSource : public IRenderSource {
public:
    // Announces it has entered, then blocks until the test sets released. It notes the reset count
    // only after that wait, so a reset made during the render would show as nonzero.
    void RenderBlock(const RingPosition&, uint8_t* out, uint32_t bytes) override {
        std::unique_lock<std::mutex> lock(m);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return released; });
        std::memset(out, 0, bytes);
        resetsSeenAtEnd = device->ResetCount();
        finished = true;
    }
    bool TakeNotes(NoteSnapshot*, bool) override { return false; }
    std::mutex m;
    std::condition_variable changed;
    bool entered = false, released = false, finished = false;
    int resetsSeenAtEnd = -1;
    CSteppedWaveOutDevice* device = nullptr;
};

// The render thread is held inside a block while StopAudio runs on another thread. Stop must still
// be waiting after 100 ms, with no reset yet. Once the block is released, stop finishes, and only
// then is the device reset once and closed.
TEST(AudioEngineThreadTest, StopWaitsForTheStepUnderWayBeforeTheDeviceIsReset) {
    MessageRecorder messages;
    auto owned = std::make_unique<CSteppedWaveOutDevice>();
    CSteppedWaveOutDevice* device = owned.get();
    BlockingSource source;
    source.device = device;
    DirectNotify notify;
    CAudioEngine engine(std::move(owned), &source, &notify);
    engine.StartAudio(200, CAudioEngine::RenderDriver::Thread);
    {
        std::unique_lock<std::mutex> lock(source.m);
        ASSERT_TRUE(source.changed.wait_for(lock, std::chrono::seconds(10),
                                            [&] { return source.entered; }));
    }
    EXPECT_NE(engine.SynthThreadId(), 0u);

    auto stopped = std::async(std::launch::async, [&] { engine.StopAudio(); });
    EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
        << "stop returned while a step was rendering";
    EXPECT_EQ(device->ResetCount(), 0);
    {
        std::lock_guard<std::mutex> lock(source.m);
        source.released = true;
    }
    source.changed.notify_all();
    stopped.get();

    EXPECT_TRUE(source.finished);
    EXPECT_EQ(source.resetsSeenAtEnd, 0) << "the device was reset under a running step";
    EXPECT_EQ(device->ResetCount(), 1);
    EXPECT_FALSE(device->IsOpen());
    EXPECT_EQ(engine.SynthThreadId(), 0u);
}

// With a null device pointer the engine starts on the null device. CQueuedWaveNotify delivers
// notices through the Qt event loop, so the test must call processEvents. The callback looks up
// target at call time, which lets it be set after the engine is constructed.
TEST(AudioEngineThreadTest, RenderThreadKeepsTheLeadOnTheNullDevice) {
    MessageRecorder messages;
    FakeNoteSource source;
    QObject uiContext;
    CAudioEngine* target = nullptr;
    CQueuedWaveNotify notify(&uiContext, [&target](WaveHeader* h) { target->OnWaveDone(h); });
    CAudioEngine engine(nullptr, &source, &notify);
    target = &engine;
    engine.StartAudio(200, CAudioEngine::RenderDriver::Thread);
    EXPECT_TRUE(engine.OnNullDevice());
    ASSERT_TRUE(engine.IsRunning());
    // Wait (no time limit on the result) until the thread has rendered past
    // the first lead, which needs the null device's clock to move.
    for (int i = 0; i < 1000 && source.Blocks().size() < 3; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    engine.StopAudio();
    QCoreApplication::processEvents();
    const auto blocks = source.Blocks();
    ASSERT_GE(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].start, 0u);
    // The first step writes the whole lead of 200 ms, and more when the
    // thread started late and the null device had already played some.
    EXPECT_GE(blocks[0].bytes, 17640u);
    // Consecutive blocks join without gap or overlap.
    for (size_t k = 1; k < blocks.size(); ++k)
        EXPECT_EQ(blocks[k].start, blocks[k - 1].start + blocks[k - 1].bytes / 2);
    EXPECT_TRUE(messages.texts.isEmpty());
}

}  // namespace

}  // namespace audio_engine_test
