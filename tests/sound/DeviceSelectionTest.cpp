// The choice of audio API and the null device that stands in for a sound card.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cctype>
#include <chrono>
#include <thread>

#include "sound/AudioApi.h"
#include "sound/CNullWaveOutDevice.h"
#include "sound/WaveOutStream.h"
#include "sound/device/WaveOutDeviceFactory.h"

namespace device_selection_test {

namespace {

// One parse row: the text, whether ParseAudioApi accepts it, and the API expected afterwards.
// Failing rows expect Alsa, the value the test seeds, which shows that a rejected name leaves the
// output alone.
struct ApiCase {
    const char* text;
    bool ok;
    AudioApi api;
};
// The text is quoted so that empty and space-padded names are visible in failure messages.
void PrintTo(const ApiCase& row, std::ostream* os) { *os << '"' << row.text << '"'; }

class ParseAudioApiTest : public ::testing::TestWithParam<ApiCase> {};

TEST_P(ParseAudioApiTest, Names) {
    AudioApi api = AudioApi::Alsa;  // stays untouched on a bad name
    EXPECT_EQ(ParseAudioApi(QString::fromUtf8(GetParam().text), &api), GetParam().ok);
    EXPECT_EQ(api, GetParam().api);
}

// Case and surrounding spaces are ignored, as " JACK " shows, but near names such as "jackd" and
// unknown APIs such as "oss" are rejected.
INSTANTIATE_TEST_SUITE_P(Table, ParseAudioApiTest,
                         ::testing::Values(ApiCase{"pulse", true, AudioApi::Pulse},
                                           ApiCase{"alsa", true, AudioApi::Alsa},
                                           ApiCase{"jack", true, AudioApi::Jack},
                                           ApiCase{"null", true, AudioApi::Null},
                                           ApiCase{"default", true, AudioApi::Default},
                                           ApiCase{" JACK ", true, AudioApi::Jack},
                                           ApiCase{"", false, AudioApi::Alsa},
                                           ApiCase{"oss", false, AudioApi::Alsa},
                                           ApiCase{"jackd", false, AudioApi::Alsa}),
                         // The text as the name: " JACK " -> "_JACK_", "" -> "empty".
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // not be empty, so every other character is replaced and an empty
                             // text gets a fixed name.
                             std::string name = info.param.text;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name.empty() ? std::string("empty") : name;
                         });

// Every value's name parses back to the same value, so AudioApiName and ParseAudioApi agree on
// every API.
TEST(AudioApiTest, NamesRoundTrip) {
    for (AudioApi api :
         {AudioApi::Default, AudioApi::Pulse, AudioApi::Alsa, AudioApi::Jack, AudioApi::Null}) {
        AudioApi back = AudioApi::Default;
        ASSERT_TRUE(ParseAudioApi(AudioApiName(api), &back));
        EXPECT_EQ(back, api);
    }
}

// Records each buffer the device hands back. The mutex is needed because the null device reports
// from its own clock while the test thread polls Count.
class CountingNotify : public IWaveNotify {
public:
    void PostWaveOutDone(WaveHeader* header) override {
        std::lock_guard<std::mutex> guard(lock);
        done.push_back(header);
    }
    size_t Count() {
        std::lock_guard<std::mutex> guard(lock);
        return done.size();
    }
    std::mutex lock;
    std::vector<WaveHeader*> done;
};

TEST(NullWaveOutDeviceTest, PlaysQueuedBuffersOnItsOwnClock) {
    auto device = CreateWaveOutDevice(AudioApi::Null);
    ASSERT_NE(dynamic_cast<CNullWaveOutDevice*>(device.get()), nullptr);
    const WaveFormat format;
    ASSERT_TRUE(device->QueryFormat(format));
    // Only the default format is accepted; 48 kHz mono 16-bit is refused.
    EXPECT_FALSE(device->QueryFormat(WaveFormat(48000, 1, 16)));
    CountingNotify notify;
    ASSERT_TRUE(device->Open(format, &notify));

    // A small buffer of 441 frames (10 ms) is played and handed back.
    std::vector<uint8_t> data(882);
    WaveHeader h;
    h.data = data.data();
    // In the default format a frame is 2 bytes, so 882 bytes are 441 frames.
    h.length = 882;
    ASSERT_TRUE(device->Prepare(&h));
    ASSERT_TRUE(device->Write(&h));
    EXPECT_FALSE(device->Unprepare(&h)) << "still queued";
    // Waits up to 5 s, 500 polls of 10 ms, for the buffer to come back.
    for (int i = 0; i < 500 && notify.Count() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(notify.Count(), 1u);
    // After playback the buffer is marked done but stays prepared until Unprepare.
    EXPECT_EQ(h.flags.load(), WHDR_PREPARED | WHDR_DONE);
    EXPECT_EQ(device->PlayedFrames(), 441u) << "the count stops when the queue runs dry";
    EXPECT_TRUE(device->Unprepare(&h));
    EXPECT_TRUE(device->Close());
}

TEST(NullWaveOutDeviceTest, ResetReturnsWhatIsQueuedAndZeroesTheCount) {
    CNullWaveOutDevice device;
    CountingNotify notify;
    ASSERT_TRUE(device.Open(WaveFormat(), &notify));
    // Paused, the device plays nothing, so both buffers are still queued when Reset runs. Reset
    // then hands each one back marked done and sets the played count back to 0.
    device.Pause();
    std::vector<uint8_t> data(65536);
    WaveHeader a, b;
    for (WaveHeader* h : {&a, &b}) {
        h->data = data.data();
        h->length = 65536;
        device.Prepare(h);
        ASSERT_TRUE(device.Write(h));
    }
    EXPECT_FALSE(device.Write(&a)) << "a queued buffer cannot be queued twice";
    device.Reset();
    EXPECT_EQ(notify.Count(), 2u);
    EXPECT_EQ(device.PlayedFrames(), 0u);
    EXPECT_EQ(a.flags.load(), WHDR_PREPARED | WHDR_DONE);
    EXPECT_TRUE(device.Close());
}

}  // namespace

}  // namespace device_selection_test
