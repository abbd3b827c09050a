// Standard MIDI Files: the bytes the program writes, export then import of
// memories, a second and independent reader (libsmf) that reads the same
// events, and a reader that takes what other programs write and survives
// what broken files hold.
#include <gtest/gtest.h>
#include <smf.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "memory/PhraseSet.h"
#include "memory/SmfFile.h"
#include "memory/SmfMemory.h"
#include "midi/NoteEvent.h"
#include "tuning/ScaleTuning.h"

namespace test_smf {

namespace {

using Bytes = std::vector<uint8_t>;

QByteArray Hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

Bytes GsEqualMessage() {
    const TuningMessage m = BuildTuningMessage(kEqualTuningBytes.data());
    return Bytes(m.begin(), m.end());
}

uint32_t On(int note, int velocity = 100) {
    return NoteEvent::Make(0x90, uint8_t(note), uint8_t(velocity));
}
uint32_t Off(int note, int velocity = 0) {
    return NoteEvent::Make(0x80, uint8_t(note), uint8_t(velocity));
}

// --- the program's own files -------------------------------------------------

// Memory 1 as created, played from C4, with the GS equal-temperament message
// and program 0 in front: every byte worked out by hand.
TEST(SmfWriter, MemoryOneByteForByte) {
    PhraseSet phrases = CreateStartingPhrases();
    const QByteArray file =
        MemoryToStandardMidiFile(*phrases.memories[0], {GsEqualMessage(), {0xC0, 0x00}});
    const QByteArray expected =
        Hex("4D546864 00000006 0000 0001 01F4"  // MThd, format 0, one track, 500 ticks per quarter
            "4D54726B 00000041"                 // MTrk, 65 bytes
            "00 FF5103 07A120"                  // tempo 500,000 us per quarter: 1 tick = 1 ms
            "00 F0 15 41104212 401140 404040404040404040404040 6F F7"  // GS scale tuning, 21 bytes
                                                                       // after F0
            "00 C000"                                                  // program change
            "00 903C7F"                                                // C4 at 0 ms
            "8374 90407F"  // E4 at 500 ms (500 = 3 * 128 + 116)
            "8374 90437F"  // G4 at 1000 ms
            "8620 803C00"  // releases at 1800 ms (800 = 6 * 128 + 32)
            "00 804000"
            "00 804300"
            "00 FF2F00");  // end of track
    EXPECT_EQ(file.toHex(' ').toStdString(), expected.toHex(' ').toStdString());
}

// Memories as the program holds them, each with something to get wrong.
struct MemoryCase {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> events;  // relative words, ms
    int firstPitchClass;
};
void PrintTo(const MemoryCase& row, std::ostream* os) { *os << row.name; }

const MemoryCase kMemories[] = {
    {"Triad",
     {{On(0, 127), 0},
      {On(4, 127), 500},
      {On(7, 127), 1000},
      {Off(0), 1800},
      {Off(4), 1800},
      {Off(7), 1800}},
     0},
    // Offsets below the first note (0xFB = -5), first pitch class E, odd
    // velocities, a note-on of velocity 0 as a release, equal times.
    {"BelowTheFirstNote",
     {{On(0, 90), 0},
      {On(0xFB, 33), 1},
      {On(0xFB, 0), 2},
      {Off(0, 64), 2},
      {On(12, 127), 65535},
      {Off(12), 70001}},
     4},
    // Recorded from B: played from B4 (71); 17 semitones up is 88.
    {"FromB", {{On(0), 0}, {On(17), 250}, {Off(0), 251}, {Off(17), 999}}, 11},
    // A pause longer than one delta time holds (2^28 ticks = 3.1 days): the
    // longest time playback waits for.
    {"PauseOfWeeks", {{On(0), 0}, {Off(0), 0x7FFFFFFF}}, 2},
    {"Empty", {}, 7},
};

CPhrase MakeMemory(const MemoryCase& c) {
    CPhrase m(kMemoryCapacity);
    for (const auto& [word, time] : c.events) m.Append(word, time);
    m.m_nFirstPitchClass = c.firstPitchClass;
    return m;
}

class SmfRoundTrip : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(SmfRoundTrip, ExportThenImportGivesTheSameEventsAndTimes) {
    const CPhrase memory = MakeMemory(GetParam());
    const QByteArray file = MemoryToStandardMidiFile(memory, {GsEqualMessage(), {0xC0, 0x05}});
    QString error;
    const auto content = ReadStandardMidiFile(file, &error);
    ASSERT_TRUE(content) << error.toStdString();
    EXPECT_FALSE(content->m_bDamaged);
    EXPECT_EQ(content->m_nFormat, 0);
    // Another memory, with another first pitch class and older events.
    PhraseSet phrases = CreateStartingPhrases();
    CPhrase& target = *phrases.memories[3];
    target.m_nFirstPitchClass = 9;
    if (memory.m_nCount == 0) {
        EXPECT_FALSE(ImportSmfIntoMemory(*content, -1, target, &error));
        EXPECT_EQ(error, QStringLiteral("このファイルには音符がありません。"));
        return;
    }
    const auto imported = ImportSmfIntoMemory(*content, -1, target, &error);
    ASSERT_TRUE(imported) << error.toStdString();
    EXPECT_EQ(imported->m_nChannel, 0);
    EXPECT_EQ(imported->m_nClipped, 0);
    ASSERT_EQ(target.m_nCount, memory.m_nCount);
    for (size_t i = 0; i < size_t(memory.m_nCount); ++i) {
        EXPECT_EQ(target.m_events[i], memory.m_events[i]) << "event " << i;
        EXPECT_EQ(target.m_times[i], memory.m_times[i]) << "event " << i;
    }
    EXPECT_EQ(target.m_nFirstPitchClass, memory.m_nFirstPitchClass);
}

INSTANTIATE_TEST_SUITE_P(Memories, SmfRoundTrip, ::testing::ValuesIn(kMemories),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SmfWriter, EveryStartingMemoryRoundTrips) {
    PhraseSet phrases = CreateStartingPhrases();
    for (size_t n = 0; n < phrases.memories.size(); ++n) {
        const CPhrase& memory = *phrases.memories[n];
        const auto content = ReadStandardMidiFile(MemoryToStandardMidiFile(memory, {}), nullptr);
        ASSERT_TRUE(content);
        CPhrase target(kMemoryCapacity);
        ASSERT_TRUE(ImportSmfIntoMemory(*content, -1, target, nullptr));
        ASSERT_EQ(target.m_nCount, memory.m_nCount) << "memory " << n + 1;
        for (size_t i = 0; i < size_t(memory.m_nCount); ++i) {
            EXPECT_EQ(target.m_events[i], memory.m_events[i]);
            EXPECT_EQ(target.m_times[i], memory.m_times[i]);
        }
    }
}

// A note that transposition moves off the MIDI range is left out, as
// playback leaves it out; times that playback would reach late keep its
// order.
TEST(SmfWriter, WritesWhatPlaybackSends) {
    CPhrase m(kMemoryCapacity);
    m.m_nFirstPitchClass = 0;
    m.Append(On(0), 0);
    m.Append(On(70), 10);  // 60 + 70 = 130: off the range
    m.Append(On(2), 300);
    m.Append(On(4), 200);  // earlier than the event before: sent at once after it
    m.Append(NoteEvent::Make(0xB0, 7, 90), 400);  // a controller in a memory read from a .kvx
    const auto content = ReadStandardMidiFile(MemoryToStandardMidiFile(m, {}), nullptr);
    ASSERT_TRUE(content);
    std::vector<std::pair<double, Bytes>> got;
    for (const SmfEvent& e : content->m_events)
        if (e.IsChannelMessage()) got.emplace_back(e.m_dMilliseconds, e.m_bytes);
    const std::vector<std::pair<double, Bytes>> expected = {{0.0, {0x90, 60, 100}},
                                                            {300.0, {0x90, 62, 100}},
                                                            {300.0, {0x90, 64, 100}},
                                                            {400.0, {0xB0, 7, 90}}};
    EXPECT_EQ(got, expected);
}

// --- a second reader ---------------------------------------------------------

// libsmf, written by others, reads the exported file: the same channel and
// system-exclusive messages, in the same order, at the same times.
TEST(SmfWriter, LibsmfReadsTheSameEvents) {
    const MemoryCase& c = kMemories[1];
    const CPhrase memory = MakeMemory(c);
    const QByteArray file = MemoryToStandardMidiFile(memory, {GsEqualMessage(), {0xC0, 0x05}});
    const auto ours = ReadStandardMidiFile(file, nullptr);
    ASSERT_TRUE(ours);
    std::vector<std::pair<double, Bytes>> expected;
    for (const SmfEvent& e : ours->m_events)
        if (!e.IsMeta()) expected.emplace_back(e.m_dMilliseconds, e.m_bytes);
    ASSERT_EQ(expected.size(), 2 + c.events.size());

    smf_t* smf = smf_load_from_memory(file.constData(), int(file.size()));
    ASSERT_NE(smf, nullptr);
    EXPECT_EQ(smf->format, 0);
    EXPECT_EQ(smf->ppqn, kSmfTicksPerQuarter);
    EXPECT_EQ(smf->number_of_tracks, 1);
    std::vector<std::pair<double, Bytes>> theirs;
    while (smf_event_t* e = smf_get_next_event(smf)) {
        if (smf_event_is_metadata(e)) continue;
        theirs.emplace_back(e->time_seconds * 1000.0,
                            Bytes(e->midi_buffer, e->midi_buffer + e->midi_buffer_length));
    }
    smf_delete(smf);
    ASSERT_EQ(theirs.size(), expected.size());
    for (size_t i = 0; i < theirs.size(); ++i) {
        EXPECT_NEAR(theirs[i].first, expected[i].first, 1e-6) << "event " << i;
        EXPECT_EQ(theirs[i].second, expected[i].second) << "event " << i;
    }
}

// --- the reader on other programs' files and on broken ones ------------------

struct ReadCase {
    const char* name;
    QByteArray file;
    bool damaged;
    // Channel messages read: (ms, bytes as hex).
    std::vector<std::pair<double, const char*>> notes;
};
void PrintTo(const ReadCase& row, std::ostream* os) { *os << row.name; }

QByteArray Track(const char* events) {
    const QByteArray body = Hex(events);
    QByteArray t("MTrk");
    for (int shift = 24; shift >= 0; shift -= 8) t += char((body.size() >> shift) & 0xFF);
    return t + body;
}

QByteArray Header(int format, int tracks, const char* division) {
    return Hex("4D546864 00000006") + char(0) + char(format) + char(0) + char(tracks) +
           Hex(division);
}

const ReadCase kReads[] = {
    // 96 ticks per quarter at the default 120 a minute: 96 ticks = 500 ms.
    {"RunningStatus",
     Header(0, 1, "0060") + Track("00 903C64 60 3E64 60 803C00 00 3E00 00FF2F00"),
     false,
     {{0.0, "903c64"}, {500.0, "903e64"}, {1000.0, "803c00"}, {1000.0, "803e00"}}},
    // Running status carried across a meta and a system-exclusive event.
    {"RunningStatusAcrossMetaAndSysEx",
     Header(0, 1, "01E0") +
         Track("00 903C64 00 FF0103616263 00 3E64 00 F004 7E0102F7 00 4064 00FF2F00"),
     false,
     {{0.0, "903c64"}, {0.0, "903e64"}, {0.0, "904064"}}},
    // A tempo change halfway: 480 ticks at 500,000 us, then 480 at 1,000,000.
    {"TempoChange",
     Header(0, 1, "01E0") +
         Track("00 FF5103 07A120 00 903C64 8360 903E64 00 FF5103 0F4240 8360 904064 00FF2F00"),
     false,
     {{0.0, "903c64"}, {500.0, "903e64"}, {1500.0, "904064"}}},
    // SMPTE: 25 frames of 40 ticks a second, a tick a millisecond.
    {"Smpte25",
     Header(0, 1, "E728") + Track("00 903C64 8768 803C40 00FF2F00"),
     false,
     {{0.0, "903c64"}, {1000.0, "803c40"}}},
    {"Smpte2997",
     Header(0, 1, "E302") + Track("00 903C64 3C 803C40 00FF2F00"),
     false,
     {{0.0, "903c64"}, {1000.0 * 60 / (29.97 * 2), "803c40"}}},
    // Format 1: a tempo track, two note tracks merged by time, the earlier
    // track first at equal times; an unknown chunk passed over.
    {"Format1",
     Header(1, 3, "01E0") + Track("00 FF5103 0F4240 00FF2F00") + QByteArray("XFIH\0\0\0\3abc", 11) +
         Track("00 913C64 83 60 813C00 00FF2F00") + Track("00 924064 8170 824000 00FF2F00"),
     false,
     {{0.0, "913c64"}, {0.0, "924064"}, {500.0, "824000"}, {1000.0, "813c00"}}},
    // A RIFF "RMID" file around the SMF.
    {"RiffMidi",
     QByteArray("RIFF\x2A\0\0\0RMIDdata\x1E\0\0\0", 20) + Header(0, 1, "01F4") +
         Track("00 903C64 00FF2F00"),
     false,
     {{0.0, "903c64"}}},
    // Broken tracks keep what was read before the break.
    {"ChunkLongerThanTheFile",
     Header(0, 1, "01F4") + Hex("4D54726B 00001000 00 903C64 8374 803C00"),
     true,
     {{0.0, "903c64"}, {500.0, "803c00"}}},
    {"DataByteWithoutStatus", Header(0, 1, "01F4") + Track("00 3C64 00 903C64 00FF2F00"), true, {}},
    {"NumberOfFiveBytes",
     Header(0, 1, "01F4") + Track("00 903C64 8080808000 803C00 00FF2F00"),
     true,
     {{0.0, "903c64"}}},
    {"SystemCommonByte",
     Header(0, 1, "01F4") + Track("00 903C64 00 F2 0000 00FF2F00"),
     true,
     {{0.0, "903c64"}}},
    {"DataByteWithItsHighBit", Header(0, 1, "01F4") + Track("00 903CE4 00FF2F00"), true, {}},
    {"SysExLongerThanTheTrack",
     Header(0, 1, "01F4") + Track("00 903C64 00 F07F 0102"),
     true,
     {{0.0, "903c64"}}},
    // Nothing after the end of the track is read.
    {"BytesAfterTheEnd",
     Header(0, 1, "01F4") + Track("00 903C64 00FF2F00 00 903E64"),
     false,
     {{0.0, "903c64"}}},
    // A track without its end is read to its end.
    {"NoEndOfTrack",
     Header(0, 1, "01F4") + Track("00 903C64 8374 803C00"),
     false,
     {{0.0, "903c64"}, {500.0, "803c00"}}},
};

class SmfRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SmfRead, ReadsWhatIsThere) {
    const ReadCase& c = GetParam();
    QString error;
    const auto content = ReadStandardMidiFile(c.file, &error);
    ASSERT_TRUE(content) << error.toStdString();
    EXPECT_EQ(content->m_bDamaged, c.damaged);
    std::vector<std::pair<double, std::string>> got;
    for (const SmfEvent& e : content->m_events)
        if (e.IsChannelMessage())
            got.emplace_back(e.m_dMilliseconds,
                             QByteArray(reinterpret_cast<const char*>(e.m_bytes.data()),
                                        qsizetype(e.m_bytes.size()))
                                 .toHex()
                                 .toStdString());
    ASSERT_EQ(got.size(), c.notes.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, c.notes[i].first, 1e-9) << "event " << i;
        EXPECT_EQ(got[i].second, c.notes[i].second) << "event " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SmfRead, ::testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    QByteArray file;
    const char* message;
};
void PrintTo(const RefusedCase& row, std::ostream* os) { *os << row.name; }

const RefusedCase kRefused[] = {
    {"Empty", QByteArray(), "Standard MIDI File ではありません。"},
    {"Wave", QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16), "Standard MIDI File ではありません。"},
    {"HeaderTooShort", Hex("4D546864 00000004 0000 0001"), "Standard MIDI File ではありません。"},
    {"Format2", Header(2, 1, "01F4") + Track("00FF2F00"),
     "形式 2 の Standard MIDI File は読み込めません(形式 0 と 1 を読み込めます)。"},
    {"Format7", Header(7, 1, "01F4") + Track("00FF2F00"),
     "Standard MIDI File の形式 7 は読み込めません。"},
    {"DivisionZero", Header(0, 1, "0000") + Track("00FF2F00"), "時間の単位が読み取れません。"},
    {"SmpteOf23Frames", Header(0, 1, "E928") + Track("00FF2F00"), "時間の単位が読み取れません。"},
    {"NoTrack", Header(0, 1, "01F4"), "トラックがありません。"},
    {"HeaderLengthBeyondTheFile", Hex("4D546864 7FFFFFFF 0000 0001 01F4") + Track("00FF2F00"),
     "トラックがありません。"},
};

class SmfRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(SmfRefused, WithItsReason) {
    QString error;
    EXPECT_FALSE(ReadStandardMidiFile(GetParam().file, &error));
    EXPECT_EQ(error.toStdString(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Files, SmfRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// A file of more events than the reader keeps is read up to the limit, and
// one beyond the size limit is not read at all.
TEST(SmfReader, Limits) {
    QByteArray events;
    events += Hex("00 903C64");
    for (size_t i = 0; i < kMaxSmfEvents + 10; ++i) events += Hex("01 3C64");
    QByteArray body = events + Hex("00FF2F00");
    QByteArray track("MTrk");
    for (int shift = 24; shift >= 0; shift -= 8) track += char((body.size() >> shift) & 0xFF);
    const auto content = ReadStandardMidiFile(Header(0, 1, "01F4") + track + body, nullptr);
    ASSERT_TRUE(content);
    EXPECT_TRUE(content->m_bDamaged);
    EXPECT_EQ(content->m_events.size(), kMaxSmfEvents);

    QString error;
    EXPECT_FALSE(ReadStandardMidiFile(QByteArray(kMaxSmfBytes + 1, '\0'), &error));
    EXPECT_EQ(error, QStringLiteral("ファイルが大きすぎます(4 MiB まで読み込めます)。"));
    QByteArray bytes;
    EXPECT_FALSE(ReadSmfFileBytes(QStringLiteral("/dev/zero"), &bytes, &error));
    EXPECT_EQ(error, QStringLiteral("ファイルを開けません。"));
}

// --- import into a memory ----------------------------------------------------

// Channel 10 (drums) from 0 ms, channel 3 from 100 ms, channel 5 from 50 ms.
QByteArray ThreeChannels() {
    return Header(0, 1, "01F4") + Track(
                                      "00 99243C 00 892400 "
                                      "32 944064 00 844000 "
                                      "32 923C64 8272 823C00 00FF2F00");
}

TEST(SmfImport, TheFirstChannelWithNotesPassingOverTheDrums) {
    const auto content = ReadStandardMidiFile(ThreeChannels(), nullptr);
    ASSERT_TRUE(content);
    EXPECT_EQ(SmfChannelsWithNotes(*content), (std::vector<int>{2, 4, 9}));
    CPhrase memory(kMemoryCapacity);
    const auto imported = ImportSmfIntoMemory(*content, -1, memory, nullptr);
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->m_nChannel, 2);
    ASSERT_EQ(memory.m_nCount, 2);
    EXPECT_EQ(memory.m_events[0], On(0));
    EXPECT_EQ(memory.m_events[1], Off(0));
    EXPECT_EQ(memory.m_times[1], 370u);  // 100 + 370 ms, counted from the first note
    EXPECT_EQ(memory.m_nFirstPitchClass, 0);

    // A chosen channel, the drums alone, and a channel without notes.
    ASSERT_TRUE(ImportSmfIntoMemory(*content, 4, memory, nullptr));
    EXPECT_EQ(memory.m_nFirstPitchClass, 4);
    const auto drums =
        ReadStandardMidiFile(Header(0, 1, "01F4") + Track("00 99243C 00 892400 00FF2F00"), nullptr);
    ASSERT_TRUE(drums);
    const auto onlyDrums = ImportSmfIntoMemory(*drums, -1, memory, nullptr);
    ASSERT_TRUE(onlyDrums);
    EXPECT_EQ(onlyDrums->m_nChannel, 9);
    QString error;
    memory.m_nCount = 1;
    EXPECT_FALSE(ImportSmfIntoMemory(*content, 1, memory, &error));
    EXPECT_EQ(error, QStringLiteral("チャンネル 2 には音符がありません。"));
    EXPECT_EQ(memory.m_nCount, 1);  // nothing changed
}

// Times in other divisions are rounded to the millisecond: 96 ticks per
// quarter, events at 10, 20 and 31 ticks = 52.08, 104.17, 161.46 ms.
TEST(SmfImport, TimesRoundedToMillisecondsFromTheFirstNote) {
    const auto content = ReadStandardMidiFile(
        Header(0, 1, "0060") + Track("0A 904570 0A 804540 0B 904A01 00FF2F00"), nullptr);
    ASSERT_TRUE(content);
    CPhrase memory(kMemoryCapacity);
    ASSERT_TRUE(ImportSmfIntoMemory(*content, -1, memory, nullptr));
    ASSERT_EQ(memory.m_nCount, 3);
    EXPECT_EQ(memory.m_times[0], 0u);
    EXPECT_EQ(memory.m_times[1], 52u);   // 104 - 52
    EXPECT_EQ(memory.m_times[2], 109u);  // 161 - 52
    EXPECT_EQ(memory.m_events[1], Off(0, 0x40));
    EXPECT_EQ(memory.m_events[2], On(5, 1));
    EXPECT_EQ(memory.m_nFirstPitchClass, 9);
}

// 1200 strikes of C4 a millisecond apart, never released: the memory keeps
// 999 of them and, in the last slot, the note-off that the file never gives,
// at the channel's last note (1199 ms).
TEST(SmfImport, ClippedToTheMemorysCapacity) {
    QByteArray events = Hex("00 903C64");
    for (int i = 0; i < 1199; ++i) events += Hex("01 3C64");
    const auto content = ReadStandardMidiFile(
        Header(0, 1, "01F4") + Track((events.toHex() + "00FF2F00").constData()), nullptr);
    ASSERT_TRUE(content);
    CPhrase memory(kMemoryCapacity);
    const auto imported = ImportSmfIntoMemory(*content, -1, memory, nullptr);
    ASSERT_TRUE(imported);
    EXPECT_EQ(memory.m_nCount, kMemoryCapacity);
    EXPECT_EQ(imported->m_nEvents, kMemoryCapacity);
    EXPECT_EQ(imported->m_nClipped, 201);
    EXPECT_EQ(memory.m_events[998], On(0));
    EXPECT_EQ(memory.m_times[998], 998u);
    EXPECT_EQ(memory.m_events[999], Off(0));
    EXPECT_EQ(memory.m_times[999], 1199u);
}

struct ClipCase {
    const char* name;
    int capacity;
    const char* track;                                  // one tick is one millisecond
    std::vector<std::pair<uint32_t, uint32_t>> memory;  // (word, time) in relative form
    int clipped;
};

// A clip never leaves a note without its release: it ends where the file
// ends it, and a full memory leaves out its last note-ons to make room.
const ClipCase kClips[] = {
    // C4 E4 G4, C5 struck and released, D5: the clip falls before the
    // releases of C4 E4 G4 D5. D5's and G4's note-ons make room for the
    // note-offs of C4 and E4, which end where the file ends them.
    {"EndedWhereTheFileEndsThem",
     6,
     "00 903C64 0A 904064 0A 904364 0A 904864 05 804800 03 904A64 "
     "02 803C00 05 804000 05 804300 0A 804A00 00FF2F00",
     {{On(0), 0}, {On(4), 10}, {On(12), 30}, {Off(12), 35}, {Off(0), 40}, {Off(4), 45}},
     4},
    // The clip falls before E4's release: E4's note-on goes for G4's, and
    // E4's own note-off is taken from the file.
    {"LastNoteOnMakesRoom",
     4,
     "00 903C64 0A 904064 0A 803C00 05 904364 05 804000 0A 804300 00FF2F00",
     {{On(0), 0}, {On(4), 10}, {Off(0), 20}, {Off(4), 30}},
     2},
    // No clip: a note the file itself never releases stays as the file has
    // it (a playback releases it as it ends).
    {"NotClipped",
     4,
     "00 903C64 0A 904064 0A 803C00 00FF2F00",
     {{On(0), 0}, {On(4), 10}, {Off(0, 0), 20}},
     0},
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class SmfImportClip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(SmfImportClip, NoNoteIsLeftWithoutItsRelease) {
    const ClipCase& c = GetParam();
    const auto content = ReadStandardMidiFile(Header(0, 1, "01F4") + Track(c.track), nullptr);
    ASSERT_TRUE(content);
    CPhrase memory(c.capacity);
    const auto imported = ImportSmfIntoMemory(*content, -1, memory, nullptr);
    ASSERT_TRUE(imported);
    std::vector<std::pair<uint32_t, uint32_t>> got;
    for (int i = 0; i < memory.m_nCount; ++i)
        got.emplace_back(memory.m_events[size_t(i)], memory.m_times[size_t(i)]);
    EXPECT_EQ(got, c.memory);
    EXPECT_EQ(imported->m_nEvents, memory.m_nCount);
    EXPECT_EQ(imported->m_nClipped, c.clipped);
}

INSTANTIATE_TEST_SUITE_P(Clips, SmfImportClip, ::testing::ValuesIn(kClips),
                         [](const auto& info) { return std::string(info.param.name); });

// A channel that begins with a release (a note held from before) keeps the
// memory's first pitch class, as a recording that begins so does.
TEST(SmfImport, AReleaseFirstKeepsTheFirstPitchClass) {
    const auto content =
        ReadStandardMidiFile(Header(0, 1, "01F4") + Track("00 804000 10 904364 00FF2F00"), nullptr);
    ASSERT_TRUE(content);
    CPhrase memory(kMemoryCapacity);
    memory.m_nFirstPitchClass = 6;
    ASSERT_TRUE(ImportSmfIntoMemory(*content, -1, memory, nullptr));
    EXPECT_EQ(memory.m_nFirstPitchClass, 6);
    EXPECT_EQ(memory.m_events[0], Off(0));
    EXPECT_EQ(memory.m_events[1], On(3));
}

}  // namespace

}  // namespace test_smf
