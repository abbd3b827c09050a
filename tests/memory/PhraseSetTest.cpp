// The phrases the view starts with.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "memory/PhraseSet.h"

namespace phrase_set_test {

namespace {
using Events = std::vector<std::pair<uint32_t, uint32_t>>;  // (word, time in ms)

// Only the first m_nCount slots are read, so whatever sits in the slots past the count is never
// compared.
Events EventsOf(const CPhrase& phrase) {
    Events events;
    for (size_t i = 0; i < size_t(phrase.m_nCount); ++i)
        events.emplace_back(phrase.m_events[i], phrase.m_times[i]);
    return events;
}

// Both vectors must already be sized to the capacity, whatever the count is, so a phrase's storage
// exists in full from the start.
void ExpectFresh(const CPhrase& phrase, int capacity, const QString& name) {
    EXPECT_EQ(phrase.m_nCapacity, capacity);
    EXPECT_EQ(phrase.m_events.size(), size_t(capacity));
    EXPECT_EQ(phrase.m_times.size(), size_t(capacity));
    EXPECT_EQ(phrase.m_strName, name);
    EXPECT_EQ(phrase.m_nFirstPitchClass, 0);
    EXPECT_EQ(phrase.m_dwProgramChange, 0x000000C0u);
    EXPECT_EQ(phrase.m_nTemperament, 0);
}
}  // namespace

TEST(PhraseSet, MemoryOneIsAnArpeggiatedMajorTriad) {
    const PhraseSet set = CreateStartingPhrases();
    ExpectFresh(*set.memories[0], 1000, QString());
    // The second byte of each word is the note offset: 0, 4 and 7 start 500 ms apart, and all
    // three end together at 1800 ms.
    EXPECT_EQ(EventsOf(*set.memories[0]), (Events{{0x007F0090, 0},
                                                  {0x007F0490, 500},
                                                  {0x007F0790, 1000},
                                                  {0x00000080, 1800},
                                                  {0x00000480, 1800},
                                                  {0x00000780, 1800}}));
}

TEST(PhraseSet, MemoriesTwoToEightHoldOneNoteForThreeSeconds) {
    const PhraseSet set = CreateStartingPhrases();
    for (size_t n = 1; n < 8; ++n) {
        // n counts from 0, so n + 1 reports the memory's own number, 2 to 8.
        SCOPED_TRACE(n + 1);
        ExpectFresh(*set.memories[n], 1000, QString());
        EXPECT_EQ(EventsOf(*set.memories[n]), (Events{{0x007F0090, 0}, {0x00000080, 3000}}));
    }
}

TEST(PhraseSet, RecordingBufferAndSamples) {
    const PhraseSet set = CreateStartingPhrases();
    // The recording buffer has all 1000 slots but holds no events.
    ExpectFresh(*set.recording, 1000, QStringLiteral("レコードデータ"));
    EXPECT_EQ(set.recording->m_nCount, 0);

    // Capacity 3 leaves one slot spare beside the sample's two events.
    ExpectFresh(*set.instrumentSample, 3, QStringLiteral("楽器選択データ"));
    EXPECT_EQ(EventsOf(*set.instrumentSample), (Events{{0x007F0090, 0}, {0x00000080, 1000}}));

    ExpectFresh(*set.temperamentSample, 26, QStringLiteral("音律用データ"));
    Events scale;
    const uint32_t steps[] = {0, 2, 4, 5, 7, 9, 11, 12};
    for (uint32_t k = 0; k < 8; ++k) {
        // Each scale note sounds for 180 ms and the next starts 200 ms after the last: for k = 3,
        // step 5 goes on at 600 ms and off at 780 ms.
        scale.emplace_back(0x007F0090 | steps[k] << 8, 200 * k);
        scale.emplace_back(0x00000080 | steps[k] << 8, 200 * k + 180);
    }
    EXPECT_EQ(EventsOf(*set.temperamentSample), scale);
    // 8 notes give 16 events, within the capacity of 26.
    EXPECT_EQ(set.temperamentSample->m_nCount, 16);
}

}  // namespace phrase_set_test
