// A take's file after the fact: the repair of one whose recording was cut
// off, in each state a cut can leave it in, and reading takes back at the
// output's rate.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "TakeSignal.h"
#include "history/CFlacWriter.h"
#include "history/CTakeReader.h"
#include "history/TakeRepair.h"

namespace take_file_test {

namespace {

constexpr int kRate = 44100;
constexpr uint64_t kFrame = 4096;  // samples in a frame of libsndfile's encoder

// Writes `samples` of the signal; `snapshot` (when not empty) gets a copy of
// the file as it is before the writer finishes it: what kill -9 leaves.
void WriteTake(const QString& path, uint64_t samples, const QString& snapshot = QString()) {
    CFlacWriter writer;
    ASSERT_TRUE(writer.Open(path, kRate, nullptr));
    std::vector<float> chunk(kRate);
    for (uint64_t done = 0; done < samples; done += chunk.size()) {
        chunk.resize(size_t(std::min<uint64_t>(kRate, samples - done)));
        TakeSignal::Fill(done, chunk);
        ASSERT_TRUE(writer.Write(chunk.data(), chunk.size()));
    }
    if (!snapshot.isEmpty()) {
        ASSERT_TRUE(QFile::copy(path, snapshot));
    }
    writer.Close();
}

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct RepairCase {
    const char* name;
    // What the cut left, from the unfinished file's bytes and the finished one's.
    QByteArray (*cut)(const QByteArray& unfinished, const QByteArray& finished);
    TakeRepair::Outcome outcome;
    uint64_t frames;  // decodable after the repair
};
void PrintTo(const RepairCase& row, std::ostream* os) { *os << row.name; }

// 100,000 samples: 24 whole frames reach the disk before the encoder is
// finished (98,304 samples); the finished file holds all 100,000.
const RepairCase kRepairCases[] = {
    {"WholeFrames", [](const QByteArray& u, const QByteArray&) { return u; },
     TakeRepair::Outcome::Rewritten, 24 * kFrame},
    {"LastFrameCutShort",
     [](const QByteArray& u, const QByteArray&) { return u.left(u.size() - 100); },
     TakeRepair::Outcome::Rewritten, 23 * kFrame},
    {"HeaderOnly", [](const QByteArray& u, const QByteArray&) { return u.left(86); },
     TakeRepair::Outcome::Unreadable, 0},
    {"Empty", [](const QByteArray&, const QByteArray&) { return QByteArray(); },
     TakeRepair::Outcome::Unreadable, 0},
    {"Finished", [](const QByteArray&, const QByteArray& f) { return f; },
     TakeRepair::Outcome::Finished, 100000},
};

class TakeRepairCases : public ::testing::TestWithParam<RepairCase> {};

TEST_P(TakeRepairCases, RecoversEveryDecodableSample) {
    const RepairCase& c = GetParam();
    QTemporaryDir dir;
    const QString finished = dir.filePath(QStringLiteral("finished.flac"));
    const QString unfinished = dir.filePath(QStringLiteral("unfinished.flac"));
    WriteTake(finished, 100000, unfinished);
    const QString path = dir.filePath(QStringLiteral("take.flac"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray before = c.cut(Bytes(unfinished), Bytes(finished));
    file.write(before);
    file.close();

    const TakeRepair r = TakeRepair::Repair(path);
    EXPECT_EQ(r.m_outcome, c.outcome) << r.m_strDetail.toStdString();
    EXPECT_EQ(r.m_nFrames, c.frames);
    if (c.outcome == TakeRepair::Outcome::Unreadable ||
        c.outcome == TakeRepair::Outcome::Finished) {
        EXPECT_EQ(Bytes(path), before);  // left as it was
    }
    if (c.frames > 0) {
        const TakeSignal::FileCheck check = TakeSignal::Check(path);
        EXPECT_EQ(check.declared, int64_t(c.frames));
        EXPECT_EQ(check.decoded, c.frames);
        EXPECT_EQ(check.matching, c.frames);
        EXPECT_EQ(TakeRepair::Repair(path).m_outcome, TakeRepair::Outcome::Finished);
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, TakeRepairCases, ::testing::ValuesIn(kRepairCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TakeRepair, AMissingFileIsReportedNotMade) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone.flac"));
    const TakeRepair r = TakeRepair::Repair(path);
    EXPECT_EQ(r.m_outcome, TakeRepair::Outcome::Failed);
    EXPECT_FALSE(r.m_strDetail.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

class TakeReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = m_dir.filePath(QStringLiteral("take.flac"));
        WriteTake(m_path, 3 * kRate);
    }
    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(TakeReaderTest, AtItsOwnRateGivesTheSamplesAsRecorded) {
    CTakeReader reader;
    QString error;
    ASSERT_TRUE(reader.Open(m_path, kRate, &error)) << error.toStdString();
    EXPECT_EQ(reader.SourceFrames(), 3 * kRate);
    EXPECT_DOUBLE_EQ(reader.Seconds(), 3.0);
    std::vector<float> out(4 * kRate);
    ASSERT_EQ(reader.Read(out.data(), out.size()), size_t(3 * kRate));
    for (size_t i = 0; i < size_t(3 * kRate); i += 997)
        EXPECT_NEAR(out[i], TakeSignal::At(i), 2e-4);
    ASSERT_TRUE(reader.Seek(1.5));
    ASSERT_EQ(reader.Read(out.data(), 10), 10u);
    EXPECT_NEAR(out[0], TakeSignal::At(66150), 2e-4);
}

// A 441 Hz tone recorded at 44.1 kHz, played on a 48 kHz stream: as long
// and as high as it was.
TEST_F(TakeReaderTest, ResampledToTheOutputRateKeepsLengthAndPitch) {
    const QString tone = m_dir.filePath(QStringLiteral("tone.flac"));
    {
        CFlacWriter writer;
        ASSERT_TRUE(writer.Open(tone, kRate, nullptr));
        std::vector<float> s(2 * kRate);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = float(0.5 * std::sin(2 * M_PI * 441.0 * i / kRate));
        ASSERT_TRUE(writer.Write(s.data(), s.size()));
    }
    CTakeReader reader;
    ASSERT_TRUE(reader.Open(tone, 48000.0, nullptr));
    std::vector<float> out(3 * 48000);
    const size_t n = reader.Read(out.data(), out.size());
    EXPECT_NEAR(double(n), 2 * 48000.0, 2.0);
    // Away from the ends, the tone as it would have been sampled at 48 kHz.
    double worst = 0.0;
    for (size_t j = 4800; j < n - 4800; ++j)
        worst = std::max(worst, std::abs(out[j] - 0.5 * std::sin(2 * M_PI * 441.0 * j / 48000.0)));
    EXPECT_LT(worst, 2e-3);
}

TEST_F(TakeReaderTest, ATakeCutOffReadsItsWholeFrames) {
    const QString cut = m_dir.filePath(QStringLiteral("cut.flac"));
    WriteTake(m_dir.filePath(QStringLiteral("whole.flac")), 100000, cut);
    CTakeReader reader;
    ASSERT_TRUE(reader.Open(cut, kRate, nullptr));
    EXPECT_EQ(reader.SourceFrames(), int64_t(24 * kFrame));
    std::vector<float> out(200000);
    EXPECT_EQ(reader.Read(out.data(), out.size()), size_t(24 * kFrame));
    ASSERT_TRUE(reader.Seek(2.0));
    ASSERT_EQ(reader.Read(out.data(), 1), 1u);
    EXPECT_NEAR(out[0], TakeSignal::At(88200), 2e-4);
}

TEST_F(TakeReaderTest, WhatIsNoTakeIsRefusedWithTheLibrarysWords) {
    QFile junk(m_dir.filePath(QStringLiteral("junk.flac")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is no FLAC file");
    junk.close();
    CTakeReader reader;
    QString error;
    EXPECT_FALSE(reader.Open(junk.fileName(), kRate, &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace

}  // namespace take_file_test
