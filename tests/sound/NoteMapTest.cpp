// The fixed map of the 128 MIDI notes that holds the keyboard view's note
// maps: it must read like std::map<int, int>, which it replaces.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "sound/CNoteMap.h"

namespace note_map_test {

namespace {

// Every operation, side by side with std::map, over a long random run.
TEST(NoteMapTest, BehavesLikeStdMap) {
    CNoteMap ours;
    std::map<int, int> theirs;
    std::mt19937 random(14);
    for (int i = 0; i < 20000; ++i) {
        const int note = int(random() % 128);
        switch (random() % 5) {
            case 0:
            case 1:
                ours[note] = int(random() % 128);
                theirs[note] = ours[note];
                break;
            case 2:
                ASSERT_EQ(ours.erase(note), theirs.erase(note));
                break;
            case 3: {
                const auto it = ours.find(note);
                ASSERT_EQ(it != ours.end(), theirs.count(note) == 1);
                if (it != ours.end()) {
                    ASSERT_EQ(it->first, note);
                    ASSERT_EQ(it->second, theirs[note]);
                }
                break;
            }
            default:
                if (random() % 50 == 0) {
                    ours.clear();
                    theirs.clear();
                }
        }
        ASSERT_EQ(ours.size(), theirs.size());
        ASSERT_EQ(ours.empty(), theirs.empty());
        ASSERT_TRUE(ours == theirs);
    }
    // Iteration in note order, entries as pairs.
    const std::vector<std::pair<int, int>> seen(ours.begin(), ours.end());
    const std::vector<std::pair<int, int>> expected(theirs.begin(), theirs.end());
    EXPECT_EQ(seen, expected);
}

TEST(NoteMapTest, EdgesOfTheRangeAndErasingWhileIterating) {
    CNoteMap map{{0, 1}, {63, 2}, {64, 3}, {127, 4}};
    EXPECT_EQ(map.size(), 4u);
    EXPECT_EQ(map.begin()->first, 0);
    // erase(iterator) hands back the next entry, across the 64-note words.
    auto it = map.find(63);
    it = map.erase(it);
    ASSERT_NE(it, map.end());
    EXPECT_EQ(it->first, 64);
    for (it = map.begin(); it != map.end();) it = map.erase(it);
    EXPECT_TRUE(map.empty());

    // A note number of more than 7 bits is never kept.
    map[128] = 5;
    map[-1] = 6;
    map[255] = 7;
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.count(128), 0u);
    EXPECT_EQ(map.erase(-1), 0u);
    // operator[] makes a missing entry with the value 0, as std::map does.
    EXPECT_EQ(map[12], 0);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_TRUE((map == CNoteMap{{12, 0}}));
    EXPECT_FALSE((map == CNoteMap{{12, 1}}));
}

}  // namespace

}  // namespace note_map_test
