// The wave stream over the stepped device: priming, the circulation of the
// four buffers, stale notices, reset and the failure boxes.
#include <gtest/gtest.h>

#include "common/MessageRecorder.h"
#include "sound/AudioOutputNotices.h"
#include "sound/CSteppedWaveOutDevice.h"
#include "sound/SoundTestSupport.h"
#include "sound/WaveOutMessages.h"
#include "sound/WaveOutStream.h"

namespace wave_out_stream_test {

namespace {

// Frames per buffer assume 2 bytes per frame, as in the default mono 16-bit format the fixture
// uses, so the 65536-byte buffers give 32768 frames each.
constexpr uint32_t kBufferFrames = kWaveBufferBytes / 2;  // 32768 frames, about 0.74 s
// One lap of the ring: 4 buffers of 32768 frames is 131072 frames.
constexpr uint32_t kRingFrames = kWaveBufferCount * kBufferFrames;

// Notices that the test hands back to the stream itself, as the UI thread would.
class RequeueNotify : public IWaveNotify {
public:
    // Records every notice in arrival order, then hands the header back only while a stream is
    // attached and requeue is on; tests clear requeue to model notices that wait unprocessed.
    void PostWaveOutDone(WaveHeader* header) override {
        notices.push_back(header);
        if (stream && requeue) stream->Requeue(header);
    }
    WaveOutStream* stream = nullptr;
    bool requeue = true;
    std::vector<WaveHeader*> notices;
};

class WaveOutStreamTest : public ::testing::Test {
protected:
    // The stream receives device, deviceId and format, which are declared above it and so are
    // built first; notify is declared after the stream, so its back pointer is set in the body.
    WaveOutStreamTest() : stream(&device, deviceId, format) { notify.stream = &stream; }

    // Runs the start steps in their needed order and stops at the first one that fails; the comma
    // expression discards Restart's result, so Start is true once priming succeeded.
    bool Start() {
        return stream.QueryFormat() && stream.Open(&notify) && stream.Prime() &&
               (stream.Restart(), true);
    }

