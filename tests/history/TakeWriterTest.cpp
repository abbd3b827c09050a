// The take writer on the hand-fed capture: every sample fed is in the file,
// in order, also for half an hour at full speed; a lost input and a ring
// that overflows leave a finished file that says so; the readings beside it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "TakeSignal.h"
#include "history/CTakeWriter.h"
#include "history/ReadingsFile.h"
#include "pitch/CPushAudioCapture.h"

namespace take_writer_test {

namespace {

constexpr int kRate = 44100;

// Polls `done` every 2 ms and returns false after 60 seconds, so a writer that never gets there
// fails the test instead of hanging it.
template <class F>
bool WaitUntil(F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class TakeWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // The folders under takes/ do not exist yet, so every test that starts the writer relies
        // on Start making them.
        m_take.audioPath = m_dir.filePath(QStringLiteral("takes/2025/03/14/take.flac"));
        m_take.readingsPath = m_dir.filePath(QStringLiteral("takes/2025/03/14/take.readings"));
        m_take.sampleRate = kRate;
    }
    // Feeds `seconds` of the signal through the device, a second at a time,
    // each once the ring has room for it (as a capture that is never faster
    // than the disk).
    uint64_t Feed(CPushAudioCapture& device, CTakeWriter& writer, double seconds,
                  uint64_t first = 0) {
        std::vector<float> slice(kRate);
        uint64_t fed = 0;
        // The total rounds down, and only the last slice is short: 2.5 seconds gives 110,250
        // samples, as two full seconds and then 22,050.
        const uint64_t total = uint64_t(seconds * kRate);
        while (fed < total) {
            slice.resize(size_t(std::min<uint64_t>(kRate, total - fed)));
            // Starting at `first + fed` keeps the signal's sample index running across slices, so
            // Check can match each sample in the file by its position.
            TakeSignal::Fill(first + fed, slice);
            // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a
            // value; on a timeout the slice is still pushed.
            EXPECT_TRUE(WaitUntil([&] {
                return writer.QueuedSamples() + slice.size() <= CTakeWriter::kRingSamples;
            }));
            device.Push(slice);
            fed += slice.size();
        }
        return fed;
    }

