// The note-event dispatch by mode and sound source.
#include <gtest/gtest.h>

#include <map>

#include "common/PerformanceFixture.h"
#include "midi/NoteEvent.h"

namespace {

using NoteEvent::Make;
constexpr uint32_t kOn = 0x00643D90;     // note-on 61, velocity 100
constexpr uint32_t kOff = 0x00643D80;    // note-off 61
constexpr uint32_t kOnZero = 0x00003D90; // note-on 61, velocity 0
constexpr uint32_t kChannel2 = 0x00643D91;
constexpr uint32_t kControl = 0x004007B0;

enum Mode { Idle = 0, Play = 1, Record = 2 };

struct DispatchCase {
    const char* name;
    Mode mode;
    bool synth;
    uint32_t word;
    bool sent;                       // the word reaches MIDI Out
    std::map<int, int> velocity;     // m_mapVelocity after
    std::map<int, int> noteOn;       // m_mapNoteOn after
    std::vector<std::pair<int, int>> highlights;
    int lastNote;                    // m_nLastNote after (starts at 50)
    int recorded;                    // recording count after (starts empty)
    int firstPitchClass;             // of the recording (starts at 5)
};

const DispatchCase kCases[] = {
    {"IdleSynthOn", Idle, true, kOn, false, {{61, 100}}, {{61, 1}}, {{61, 1}}, 50, 0, 5},
    {"IdleSynthOff", Idle, true, kOff, false, {}, {{61, 0}}, {{61, 0}}, 61, 0, 5},
    {"IdleSynthOnZero", Idle, true, kOnZero, false, {}, {{61, 0}}, {{61, 0}}, 61, 0, 5},
    {"IdleSynthChannel2", Idle, true, kChannel2, false, {}, {}, {}, 50, 0, 5},
    {"IdleSynthControl", Idle, true, kControl, false, {}, {}, {}, 50, 0, 5},
    {"IdleMidiOn", Idle, false, kOn, true, {}, {}, {{61, 1}}, 50, 0, 5},
    {"IdleMidiOff", Idle, false, kOff, true, {}, {}, {{61, 0}}, 61, 0, 5},
    {"IdleMidiOnZero", Idle, false, kOnZero, true, {}, {}, {{61, 0}}, 61, 0, 5},
    {"IdleMidiChannel2", Idle, false, kChannel2, true, {}, {}, {}, 50, 0, 5},
    {"IdleMidiControl", Idle, false, kControl, true, {}, {}, {}, 50, 0, 5},
    {"RecordSynthOn", Record, true, kOn, false, {{61, 100}}, {{61, 1}}, {{61, 1}}, 50, 1, 1},
    {"RecordSynthOff", Record, true, kOff, false, {}, {{61, 0}}, {{61, 0}}, 50, 1, 5},
    {"RecordSynthOnZero", Record, true, kOnZero, false, {}, {{61, 0}}, {{61, 0}}, 50, 1, 5},
    {"RecordSynthChannel2", Record, true, kChannel2, false, {}, {}, {}, 50, 0, 5},
    {"RecordSynthControl", Record, true, kControl, false, {}, {}, {}, 50, 0, 5},
    {"RecordMidiOn", Record, false, kOn, true, {{61, 100}}, {{61, 1}}, {{61, 1}}, 50, 1, 1},
    {"RecordMidiOff", Record, false, kOff, true, {}, {{61, 0}}, {{61, 0}}, 50, 1, 5},
    {"RecordMidiOnZero", Record, false, kOnZero, true, {}, {{61, 0}}, {{61, 0}}, 50, 1, 5},
    {"RecordMidiChannel2", Record, false, kChannel2, true, {}, {}, {}, 50, 0, 5},
    {"RecordMidiControl", Record, false, kControl, true, {}, {}, {}, 50, 0, 5},
    {"PlaySynthOff", Play, true, kOff, false, {}, {}, {}, 50, 0, 5},
    {"PlaySynthOnZero", Play, true, kOnZero, false, {}, {}, {}, 50, 0, 5},
    {"PlayMidiOff", Play, false, kOff, false, {}, {}, {}, 50, 0, 5},
    {"PlayMidiChannel2", Play, false, kChannel2, false, {}, {}, {}, 50, 0, 5},
    {"PlayMidiControl", Play, false, kControl, false, {}, {}, {}, 50, 0, 5},
};

class DispatchTable : public ::testing::TestWithParam<DispatchCase> {};

void EnterMode(CPerformance& perf, Mode mode) {
    if (mode == Idle) return;
    perf.SelectMemory(0);
    if (mode == Record) perf.OnRecord();
}

TEST_P(DispatchTable, WordHasItsEffect) {
    const DispatchCase& c = GetParam();
    CLoopbackMidiDevices devices;
    RecordingPerformance perf(&devices);
    perf.Create();
    perf.m_bSynth = c.synth ? 1 : 0;
    EnterMode(perf, c.mode);
    perf.m_nLastNote = 50;
    perf.m_pRecording->m_nFirstPitchClass = 5;
    devices.ClearSent();

    perf.DispatchNoteEvent(c.word);

    const std::vector<uint32_t> expectedSent =
        c.sent ? std::vector<uint32_t>{c.word} : std::vector<uint32_t>{};
    EXPECT_EQ(devices.SentShortWords(), expectedSent);
    EXPECT_EQ(perf.m_mapVelocity, c.velocity);
    EXPECT_EQ(perf.m_mapNoteOn, c.noteOn);
    EXPECT_EQ(perf.Highlights(), c.highlights);
    EXPECT_EQ(perf.m_nLastNote, c.lastNote);
    EXPECT_EQ(perf.m_pRecording->m_nCount, c.recorded);
    EXPECT_EQ(perf.m_pRecording->m_nFirstPitchClass, c.firstPitchClass);
    if (c.recorded) {
        EXPECT_EQ(perf.m_pRecording->m_pEvents[0], c.word);
    }
    EXPECT_EQ(perf.RunningPlaybacks(), 0u);
}

INSTANTIATE_TEST_SUITE_P(ModeSourceWord, DispatchTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Dispatch, ClosedMidiOutSilencesEverything) {
    CLoopbackMidiDevices devices;
    devices.SetOutOpenFails(true);
    RecordingPerformance perf(&devices);
    perf.Create();
    ASSERT_FALSE(perf.m_midiPort.IsOutOpen());
    for (Mode mode : {Idle, Play, Record}) {
        for (int synth : {1, 0}) {
            perf.m_bSynth = synth;
            for (uint32_t w : {kOn, kOff, kOnZero, kChannel2, kControl}) perf.DispatchNoteEvent(w);
        }
        if (mode == Idle) perf.SelectMemory(0);
        if (mode == Play) perf.OnRecord();
    }
    EXPECT_TRUE(devices.SentMessages().empty());
    EXPECT_TRUE(perf.m_mapVelocity.empty());
    EXPECT_TRUE(perf.m_mapNoteOn.empty());
    EXPECT_TRUE(perf.Highlights().empty());
    EXPECT_EQ(perf.m_pRecording->m_nCount, 0);
    EXPECT_EQ(perf.RunningPlaybacks(), 0u);
}

TEST(Dispatch, FirstPitchClassOnlyFromNoteOnIntoEmptyBuffer) {
    CLoopbackMidiDevices devices;
    RecordingPerformance perf(&devices);
    perf.Create();
    perf.SelectMemory(0);
    perf.OnRecord();
    perf.m_pRecording->m_nFirstPitchClass = 7;
    perf.DispatchNoteEvent(Make(0x80, 64, 0));   // a key held before recording began
    perf.DispatchNoteEvent(Make(0x90, 62, 90));  // buffer not empty any more
    EXPECT_EQ(perf.m_pRecording->m_nFirstPitchClass, 7);
    EXPECT_EQ(perf.m_pRecording->m_nCount, 2);
}

TEST(Dispatch, RecordingStopsStoringAtCapacity) {
    CLoopbackMidiDevices devices;
    RecordingPerformance perf(&devices);
    perf.Create();
    perf.SelectMemory(0);
    perf.OnRecord();
    for (int i = 0; i < 1100; ++i) perf.DispatchNoteEvent(Make(i % 2 ? 0x80 : 0x90, 60, 100));
    EXPECT_EQ(perf.m_pRecording->m_nCount, 1000);
    // Events beyond the capacity still sound.
    EXPECT_EQ(perf.Highlights().size(), 1100u);
}

TEST(Dispatch, PlayModeNoteOnStartsPlaybackOnly) {
    CLoopbackMidiDevices devices;
    RecordingPerformance perf(&devices);
    perf.Create();
    perf.m_bSynth = 0;
    perf.m_ppMemories[2]->m_nCount = 0;  // an empty phrase: only the program change goes out
    perf.m_ppMemories[2]->m_nFirstPitchClass = 4;
    perf.SelectMemory(2);
    devices.ClearSent();
    perf.DispatchNoteEvent(kOn);
    EXPECT_EQ(perf.m_nLastNote, 61);
    EXPECT_EQ(perf.m_nTuningShift, 9);  // (61 - 4) mod 12
    ASSERT_TRUE(PumpUntil([&] { return perf.RunningPlaybacks() == 0; }));
    EXPECT_EQ(devices.SentShortWords(), std::vector<uint32_t>{0x000000C0});
    EXPECT_TRUE(perf.m_mapVelocity.empty());
    EXPECT_TRUE(perf.Highlights().empty());
}

TEST(Dispatch, MidiInWordsReachDispatchInOrder) {
    CLoopbackMidiDevices devices;
    RecordingPerformance perf(&devices);
    perf.Create();
    perf.m_bSynth = 0;
    ASSERT_TRUE(devices.InStarted());
    std::vector<uint32_t> words;
    for (int i = 0; i < 200; ++i) words.push_back(Make(i % 3 ? 0x90 : 0xB0, uint8_t(i % 128), 64));
    std::thread device([&] {
        for (uint32_t w : words) devices.Inject(w);
    });
    device.join();
    ASSERT_TRUE(PumpUntil([&] { return devices.SentShortWords().size() == words.size(); }));
    EXPECT_EQ(devices.SentShortWords(), words);
}

}  // namespace