    MessageRecorder messages;
    CSteppedWaveOutDevice device;
    uint32_t deviceId = CAudioEngine::WAVE_MAPPER;
    WaveFormat format;
    WaveOutStream stream;
    RequeueNotify notify;
};

TEST_F(WaveOutStreamTest, PrimeQueuesFourSilentBuffersOnAPausedDevice) {
    ASSERT_TRUE(stream.QueryFormat());
    ASSERT_TRUE(stream.Open(&notify));
    ASSERT_TRUE(stream.Prime());
    EXPECT_TRUE(device.IsPaused());
    EXPECT_EQ(device.Advance(1000), 0u) << "nothing plays before the restart";
    for (uint32_t i = 0; i < kWaveBufferCount; ++i) {
        WaveHeader* h = stream.Pool().Header(i);
        EXPECT_EQ(h->data, stream.Pool().Block(i));
        EXPECT_EQ(h->length, kWaveBufferBytes);
        // Each header points at its own pool block, spans the whole block and is prepared and
        // queued but not yet done.
        EXPECT_EQ(h->flags.load(), WHDR_PREPARED | WHDR_INQUEUE);
    }
    stream.Restart();
    device.SetCapture(true);
    // After the restart, a whole lap plays all 131072 primed frames, which must all be silence
    // with no box shown.
    EXPECT_EQ(device.Advance(kRingFrames), kRingFrames);
    const auto played = device.TakeCaptured();
    EXPECT_TRUE(std::all_of(played.begin(), played.end(), [](int16_t s) { return s == 0; }));
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(WaveOutStreamTest, BuffersCirculateInOrderAndTheDeviceNeverRunsDry) {
    ASSERT_TRUE(Start());
    // Three laps of the ring in 20 ms steps: only possible if every played
    // buffer went back.
    uint32_t played = 0;
    // 445 steps of 882 frames (20 ms at 44100 Hz) make 392490 frames, 726 short of three laps
    // (393216); the next advance plays exactly that rest.
    for (int step = 0; step < 445; ++step) played += device.Advance(882);
    EXPECT_EQ(played, 445u * 882);
    played += device.Advance(3 * kRingFrames - played);
    EXPECT_EQ(played, 3 * kRingFrames);
    // Three laps of four buffers give 12 notices, and the k-th must name header k mod 4, so the
    // buffers come back strictly in queue order.
    ASSERT_EQ(notify.notices.size(), 12u);
    for (size_t k = 0; k < notify.notices.size(); ++k)
        EXPECT_EQ(notify.notices[k], stream.Pool().Header(k % kWaveBufferCount));
    EXPECT_EQ(stream.PlayedFrames(), 3 * kRingFrames);
}

TEST_F(WaveOutStreamTest, PlaysWhatIsWrittenIntoAQueuedBufferAfterItWasQueued) {
    ASSERT_TRUE(Start());
    device.SetCapture(true);
    device.Advance(100);
    // The device has played 100 frames, so frame 200 is still ahead; the sample is little-endian,
    // low byte 0x34 at byte 400 and high byte 0x12 at byte 401, and played[200] must read 0x1234.
    stream.Pool().Block(0)[400] = 0x34;  // frame 200, written after queueing
    stream.Pool().Block(0)[401] = 0x12;
    device.Advance(200);
    const auto played = device.TakeCaptured();
    ASSERT_EQ(played.size(), 300u);
    EXPECT_EQ(played[200], 0x1234);
}

struct StaleCase {
    const char* name;
    // Flags stored into a played header just before Requeue is tried.
    uint32_t flags;
};
void PrintTo(const StaleCase& row, std::ostream* os) { *os << row.name; }

class RequeueIgnoresTest : public WaveOutStreamTest,
                           public ::testing::WithParamInterface<StaleCase> {};

TEST_P(RequeueIgnoresTest, HeaderNotBothPreparedAndDone) {
    ASSERT_TRUE(Start());
    // After one buffer's worth of frames buffer 0 is done, and the notify puts it back behind
    // buffer 3.
    device.Advance(kBufferFrames);  // buffer 0 played and requeued
    notify.requeue = false;
    device.Advance(kBufferFrames);  // buffer 1 played, left out
    WaveHeader* h = stream.Pool().Header(1);
    h->flags.store(GetParam().flags);

    // Every row lacks the prepared-and-done pair, so Requeue must refuse, leave the flags exactly
    // as stored and not queue the buffer.
    EXPECT_FALSE(stream.Requeue(h));
    EXPECT_EQ(h->flags.load(), GetParam().flags);
    // Buffers 2, 3 and 0 remain queued, 1 was not added: the device runs dry
    // after three buffers.
    EXPECT_EQ(device.Advance(4 * kBufferFrames), 3 * kBufferFrames);
}

INSTANTIATE_TEST_SUITE_P(Table, RequeueIgnoresTest,
                         ::testing::Values(StaleCase{"none", 0},
                                           StaleCase{"preparedOnly", WHDR_PREPARED},
                                           StaleCase{"doneOnly", WHDR_DONE},
                                           StaleCase{"queued", WHDR_PREPARED | WHDR_INQUEUE}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaveOutStreamTest, RequeueRefusesAForeignHeader) {
    ASSERT_TRUE(Start());
    uint8_t data[16] = {};
    WaveHeader stranger;
    stranger.data = data;
    stranger.length = sizeof data;
    stranger.flags = WHDR_PREPARED | WHDR_DONE;
    // The pool reports -1 for headers it does not own, so even a prepared, done header from
    // outside it is refused.
    EXPECT_FALSE(stream.Requeue(&stranger));
}

TEST_F(WaveOutStreamTest, NoticesOfAResetArriveAfterItAndAreIgnored) {
    ASSERT_TRUE(Start());
    device.Advance(1000);
    notify.requeue = false;  // the notices wait in the UI thread's queue
    // Reset delivers the notices of all four queued buffers before it returns; they end with
    // WHDR_DONE only, so each later Requeue must refuse them.
    stream.Reset();
    ASSERT_EQ(notify.notices.size(), 4u);
    for (WaveHeader* h : notify.notices) {
        EXPECT_EQ(h->flags.load(), WHDR_DONE) << "returned done, then unprepared";
        EXPECT_FALSE(stream.Requeue(h));
    }
    // The played count starts again at 0 after Reset, although 1000 frames had played.
    EXPECT_EQ(stream.PlayedFrames(), 0u);
    EXPECT_EQ(device.Advance(1000), 0u);
    EXPECT_TRUE(stream.Close());
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.PlayedFrames(), 0u);
}

struct FailureCase {
    const char* name;
    // Sets up the device fault for the row; the three flags that follow are the expected results
    // of QueryFormat, Open and Prime.
    void (*arrange)(CSteppedWaveOutDevice&);
    bool queryOk, openOk, primeOk;
    // Cast to WaveOutMessage to get the expected box text.
    int box;  // 0: none
};
void PrintTo(const FailureCase& row, std::ostream* os) { *os << row.name; }

class StartFailureTest : public WaveOutStreamTest,
                         public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StartFailureTest, StopsAtTheFirstFailureWithItsBox) {
    const FailureCase& c = GetParam();
    c.arrange(device);
    const bool query = stream.QueryFormat();
    // Each step runs only if the one before succeeded, as in Start.
    const bool open = query && stream.Open(&notify);
    const bool prime = open && stream.Prime();
    EXPECT_EQ(query, c.queryOk);
    EXPECT_EQ(open, c.openOk);
    EXPECT_EQ(prime, c.primeOk);
    AudioOutputNotices::Flush();  // not waiting for the other synthesizer's report
    if (c.box) {
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_EQ(messages.texts[0], WaveOutMessageText(static_cast<WaveOutMessage>(c.box)));
        EXPECT_EQ(messages.icons[0], MessageIcon::Error);
    } else {
        EXPECT_TRUE(messages.texts.isEmpty());
    }
    // Reset and Close run after every row, including rows where Open never succeeded; Close must
    // still return true and leave the device closed.
    stream.Reset();
    EXPECT_TRUE(stream.Close());
    EXPECT_FALSE(device.IsOpen());
}

// The first row fails at QueryFormat and the second at Open, each with its own box; later steps
// are skipped.
INSTANTIATE_TEST_SUITE_P(
    Table, StartFailureTest,
    ::testing::Values(FailureCase{"formatRefused",
                                  [](CSteppedWaveOutDevice& d) { d.SetRefuseFormat(true); }, false,
                                  false, false, 102},
                      FailureCase{"openFails",
                                  [](CSteppedWaveOutDevice& d) { d.SetOpenFails(true); }, true,
                                  false, false, 103},
                      // a failed write ends the priming, without a box of its own
                      FailureCase{"thirdWriteFails",
                                  [](CSteppedWaveOutDevice& d) { d.SetWritesBeforeFailure(2); },
                                  true, true, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed close shows one error box and still drops the handle, so IsOpen is false and a second
// Close returns true without another box.
TEST_F(WaveOutStreamTest, CloseFailureIsToldAndTheHandleForgotten) {
    ASSERT_TRUE(Start());
    device.SetCloseFails(true);
    stream.Reset();
    EXPECT_FALSE(stream.Close());
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], WaveOutMessageText(kMsgWaveCloseFailed));
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_TRUE(stream.Close()) << "nothing left to close";
    EXPECT_EQ(messages.texts.size(), 1);
}

TEST(WaveOutMessagesTest, EachBoxNamesItsFailure) {
    // Compares each message id with its full text, so any change to a text fails here.
    EXPECT_EQ(WaveOutMessageText(kMsgWaveFormatRefused),
              QStringLiteral(
                  "オーディオ出力装置がこの形式(44100 Hz, 16 bit, モノラル)に対応していません"));
    EXPECT_EQ(WaveOutMessageText(kMsgWaveOpenFailed),
              QStringLiteral("オーディオ出力装置を開けませんでした"));
    EXPECT_EQ(WaveOutMessageText(kMsgWaveCloseFailed),
              QStringLiteral("オーディオ出力装置を閉じられませんでした"));
    EXPECT_EQ(WaveOutMessageText(kMsgWaveMemoryFailed),
              QStringLiteral("音声バッファのメモリを確保できませんでした"));
}

struct FormatCase {
    const char* name;
    WaveFormat format;
    bool accepted;
};
void PrintTo(const FormatCase& row, std::ostream* os) { *os << row.name; }

class DeviceFormatTest : public ::testing::TestWithParam<FormatCase> {};

// The stepped device accepts only the default stream format; each rejected row changes one
// property: rate, channels, bits or format tag.
TEST_P(DeviceFormatTest, OnlyMono16BitAt44100) {
    CSteppedWaveOutDevice stepped;
    EXPECT_EQ(stepped.QueryFormat(GetParam().format), GetParam().accepted);
}

WaveFormat Float32() {
    // Keeps 44100 Hz mono but with 32 bits and format tag 3 instead of the default tag 1.
    WaveFormat f(44100, 1, 32);
    f.m_nFormatTag = 3;
    return f;
}

INSTANTIATE_TEST_SUITE_P(Table, DeviceFormatTest,
                         ::testing::Values(FormatCase{"stream", WaveFormat(), true},
                                           FormatCase{"rate48k", WaveFormat(48000, 1, 16), false},
                                           FormatCase{"stereo", WaveFormat(44100, 2, 16), false},
                                           FormatCase{"eightBit", WaveFormat(44100, 1, 8), false},
                                           FormatCase{"float", Float32(), false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace wave_out_stream_test
