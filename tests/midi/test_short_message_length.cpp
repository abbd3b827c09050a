// Bytes of a short MIDI message by its status byte, against the MIDI 1.0
// table of messages.
#include <gtest/gtest.h>

#include "midi/MidiMessage.h"

namespace test_short_message_length {

namespace {

TEST(ShortMessageLength, FollowsTheMidiTable) {
    const struct {
        uint8_t first, last;  // a range of status bytes
        size_t bytes;
        const char* what;
    } rows[] = {
        {0x00, 0x7F, 0, "data bytes: no status"},
        {0x80, 0x8F, 3, "note-off"},
        {0x90, 0x9F, 3, "note-on"},
        {0xA0, 0xAF, 3, "polyphonic pressure"},
        {0xB0, 0xBF, 3, "control change"},
        {0xC0, 0xCF, 2, "program change"},
        {0xD0, 0xDF, 2, "channel pressure"},
        {0xE0, 0xEF, 3, "pitch bend"},
        {0xF0, 0xF0, 0, "system exclusive: a long message"},
        {0xF1, 0xF1, 2, "time code quarter frame"},
        {0xF2, 0xF2, 3, "song position"},
        {0xF3, 0xF3, 2, "song select"},
        {0xF4, 0xF5, 1, "undefined system common"},
        {0xF6, 0xF6, 1, "tune request"},
        {0xF7, 0xF7, 0, "end of exclusive"},
        {0xF8, 0xFF, 1, "real time"},
    };
    int covered = 0;
    for (const auto& row : rows) {
        // The counter is an int, so that a row ending at 0xFF can stop. A uint8_t would wrap to 0
        // and loop forever.
        for (int status = row.first; status <= row.last; ++status, ++covered)
            EXPECT_EQ(ShortMessageLength(uint8_t(status)), row.bytes) << row.what << ' ' << status;
    }
    // The rows are listed in adjacent ascending ranges, so a total of 256 means every status byte
    // was checked once.
    EXPECT_EQ(covered, 256);
}

}  // namespace

}  // namespace test_short_message_length
