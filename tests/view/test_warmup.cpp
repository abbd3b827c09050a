// Warm-ups through the performance, in simulated time: every event leaves on
// its grid time, each step in its turn of the temperament; a stop releases
// what sounds and sends nothing after; keys played meanwhile sound as in
// Idle and leave the run alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/SimulatedTime.h"
#include "memory/CWarmUpPlan.h"
#include "midi/NoteEvent.h"
#include "pitch/PitchTarget.h"
#include "tuning/ScaleTuning.h"

namespace test_warmup {

namespace {

using NoteEvent::Make;
using Kind = CPhraseScheduler::Event::Kind;

struct WarmUpFixture : ::testing::Test {
    CLoopbackMidiDevices devices;
    std::shared_ptr<CSimulatedClock> clock = std::make_shared<CSimulatedClock>(5'000'000);
    RecordingPerformance perf{&devices, clock};
    std::mutex probeLock;
    std::vector<CPhraseScheduler::SendRecord> sends;

    void SetUp() override {
        perf.SetSendProbe([this](const CPhraseScheduler::SendRecord& r) {
            std::lock_guard<std::mutex> guard(probeLock);
            sends.push_back(r);
        });
        perf.Create();
    }
    std::vector<CPhraseScheduler::SendRecord> Sends() {
        std::lock_guard<std::mutex> guard(probeLock);
        return sends;
    }
    // Memory 1 (C E G arpeggiated, released at 1800 ms) from D4 and E4, once
    // each, at 200 % with a one-beat cue of the starting note and a beat of
    // rest: a step lasts 250 + 900 + 250 ms.
    void TwoSteps(int memory = 0) {
        CWarmUpSettings& s = perf.m_ppMemories[size_t(memory)]->m_warmUp;
        s.m_nLowNote = 62;
        s.m_nHighNote = 64;
        s.m_nStep = 2;
        s.m_direction = WarmUpDirection::Up;
        s.m_nTempoPercent = 200;
    }
    // A temperament from the file is in force: slot k of the set is
    // recognisable by its data bytes 0x30 + ((m - k) mod 12).
    void UseTemperament() {
        perf.m_nTemperament = 1;
        uint8_t row[12];
        for (int i = 0; i < 12; ++i) row[i] = uint8_t(0x30 + i);
        const auto set = BuildTuningMessages(row);
        std::copy(set.begin(), set.end(), perf.m_tuningSysEx.begin());
    }
    std::vector<uint8_t> Slot(int k) {
        return std::vector<uint8_t>(perf.m_tuningSysEx.begin() + 30 * k,
                                    perf.m_tuningSysEx.begin() + 30 * k + 22);
    }
    // Moves the clock from one due event to the next up to `until`, so that
    // every event goes out at its own time.
    [[nodiscard]] bool StepTo(int64_t until) {
        if (!SettleAt(*clock, clock->NowMicros())) return false;
        while (clock->WaiterDeadline() <= until)
            if (!SettleAt(*clock, clock->WaiterDeadline())) return false;
        return SettleAt(*clock, until);
    }
    // Lets the run play to its end and the UI thread take note of it.
    void RunToEnd() {
        ASSERT_TRUE(RunPlaybacksToEnd(*clock, perf));
        ASSERT_TRUE(PumpUntil(
            [&] { return !perf.WarmUp().IsRunning(); }));
    }
};

// On MIDI Out, with a temperament in force: the tuning slot of each step and
// the program go out at the step's time, then its cue and its notes, each
// exactly on its grid time from the run's start and none before it. The
// built-in synthesizer's turn follows the steps, and goes back to 0 at the
// end together with the unturned temperament on MIDI Out.
TEST_F(WarmUpFixture, EveryEventOnItsGridTimeInTheStepsTurn) {
    perf.m_bSynth = 0;
    perf.m_nProgram = 40;
    UseTemperament();
    TwoSteps();
    devices.ClearSent();
    const int64_t t0 = clock->NowMicros();
    ASSERT_TRUE(perf.StartWarmUp());
    ASSERT_TRUE(SettleAt(*clock, t0));
    EXPECT_EQ(perf.m_nTuningShift, 2);
    ASSERT_TRUE(StepTo(t0 + 1'399'999));
    EXPECT_EQ(perf.m_nTuningShift, 2);
    ASSERT_TRUE(StepTo(t0 + 1'400'000));
    EXPECT_EQ(perf.m_nTuningShift, 4);
    RunToEnd();
    EXPECT_EQ(perf.m_nTuningShift, 0);

    using namespace NoteEvent;
    const uint32_t program = ProgramChange(40);
    struct Row {
        int64_t due;
        Kind kind;
        uint32_t word;
    };
    const Row expected[] = {
        {0, Kind::SysEx, 0},
        {0, Kind::Short, program},
        {0, Kind::Cue, CWarmUpPlan::CueWord(0, 2)},
        {0, Kind::Short, Make(0x90, 62, 100)},
        {187'500, Kind::Short, Make(0x80, 62, 0)},
        {250'000, Kind::Short, Make(0x90, 62, 127)},
        {500'000, Kind::Short, Make(0x90, 66, 127)},
        {750'000, Kind::Short, Make(0x90, 69, 127)},
        {1'150'000, Kind::Short, Make(0x80, 62, 0)},
        {1'150'000, Kind::Short, Make(0x80, 66, 0)},
        {1'150'000, Kind::Short, Make(0x80, 69, 0)},
        {1'400'000, Kind::SysEx, 0},
        {1'400'000, Kind::Short, program},
        {1'400'000, Kind::Cue, CWarmUpPlan::CueWord(1, 4)},
        {1'400'000, Kind::Short, Make(0x90, 64, 100)},
        {1'587'500, Kind::Short, Make(0x80, 64, 0)},
        {1'650'000, Kind::Short, Make(0x90, 64, 127)},
        {1'900'000, Kind::Short, Make(0x90, 68, 127)},
        {2'150'000, Kind::Short, Make(0x90, 71, 127)},
        {2'550'000, Kind::Short, Make(0x80, 64, 0)},
        {2'550'000, Kind::Short, Make(0x80, 68, 0)},
        {2'550'000, Kind::Short, Make(0x80, 71, 0)},
    };
    const auto got = Sends();
    ASSERT_EQ(got.size(), std::size(expected));
    // The run begins (and its prelude goes out) at t0; its grid starts there.
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].nDueMicros - t0, expected[i].due) << "event " << i;
        EXPECT_EQ(got[i].nSentMicros, got[i].nDueMicros) << "event " << i;
        EXPECT_EQ(got[i].kind, expected[i].kind) << "event " << i;
        if (expected[i].kind != Kind::SysEx) {
            EXPECT_EQ(got[i].word, expected[i].word) << i;
        }
    }

    // What MIDI Out received: the slot of each step before its notes, and
    // slot 0 once the run has ended.
    const auto sent = devices.SentMessages();
    std::vector<std::vector<uint8_t>> tunings;
    std::vector<uint32_t> words;
    for (const auto& m : sent) {
        if (m.sysEx)
            tunings.push_back(m.bytes);
        else
            words.push_back(m.word);
    }
    EXPECT_EQ(tunings, (std::vector<std::vector<uint8_t>>{Slot(2), Slot(4), Slot(0)}));
    ASSERT_EQ(words.size(), 18u);  // 2 program changes and 16 notes
    EXPECT_TRUE(sent[0].sysEx);
    EXPECT_EQ(sent[1].word, program);
    EXPECT_TRUE(sent.back().sysEx);
}

// A count-in plays the first step's starting note in that step's turn, from
// its first beat: memory 2 (one note, recorded from C) warmed up from D3 in
// quarter-comma meantone sounds D3 as the phrase's C, 6.84 cents above D3 in
// the unturned temperament. The built-in synthesizer's turn and the pitch
// meter's target are the step's all through the count-in, and the mode line
// shows no step before the step begins.
TEST_F(WarmUpFixture, TheCountInSoundsInTheFirstStepsTurn) {
    const std::array<double, 12> meantone{10.26,  -13.69, 3.42,   20.53, -3.42, 13.69,
                                          -10.26, 6.84,   -17.11, 0.0,   17.11, -6.84};
    perf.SetCents(meantone);
    CWarmUpSettings& s = perf.m_ppMemories[1]->m_warmUp;
    s.m_nLowNote = s.m_nHighNote = 50;
    s.m_nCountInBeats = 2;
    perf.SelectMemory(1);
    const int64_t t0 = clock->NowMicros();
    ASSERT_TRUE(perf.StartWarmUp());
    // The count-in's beats at 0 and 500 ms, the step at 1000 ms.
    for (const int64_t at : {0, 250'000, 500'000, 999'999, 1'000'000}) {
        ASSERT_TRUE(StepTo(t0 + at));
        EXPECT_EQ(perf.m_nTuningShift, 2) << at;
        const PitchInputs inputs = perf.TargetSource()->Inputs();
        EXPECT_EQ(inputs.shift, 2) << at;
        const PlayedNote played = perf.TargetSource()->Played();
        EXPECT_EQ(played.note, 50) << at;
        const PitchTarget target =
            FindTarget(0.0, inputs, played, perf.TargetSource()->Now(), 2000);
        const double unturned = 440.0 * std::pow(2.0, (50 - 69 + meantone[2] / 100.0) / 12.0);
        EXPECT_NEAR(1200.0 * std::log2(target.frequency / unturned), 6.84, 1e-9) << at;
        EXPECT_EQ(perf.WarmUp().CurrentStep(), at < 1'000'000 ? -1 : 0) << at;
    }
    perf.StopWarmUp();
}

struct StopCase {
    const char* name;
    int synth;
    std::function<void(RecordingPerformance&)> stop;
};
void PrintTo(const StopCase& row, std::ostream* os) { *os << row.name; }

class WarmUpStop : public WarmUpFixture, public ::testing::WithParamInterface<StopCase> {};

// Stopped in the middle of a step, by any of the ways a user stops it: the
// notes that sound are released at once (velocity 0), nothing of the run
// comes after, whatever time passes, and the temperament's turn is 0 again.
TEST_P(WarmUpStop, ReleasesAtOnceAndSendsNothingAfter) {
    const StopCase& c = GetParam();
    perf.m_bSynth = c.synth;
    TwoSteps();
    perf.m_ppMemories[0]->m_warmUp.m_cue = WarmUpCue::Chord;
    ASSERT_TRUE(perf.StartWarmUp());
    // 600 ms: the second note of step 1 has begun, the third not yet.
    ASSERT_TRUE(SettleAfterMillis(*clock, 600));
    EXPECT_EQ(perf.m_nTuningShift, 2);
    {
        std::lock_guard<std::recursive_mutex> guard(*perf.m_pNoteLock);
        EXPECT_EQ(perf.m_mapVelocity.size(), 2u);
    }
    const size_t before = Sends().size();
    devices.ClearSent();
    c.stop(perf);
    EXPECT_FALSE(perf.WarmUp().IsRunning());
    EXPECT_EQ(perf.RunningPlaybacks(), 0u);
    EXPECT_EQ(perf.m_nTuningShift, 0);
    // The release went out as the stop returned, before the clock moved.
    std::vector<uint32_t> releases;
    for (size_t i = before; i < Sends().size(); ++i) releases.push_back(Sends()[i].word);
    EXPECT_EQ(releases, (std::vector<uint32_t>{Make(0x80, 62, 0), Make(0x80, 66, 0)}));
    if (c.synth == 0)
        EXPECT_EQ(devices.SentShortWords(), releases);
    else
        EXPECT_TRUE(devices.SentMessages().empty());
    {
        std::lock_guard<std::recursive_mutex> guard(*perf.m_pNoteLock);
        EXPECT_TRUE(perf.m_mapVelocity.empty());
    }
    const size_t after = Sends().size();
    ASSERT_TRUE(SettleAfterMillis(*clock, 10'000));
    EXPECT_EQ(Sends().size(), after);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WarmUpStop,
    ::testing::Values(StopCase{"StopOnMidiOut", 0, [](RecordingPerformance& p) { p.StopWarmUp(); }},
                      StopCase{"StopOnBuiltIn", 1, [](RecordingPerformance& p) { p.StopWarmUp(); }},
                      StopCase{"SelectingAMemory", 0,
                               [](RecordingPerformance& p) { p.SelectMemory(3); }},
                      StopCase{"Disconnect", 0, [](RecordingPerformance& p) { p.OnDisconnect(); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct KeyCase {
    const char* name;
    int synth;
    bool fromMidiIn;
};
void PrintTo(const KeyCase& row, std::ostream* os) { *os << row.name; }

class WarmUpKeys : public WarmUpFixture, public ::testing::WithParamInterface<KeyCase> {};

// In Play mode a key would start a phrase and turn the temperament; while a
// warm-up runs it sounds as in Idle instead, in the step's turn, from the
// computer keys and from MIDI In alike, and the run goes on as planned.
TEST_P(WarmUpKeys, KeyDuringARunSoundsAsInIdle) {
    const KeyCase& c = GetParam();
    perf.m_bSynth = c.synth;
    TwoSteps();
    perf.SelectMemory(0);  // Play
    ASSERT_TRUE(perf.StartWarmUp());
    ASSERT_TRUE(StepTo(clock->NowMicros() + 300'000));
    const auto runBefore = Sends();
    devices.ClearSent();
    for (uint32_t word : {Make(0x90, 50, 100), Make(0x80, 50, 100)}) {
        if (c.fromMidiIn) {
            ASSERT_TRUE(devices.Inject(word));
            perf.WaitForQueuedMidiIn();
        } else {
            perf.DispatchNoteEvent(word);
        }
        std::lock_guard<std::recursive_mutex> guard(*perf.m_pNoteLock);
        if (c.synth != 0) {
            EXPECT_EQ(perf.m_mapVelocity.count(50), NoteEvent::IsNoteOn(word) ? 1u : 0u);
        }
    }
    EXPECT_EQ(perf.RunningPlaybacks(), 1u);  // the warm-up alone
    EXPECT_EQ(perf.m_nTuningShift, 2);
    EXPECT_EQ(perf.m_nLastNote, 50);
    const auto highlights = perf.Highlights();
    EXPECT_TRUE(std::count(highlights.begin(), highlights.end(), std::make_pair(50, 1)) == 1);
    if (c.synth == 0)
        EXPECT_EQ(devices.SentShortWords(),
                  (std::vector<uint32_t>{Make(0x90, 50, 100), Make(0x80, 50, 100)}));
    else
        EXPECT_TRUE(devices.SentMessages().empty());

    RunToEnd();
    const auto run = Sends();
    EXPECT_EQ(run.size(), 20u);  // all of the two steps: 2 programs, 2 cues, 16 notes
    for (const auto& r : run) EXPECT_EQ(r.nSentMicros, r.nDueMicros);
    EXPECT_EQ(runBefore.size(), 5u);
    // Play mode again: a key starts the phrase.
    perf.DispatchNoteEvent(Make(0x90, 55, 100));
    EXPECT_EQ(perf.RunningPlaybacks(), 1u);
    EXPECT_EQ(perf.m_nTuningShift, 7);
    perf.StopPlaybacks();
}

INSTANTIATE_TEST_SUITE_P(Sources, WarmUpKeys,
                         ::testing::Values(KeyCase{"ComputerKeyOnMidiOut", 0, false},
                                           KeyCase{"ComputerKeyOnBuiltIn", 1, false},
                                           KeyCase{"MidiInOnMidiOut", 0, true},
                                           KeyCase{"MidiInOnBuiltIn", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing to start: MIDI Out closed, a recording going on, an empty memory,
// or a range that the exercise fits nowhere.
TEST_F(WarmUpFixture, StartsOnlyWhenThereIsSomethingToPlay) {
    TwoSteps();
    EXPECT_TRUE(perf.CanStartWarmUp());
    perf.m_ppMemories[0]->m_warmUp.m_nLowNote = perf.m_ppMemories[0]->m_warmUp.m_nHighNote = 125;
    EXPECT_FALSE(perf.StartWarmUp());  // G above 127
    TwoSteps();
    perf.SelectMemory(0);
    perf.OnRecord();
    EXPECT_FALSE(perf.CanStartWarmUp());
    EXPECT_FALSE(perf.StartWarmUp());
    perf.OnRecord();  // a recording of nothing empties memory 1
    EXPECT_EQ(perf.m_ppMemories[0]->m_nCount, 0);
    EXPECT_FALSE(perf.CanStartWarmUp());
    perf.SelectMemory(1);
    EXPECT_TRUE(perf.CanStartWarmUp());
    perf.OnDisconnect();
    EXPECT_FALSE(perf.CanStartWarmUp());
    EXPECT_FALSE(perf.StartWarmUp());
    EXPECT_FALSE(perf.WarmUp().IsRunning());
    EXPECT_EQ(perf.RunningPlaybacks(), 0u);
}

// Settings changed through the performance reach the memory and mark the
// document modified; the same settings again change nothing.
TEST_F(WarmUpFixture, ChangedSettingsMarkTheDocument) {
    CWarmUpSettings s;
    s.m_nTempoPercent = 130;
    perf.SetWarmUpSettings(2, s);
    EXPECT_EQ(perf.m_ppMemories[2]->m_warmUp, s);
    EXPECT_EQ(perf.modified, 1);
    perf.SetWarmUpSettings(2, s);
    EXPECT_EQ(perf.modified, 1);
}

}  // namespace

}  // namespace test_warmup