    QTemporaryDir m_dir;
    CTakeWriter::Take m_take;
};

TEST_F(TakeWriterTest, HalfAnHourAtFullSpeedHoldsEverySampleFed) {
    CTakeWriter writer;
    CPushAudioCapture device(kRate);
    TakeError error;
    ASSERT_TRUE(writer.Start(m_take, &error)) << error.m_strDetail.toStdString();
    ASSERT_TRUE(device.Open(&writer, nullptr));
    // 1,800 seconds is 79,380,000 samples, each of which must come back matching.
    const uint64_t fed = Feed(device, writer, 30 * 60);
    device.Close();
    const CTakeWriter::Result result = writer.Stop();
    EXPECT_TRUE(result.error.Ok()) << result.error.m_strDetail.toStdString();
    EXPECT_EQ(result.dropped, 0u);
    EXPECT_EQ(result.frames, fed);
    const TakeSignal::FileCheck file = TakeSignal::Check(m_take.audioPath);
    EXPECT_EQ(file.declared, int64_t(fed));
    EXPECT_EQ(file.decoded, fed);
    EXPECT_EQ(file.matching, fed);
}

TEST_F(TakeWriterTest, LostInputStopsWithAFinishedFile) {
    CTakeWriter writer;
    CPushAudioCapture device(kRate);
    ASSERT_TRUE(writer.Start(m_take, nullptr));
    ASSERT_TRUE(device.Open(&writer, nullptr));
    const uint64_t fed = Feed(device, writer, 2.5);
    // The writer ends by itself once the input is lost, so the test waits on Ended before Stop
    // collects the InputLost result.
    device.Lose();
    ASSERT_TRUE(WaitUntil([&] { return writer.Ended(); }));
    const CTakeWriter::Result result = writer.Stop();
    EXPECT_EQ(result.error.m_code, TakeErrorCode::InputLost);
    EXPECT_FALSE(result.error.Message().isEmpty());
    EXPECT_EQ(result.frames, fed);
    const TakeSignal::FileCheck file = TakeSignal::Check(m_take.audioPath);
    EXPECT_EQ(file.declared, int64_t(fed));
    EXPECT_EQ(file.matching, fed);
}

// One block larger than the ring: what fits is kept, the rest counted as
// dropped and recorded as silence, so the take keeps the capture's time.
TEST_F(TakeWriterTest, OverflowIsCountedAndKeepsTheTime) {
    CTakeWriter writer;
    ASSERT_TRUE(writer.Start(m_take, nullptr));
    // Nothing drains the ring during the one OnCapture call, so exactly 1,000,000 − kRingSamples
    // samples are dropped. They are written as silence, so frames stays 1,000,000 and the signal
    // matches only up to kRingSamples.
    std::vector<float> block(1000000);
    TakeSignal::Fill(0, block);
    writer.OnCapture(block.data(), uint32_t(block.size()));
    const CTakeWriter::Result result = writer.Stop();
    EXPECT_TRUE(result.error.Ok());
    EXPECT_EQ(result.dropped, block.size() - CTakeWriter::kRingSamples);
    EXPECT_EQ(result.frames, block.size());
    const TakeSignal::FileCheck file = TakeSignal::Check(m_take.audioPath);
    EXPECT_EQ(file.declared, int64_t(block.size()));
    EXPECT_EQ(file.matchingPrefix, CTakeWriter::kRingSamples);
}

TEST_F(TakeWriterTest, SamplesBeforeStartAndAfterStopAreNotRecorded) {
    CTakeWriter writer;
    // A tenth of a second at kRate; the block fed before Start and the one fed after Stop must
    // leave the file at exactly 4,410 frames.
    std::vector<float> block(4410, 0.5f);
    writer.OnCapture(block.data(), uint32_t(block.size()));
    ASSERT_TRUE(writer.Start(m_take, nullptr));
    writer.OnCapture(block.data(), uint32_t(block.size()));
    EXPECT_EQ(writer.Stop().frames, block.size());
    writer.OnCapture(block.data(), uint32_t(block.size()));
    EXPECT_EQ(TakeSignal::Check(m_take.audioPath).declared, int64_t(block.size()));
}

TEST_F(TakeWriterTest, AFolderThatCannotBeMadeRefusesToStart) {
    // A plain file takes the name the take's folder would need, so making file/ fails; the
    // readings path is cleared so that only the audio path is tried.
    QFile blocker(m_dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_take.audioPath = m_dir.filePath(QStringLiteral("file/take.flac"));
    m_take.readingsPath.clear();
    CTakeWriter writer;
    TakeError error;
    EXPECT_FALSE(writer.Start(m_take, &error));
    EXPECT_EQ(error.m_code, TakeErrorCode::CannotCreate);
    EXPECT_FALSE(writer.IsStarted());
}

TEST_F(TakeWriterTest, ReadingsAreKeptInTheTakesTime) {
    // The origin is subtracted from each reading's time: 1000.0 becomes 0.0, 1002.5 becomes 2.5,
    // and 999.9 becomes −0.1, which is kept, negative and in its place.
    m_take.readingsOriginMs = 1000.0;
    CTakeWriter writer;
    ASSERT_TRUE(writer.Start(m_take, nullptr));
    std::vector<PitchReading> readings(3);
    readings[0] = {1000.0, 219.5, 0.98, 57, 220.0, true, 0, -3.94};
    // A frequency of 0 and a target of −1 must read back as neither voiced nor with a target.
    readings[1] = {1002.5, 0.0, 0.2, -1, 0.0, false, 0, 0.0};
    readings[2] = {999.9, 440.3, 0.91, 57, 220.0, false, 1, 1.18};
    writer.AddReadings(readings);
    writer.Stop();
    std::vector<PitchReading> back;
    QString error;
    ASSERT_TRUE(ReadingsFile::Read(m_take.readingsPath, back, &error)) << error.toStdString();
    ASSERT_EQ(back.size(), 3u);
    EXPECT_DOUBLE_EQ(back[0].timeMs, 0.0);
    EXPECT_DOUBLE_EQ(back[1].timeMs, 2.5);
    EXPECT_DOUBLE_EQ(back[2].timeMs, -0.1);
    EXPECT_FLOAT_EQ(float(back[0].frequency), 219.5f);
    EXPECT_FLOAT_EQ(float(back[0].cents), -3.94f);
    EXPECT_EQ(back[0].targetNote, 57);
    EXPECT_TRUE(back[0].played);
    EXPECT_FALSE(back[1].Voiced());
    EXPECT_FALSE(back[1].HasTarget());
    EXPECT_EQ(back[2].octave, 1);

    // Cut off in the middle of the last record: the whole ones still read.
    QFile file(m_take.readingsPath);
    // Five bytes off the end cut only into the third record; Read still succeeds and returns the
    // two whole records.
    ASSERT_TRUE(file.resize(file.size() - 5));
    back.clear();
    ASSERT_TRUE(ReadingsFile::Read(m_take.readingsPath, back, nullptr));
    EXPECT_EQ(back.size(), 2u);
}

}  // namespace

}  // namespace take_writer_test
