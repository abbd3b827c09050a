// The stream format's frame arithmetic and the ring of wave buffers.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "sound/RingPosition.h"
#include "sound/WaveBufferPool.h"
#include "sound/WaveFormat.h"

namespace wave_ring_test {

namespace {

struct FramesCase {
    const char* name;
    WaveFormat format;
    uint32_t ms;
    uint32_t frames;
};
void PrintTo(const FramesCase& row, std::ostream* os) { *os << row.name; }

class FramesForMillisecondsTest : public ::testing::TestWithParam<FramesCase> {};

// The expected count is floor(ms × rate / 1000) rounded down to a multiple of m_nBlockAlign: 9 ms
// stereo gives 396.9, so 396, already a multiple of 4.
TEST_P(FramesForMillisecondsTest, CountsWholeFramesRoundedToTheAlignment) {
    const FramesCase& c = GetParam();
    EXPECT_EQ(c.format.FramesForMilliseconds(c.ms), c.frames);
}

// Default construction gives the stream format, mono 16-bit at 44100 Hz with block alignment 2, as
// DefaultIsTheStreamFormat checks.
const WaveFormat kMono16;
const WaveFormat kMono8(44100, 1, 8);
const WaveFormat kStereo16(44100, 2, 16);

INSTANTIATE_TEST_SUITE_P(
    Table, FramesForMillisecondsTest,
    ::testing::Values(FramesCase{"lead", kMono16, 200, 8820},
                      FramesCase{"second", kMono16, 1000, 44100}, FramesCase{"zero", kMono16, 0, 0},
                      FramesCase{"step", kMono16, 20, 882}, FramesCase{"oneMs", kMono16, 1, 44},
                      // 485.1 frames: 485, rounded down to the 2-byte alignment
                      FramesCase{"oddRoundedDown", kMono16, 11, 484},
                      FramesCase{"oddKeptAtAlignOne", kMono8, 11, 485},
                      FramesCase{"stereoAlignFour", kStereo16, 9, 396},
                      FramesCase{"secondsAndRest", kMono16, 1500, 66150},
                      // 2^32 / 44100 ms would overflow ms * rate; seconds apart it does not
                      FramesCase{"large", kMono16, 100000, 4410000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaveFormatTest, DefaultIsTheStreamFormat) {
    const WaveFormat f;
    EXPECT_EQ(f.m_nFormatTag, 1);
    EXPECT_EQ(f.m_nChannels, 1);
    EXPECT_EQ(f.m_nSamplesPerSec, 44100u);
    // 44100 frames a second at 2 bytes a frame give 88200.
    EXPECT_EQ(f.m_nAvgBytesPerSec, 88200u);
    EXPECT_EQ(f.m_nBlockAlign, 2);
    EXPECT_EQ(f.m_nBitsPerSample, 16);
    EXPECT_EQ(f.m_nExtraSize, 0);
    EXPECT_EQ(WaveFormat(44100, 1, 16), f);
}

struct SetCase {
    const char* name;
    uint32_t frames;
    uint32_t buffer;
    uint32_t offset;
};
void PrintTo(const SetCase& row, std::ostream* os) { *os << row.name; }

class RingPositionSetTest : public ::testing::TestWithParam<SetCase> {};

// The frame count is doubled into bytes, mod 2^32; the buffer is that byte count divided by 65536,
// mod 4, and the offset is the remainder. 40000 frames give 80000 bytes: buffer 1, offset 14464.
// 0x80000000 frames give 2^32 bytes, which wraps to 0.
TEST_P(RingPositionSetTest, MapsFramesToBufferAndOffset) {
    const SetCase& c = GetParam();
    RingPosition p(kMono16);
    p.Set(c.frames);
    EXPECT_EQ(p.Frames(), c.frames);
    EXPECT_EQ(p.Buffer(), c.buffer);
    EXPECT_EQ(p.Offset(), c.offset);
}

INSTANTIATE_TEST_SUITE_P(Table, RingPositionSetTest,
                         ::testing::Values(SetCase{"start", 0, 0, 0},
                                           SetCase{"endOfFirst", 32767, 0, 65534},
                                           SetCase{"secondBuffer", 32768, 1, 0},
                                           SetCase{"inSecond", 40000, 1, 14464},
                                           SetCase{"lastFrameOfRing", 131071, 3, 65534},
                                           SetCase{"ringWraps", 131072, 0, 0},
                                           SetCase{"secondLap", 131072 + 40000, 1, 14464},
                                           // the byte count wraps at 2^32, a multiple of the ring
                                           SetCase{"counterEnd", 0xFFFFFFFFu, 3, 65534},
                                           SetCase{"pastCounterWrap", 0x80000000u, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RingPositionTest, AssignCopiesAllThreeFields) {
    RingPosition a(kMono16), b(kMono16);
    a.Set(98765);
    // Buffer and offset are compared with the source, not recomputed, so all three fields must be
    // copied.
    b.Assign(a);
    EXPECT_EQ(b.Frames(), 98765u);
    EXPECT_EQ(b.Buffer(), a.Buffer());
    EXPECT_EQ(b.Offset(), a.Offset());
}

struct BytesToCase {
    const char* name;
    uint32_t from;  // frames
    uint32_t to;
    // Signed, since a target behind in the same buffer gives a negative distance.
    int32_t bytes;
};
void PrintTo(const BytesToCase& row, std::ostream* os) { *os << row.name; }

class BytesToTest : public ::testing::TestWithParam<BytesToCase> {};

TEST_P(BytesToTest, ForwardDistance) {
    const BytesToCase& c = GetParam();
    RingPosition from(kMono16), to(kMono16);
    from.Set(c.from);
    to.Set(c.to);
    // In the same buffer the distance is the offset difference. Otherwise it counts forward: from
    // buffer 0 offset 65436 to buffer 1 offset 1664 is 100 + 1664 = 1764, and from buffer 1 offset
    // 0 back to buffer 0 offset 0 is three buffers, 196608.
    EXPECT_EQ(from.BytesTo(to), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BytesToTest,
    ::testing::Values(BytesToCase{"sameBufferAhead", 100, 100 + 882, 1764},
                      BytesToCase{"samePlace", 5000, 5000, 0},
                      BytesToCase{"sameBufferBehind", 982, 100, -1764},
                      BytesToCase{"nextBuffer", 32768 - 50, 32768 + 832, 1764},
                      // 100 bytes before the end of buffer 3, on to 1664 bytes into buffer 0
                      BytesToCase{"threeToZero", 131072 - 50, 131072 + 832, 1764},
                      BytesToCase{"stepsOverOneBuffer", 50, 65536 + 5, 65536 - 100 + 10 + 65536},
                      BytesToCase{"stepsOverTwoBuffers", 0, 98304, 3 * 65536},
                      BytesToCase{"wholeLeadFromStart", 0, 8820, 17640},
                      // behind, but in another buffer: counted forward around the ring
                      BytesToCase{"behindInOtherBuffer", 32768, 0, 3 * 65536}),
    [](const auto& info) { return std::string(info.param.name); });

struct CopyCase {
    const char* name;
    uint32_t atFrames;
    uint32_t count;
};
void PrintTo(const CopyCase& row, std::ostream* os) { *os << row.name; }

class CopyIntoRingTest : public ::testing::TestWithParam<CopyCase> {};

// Reads `count` bytes of the ring from `at` on, the way the device plays them.
std::vector<uint8_t> ReadRing(const WaveBufferPool& pool, const RingPosition& at, uint32_t count) {
    std::vector<uint8_t> out;
    // Steps byte by byte, moving to offset 0 of the next buffer at each buffer end and from buffer
    // 3 back to 0.
    uint32_t b = at.Buffer(), off = at.Offset();
    while (out.size() < count) {
        out.push_back(pool.Block(b)[off]);
        if (++off == kWaveBufferBytes) {
            off = 0;
            b = (b + 1) % kWaveBufferCount;
        }
    }
    return out;
}

TEST_P(CopyIntoRingTest, WritesExactlyTheSpanAcrossBufferEnds) {
    const CopyCase& c = GetParam();
    WaveBufferPool pool;
    ASSERT_TRUE(pool.ok);
    for (uint32_t b = 0; b < kWaveBufferCount; ++b)
        std::fill(pool.Block(b), pool.Block(b) + kWaveBufferBytes, 0xEE);
    std::vector<uint8_t> bytes(c.count);
    // The pattern i × 7 + 1 differs between neighbouring bytes, so a shifted or split copy shows
    // up.
    for (uint32_t i = 0; i < c.count; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    RingPosition at(kMono16);
    at.Set(c.atFrames);

    pool.CopyIntoRing(at, bytes.data(), c.count);

    EXPECT_EQ(ReadRing(pool, at, c.count), bytes);
    // The byte before and the byte after the span are untouched.
    RingPosition before(kMono16), after(kMono16);
    // For a span at frame 0, atFrames - 1 wraps to 0xFFFFFFFF, which maps to the last frame of
    // buffer 3, so the byte checked is the last one of the ring.
    before.Set(c.atFrames - 1);
    // Every count is even, so count / 2 frames past the start is the first frame after the span.
    after.Set(c.atFrames + c.count / 2);
    EXPECT_EQ(ReadRing(pool, before, 2)[1], 0xEE);
    EXPECT_EQ(ReadRing(pool, after, 1)[0], 0xEE);
}

INSTANTIATE_TEST_SUITE_P(Table, CopyIntoRingTest,
                         ::testing::Values(CopyCase{"insideOneBuffer", 1000, 1764},
                                           CopyCase{"hundredBytesBeforeEndOfBuffer3", 131072 - 50,
                                                    1764},
                                           CopyCase{"endsExactlyAtBufferEnd", 32768 - 882, 1764},
                                           CopyCase{"acrossThreeBuffers", 32768 - 10, 65536 + 40},
                                           CopyCase{"firstLead", 0, 17640}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CopyIntoRingTest, HundredBytesBeforeTheEndGoThereAndTheRestToBufferZero) {
    WaveBufferPool pool;
    ASSERT_TRUE(pool.ok);
    std::vector<uint8_t> bytes(1764);
    std::iota(bytes.begin(), bytes.end(), 0);
    RingPosition at(kMono16);
    // 131022 frames are 262044 bytes: buffer 3 at offset 65436, leaving 100 bytes before the ring
    // wraps to buffer 0.
    at.Set(131072 - 50);
    ASSERT_EQ(at.Buffer(), 3u);
    ASSERT_EQ(at.Offset(), 65436u);

    pool.CopyIntoRing(at, bytes.data(), 1764);

    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 100, pool.Block(3) + 65436));
    EXPECT_TRUE(std::equal(bytes.begin() + 100, bytes.end(), pool.Block(0)));
    // The other 1664 bytes fill buffer 0 from offset 0, so byte 1664 keeps the pool's initial
    // zero.
    EXPECT_EQ(pool.Block(0)[1664], 0);
}

TEST(WaveBufferPoolTest, FourZeroedBlocksWithTheirHeaders) {
    WaveBufferPool pool;
    ASSERT_TRUE(pool.ok);
    for (uint32_t i = 0; i < kWaveBufferCount; ++i) {
        // IndexOf maps each of the pool's own headers back to its index; the last lines check that
        // a foreign header or null gives -1.
        EXPECT_EQ(pool.IndexOf(pool.Header(i)), static_cast<int>(i));
        EXPECT_TRUE(std::all_of(pool.Block(i), pool.Block(i) + kWaveBufferBytes,
                                [](uint8_t b) { return b == 0; }));
    }
    WaveHeader stranger;
    EXPECT_EQ(pool.IndexOf(&stranger), -1);
    EXPECT_EQ(pool.IndexOf(nullptr), -1);
}

TEST(WaveBufferPoolTest, ClearRingWritesSilenceAcrossTheWrap) {
    WaveBufferPool pool;
    for (uint32_t b = 0; b < kWaveBufferCount; ++b)
        std::fill(pool.Block(b), pool.Block(b) + kWaveBufferBytes, 0x55);
    RingPosition at(kMono16);
    at.Set(131072 - 50);
    // From buffer 3 offset 65436: 100 bytes cleared there and 1664 in buffer 0, so byte 1664 of
    // block 0 keeps its 0x55.
    pool.ClearRing(at, 1764);
    EXPECT_EQ(ReadRing(pool, at, 1764), std::vector<uint8_t>(1764, 0));
    EXPECT_EQ(pool.Block(0)[1764 - 100], 0x55);
}

}  // namespace

}  // namespace wave_ring_test
