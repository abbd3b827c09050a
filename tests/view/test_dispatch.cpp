// The note-event dispatch by mode and sound source.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "common/PerformanceFixture.h"
#include "midi/CSimulatedClock.h"
#include "midi/NoteEvent.h"

namespace test_dispatch {

namespace {

using NoteEvent::Make;
constexpr uint32_t kOn = 0x00643D90;     // note-on 61, velocity 100
constexpr uint32_t kOff = 0x00643D80;    // note-off 61
constexpr uint32_t kOnZero = 0x00003D90; // note-on 61, velocity 0
constexpr uint32_t kChannel2 = 0x00643D91;
constexpr uint32_t kControl = 0x004007B0;

using enum Mode;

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
void PrintTo(const DispatchCase& row, std::ostream* os) { *os << row.name; }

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

void EnterMode(Performance& perf, Mode mode) {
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
        EXPECT_EQ(perf.m_pRecording->m_events[0], c.word);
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

// MIDI In does not wait for the UI thread: while it is busy and handles no
// event, the words a device sends are sounded, recorded and echoed, in
// order.
TEST(Dispatch, MidiInIsDispatchedWhileTheUiThreadIsBusy) {
    CLoopbackMidiDevices devices;
    RecordingPerformance perf(&devices);
    perf.Create();
    perf.m_bSynth = 0;
    perf.SelectMemory(0);
    perf.OnRecord();
    devices.ClearSent();
    std::vector<uint32_t> words, notes;
    for (int i = 0; i < 600; ++i) {
        words.push_back(Make(i % 2 ? 0x80 : 0x90, uint8_t(40 + i / 2 % 40), 100));
        notes.push_back(words.back());
        if (i % 10 == 9) words.push_back(Make(0xB0, 1, uint8_t(i % 128)));
    }
    // The device's thread sends a word every millisecond, for about a
    // second, while this thread stays busy until every word is back.
    std::thread device([&] {
        const auto t0 = std::chrono::steady_clock::now();
        for (size_t i = 0; i < words.size(); ++i) {
            std::this_thread::sleep_until(t0 + std::chrono::microseconds(1500 * i));
            devices.Inject(words[i]);
        }
    });
    const bool echoed = BlockUntil([&] { return devices.SentShortWords().size() >= words.size(); });
    device.join();
    ASSERT_TRUE(echoed) << devices.SentShortWords().size() << " of " << words.size();
    EXPECT_EQ(devices.SentShortWords(), words);
    ASSERT_EQ(perf.m_pRecording->m_nCount, int(notes.size()));
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(perf.m_pRecording->m_events[i], notes[i]) << i;
        if (i > 0) {
            EXPECT_GE(perf.m_pRecording->m_times[i], perf.m_pRecording->m_times[i - 1]);
        }
    }
    EXPECT_EQ(perf.Highlights().size(), notes.size());
    EXPECT_TRUE(perf.m_mapVelocity.empty());  // every note was released
    EXPECT_EQ(perf.m_mapNoteOn.size(), 40u);
}

// A recorded MIDI In word carries the time it arrived, not the time the
// dispatch thread got to it.
TEST(Dispatch, RecordingStampsAreArrivalTimes) {
    CLoopbackMidiDevices devices;
    auto clock = std::make_shared<CSimulatedClock>(1'000'000);
    RecordingPerformance perf(&devices, clock);
    perf.Create();
    perf.SelectMemory(0);
    perf.OnRecord();
    {
        // The dispatch thread waits for the note lock behind the first word.
        std::lock_guard<std::recursive_mutex> guard(*perf.m_pNoteLock);
        devices.Inject(Make(0x90, 60, 100));
        clock->SetMicros(1'500'000);
        devices.Inject(Make(0x80, 60, 100));
        clock->SetMicros(2'000'000);
    }
    ASSERT_TRUE(PumpUntil([&] { return perf.PendingMidiIn() == 0; }));
    ASSERT_EQ(perf.m_pRecording->m_nCount, 2);
    EXPECT_EQ(perf.m_pRecording->m_times[0], 1000u);
    EXPECT_EQ(perf.m_pRecording->m_times[1], 1500u);
}

// A mode change waits for the words already queued: they are dispatched in
// the mode they came in. Leaving Record right after 600 note events keeps
// all of them in the memory (and the note-offs of the three notes they leave
// held: 61, 63 and 66); none starts a playback.
TEST(Dispatch, ModeChangeWaitsForTheQueuedWords) {
    CLoopbackMidiDevices devices;
    RecordingPerformance perf(&devices);
    perf.Create();
    perf.SelectMemory(3);
    perf.OnRecord();
    for (int i = 0; i < 600; ++i)
        devices.Inject(Make(i % 2 ? 0x80 : 0x90, uint8_t(60 + i % 7), 90));
    perf.OnRecord();
    EXPECT_EQ(perf.CurrentMode(), Mode::Play);
    EXPECT_EQ(perf.m_ppMemories[3]->m_nCount, 603);
    EXPECT_EQ(perf.RunningPlaybacks(), 0u);
}

// A flood while the dispatch is held up: the queue takes its capacity and
// counts what it drops; the rest is dispatched in order once it goes on.
TEST(Dispatch, MidiInFloodDropsBeyondTheQueuesCapacity) {
    CLoopbackMidiDevices devices;
    RecordingPerformance perf(&devices);
    perf.Create();
    perf.m_bSynth = 0;  // Idle on MIDI Out: every word is echoed
    devices.ClearSent();
    const int capacity = Performance::kMaxPendingMidiIn;
    std::vector<uint32_t> words;
    for (int i = 0; i < capacity + 101; ++i)
        words.push_back(Make(0xB0, uint8_t(i % 120), uint8_t(i / 120 % 128)));
    {
        std::lock_guard<std::recursive_mutex> guard(*perf.m_pNoteLock);
        devices.Inject(words[0]);
        // The dispatch thread has taken the first word and waits for the lock.
        ASSERT_TRUE(BlockUntil([&] { return perf.QueuedMidiIn() == 0; }));
        for (size_t i = 1; i < words.size(); ++i) devices.Inject(words[i]);
        EXPECT_EQ(perf.DroppedMidiIn(), 100u);
        EXPECT_EQ(perf.PendingMidiIn(), capacity + 1);
    }
    ASSERT_TRUE(PumpUntil([&] { return perf.PendingMidiIn() == 0; }, 30000));
    words.resize(size_t(capacity) + 1);
    EXPECT_EQ(devices.SentShortWords(), words);
}

}  // namespace

}  // namespace test_dispatch
