// No note keeps sounding once what started it is over: a phrase whose
// note-off is missing, a recording ended while a key was held, a key held
// across a mode or sound-source change. Through the dispatch, in simulated
// time, on the built-in synthesizer (its note maps) and on MIDI Out (what the
// loopback device received).
#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <map>
#include <tuple>

#include "common/SimulatedTime.h"
#include "memory/MemoryDocument.h"
#include "memory/SmfFile.h"
#include "memory/SmfMemory.h"
#include "midi/NoteEvent.h"

namespace test_stuck_notes {

namespace {

using NoteEvent::Make;

constexpr uint8_t kX = 50;  // D3: the X key
constexpr uint8_t kC = 52;  // E3: the C key

struct StuckFixture {
    CLoopbackMidiDevices devices;
    std::shared_ptr<CSimulatedClock> clock = std::make_shared<CSimulatedClock>(5'000'000);
    RecordingPerformance perf{&devices, clock};

    void Press(uint8_t note) { perf.DispatchNoteEvent(Make(0x90, note, 100)); }
    void Release(uint8_t note) { perf.DispatchNoteEvent(Make(0x80, note, 100)); }
    [[nodiscard]] bool Wait(int64_t ms) { return SettleAfterMillis(*clock, ms); }
    [[nodiscard]] bool PlayToEnd() { return RunPlaybacksToEnd(*clock, perf); }

    // The notes MIDI Out was left sounding: what it received, note-on by
    // note-off.
    std::map<int, int> SoundingOnMidiOut() const {
        std::map<int, int> sounding;
        for (uint32_t w : devices.SentShortWords()) {
            if (NoteEvent::IsNoteOn(w))
                ++sounding[NoteEvent::Data1(w)];
            else if (NoteEvent::IsNoteOff(w))
                sounding.erase(NoteEvent::Data1(w));
        }
        return sounding;
    }
    // The notes the built-in synthesizer was left sounding.
    std::map<int, int> SoundingOnSynth() {
        std::lock_guard<std::recursive_mutex> guard(*perf.m_pNoteLock);
        return std::map<int, int>(perf.m_mapVelocity.begin(), perf.m_mapVelocity.end());
    }
    // The keys left marked as sounding.
    std::map<int, int> MarkedKeys() {
        std::map<int, int> marked;
        for (const auto& [note, on] : perf.Highlights()) {
            if (on)
                marked[note] = 1;
            else
                marked.erase(note);
        }
        return marked;
    }
};

// A Standard MIDI File of more events than a memory holds: C4 struck first,
// then E4 struck and released 1000 times, then C4 released. The import keeps
// C4's note-on and clips its note-off.
QByteArray LongFileHoldingC4() {
    std::vector<SmfEvent> events;
    events.push_back({0.0, {0x90, 60, 100}, 0});
    for (int i = 0; i < 1000; ++i)
        events.push_back({double(1 + i), {uint8_t(i % 2 ? 0x80 : 0x90), 64, 100}, 0});
    events.push_back({1001.0, {0x80, 60, 0}, 0});
    return WriteStandardMidiFile(events);
}

struct Scenario {
    const char* name;
    // What the user does; false when a step did not settle.
    std::function<bool(StuckFixture&)> act;
};

bool LoadAndPlay(StuckFixture& f, int memory, uint8_t note) {
    f.perf.SelectMemory(memory);
    f.Press(note);
    f.Release(note);
    return f.PlayToEnd();
}

void ChangeSource(StuckFixture& f) { f.perf.m_bSynth = 1 - f.perf.m_bSynth; }

const Scenario kScenarios[] = {
    // (a) Select memory 8, Ctrl+R, hold X, Ctrl+R, release X, press C: the
    // memory holds D3's note-off at the end of the recording, X's release
    // in Play ends D3, and the phrase from E3 ends E3.
    {"RecordingEndedWhileAKeyIsHeld",
     [](StuckFixture& f) {
         f.perf.SelectMemory(7);
         f.perf.OnRecord();
         f.Press(kX);
         if (!f.Wait(400)) return false;
         f.perf.OnRecord();
         f.Release(kX);
         f.Press(kC);
         f.Release(kC);
         return f.PlayToEnd();
     }},
    // (b) A clipped import played from C4.
    {"ClippedImport",
     [](StuckFixture& f) {
         const auto content = ReadStandardMidiFile(LongFileHoldingC4(), nullptr);
         return content && ImportSmfIntoMemory(*content, -1, *f.perf.m_ppMemories[2], nullptr) &&
                LoadAndPlay(f, 2, 60);
     }},
    // (c) A document whose events line was damaged after its first note-on:
    // "7f0090,0,zz,abc,".
    {"DamagedDocumentLine",
     [](StuckFixture& f) {
         QFile file(QStringLiteral(KANVOXER_TEST_DATA "/memory/damaged_events_line.kvx"));
         if (!file.open(QIODevice::ReadOnly)) return false;
         ReadMemories(file.readAll(), f.perf.m_ppMemories);
         return LoadAndPlay(f, 0, 62);
     }},
    // (d) A key held in Idle while a memory is selected: its release comes
    // in Play.
    {"KeyHeldIntoPlay",
     [](StuckFixture& f) {
         f.Press(kX);
         f.perf.SelectMemory(0);
         f.Release(kX);
         return true;
     }},
    // A key held while the sound source changes: its release ends it on the
    // source it sounds on, in Idle and in Record.
    {"KeyHeldWhileTheSourceChanges",
     [](StuckFixture& f) {
         f.Press(kX);
         ChangeSource(f);
         f.Release(kX);
         return true;
     }},
    {"KeyHeldInRecordWhileTheSourceChanges",
     [](StuckFixture& f) {
         f.perf.SelectMemory(1);
         f.perf.OnRecord();
         f.Press(kX);
         ChangeSource(f);
         f.Release(kX);
         f.perf.OnRecord();
         return true;
     }},
    // A phrase that sounds while the source changes: each of its notes ends
    // where it began.
    {"PhraseWhileTheSourceChanges",
     [](StuckFixture& f) {
         f.perf.SelectMemory(0);
         f.Press(60);
         f.Release(60);
         if (!f.Wait(600)) return false;  // C4 and E4 sound
         ChangeSource(f);
         return f.PlayToEnd();
     }},
};

struct Source {
    const char* name;
    int synth;
};
// A failure names the case, not its bytes.
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }
void PrintTo(const Source& s, std::ostream* os) { *os << s.name; }
const Source kSources[] = {{"OnBuiltIn", 1}, {"OnMidiOut", 0}};

class StuckNotes : public ::testing::TestWithParam<std::tuple<Scenario, Source>> {};

TEST_P(StuckNotes, NothingKeepsSounding) {
    const auto& [scenario, source] = GetParam();
    StuckFixture f;
    f.perf.Create();
    f.perf.m_bSynth = source.synth;
    f.devices.ClearSent();

    ASSERT_TRUE(scenario.act(f));

    EXPECT_EQ(f.perf.RunningPlaybacks(), 0u);
    EXPECT_EQ(f.SoundingOnSynth(), (std::map<int, int>{}));
    EXPECT_EQ(f.SoundingOnMidiOut(), (std::map<int, int>{}));
    EXPECT_EQ(f.MarkedKeys(), (std::map<int, int>{}));
}

INSTANTIATE_TEST_SUITE_P(Ways, StuckNotes,
                         ::testing::Combine(::testing::ValuesIn(kScenarios),
                                            ::testing::ValuesIn(kSources)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    std::get<1>(info.param).name;
                         });

// The recording of (a) as memory 8 keeps it: D3's note-on, and its note-off
// where the recording ended, 400 ms later. The release that comes in Play is
// not recorded.
TEST(StuckNotesRecording, AKeyHeldToTheEndIsReleasedThereInTheMemory) {
    StuckFixture f;
    f.perf.Create();
    f.perf.SelectMemory(7);
    f.perf.OnRecord();
    f.Press(kX);
    ASSERT_TRUE(f.Wait(400));
    f.perf.OnRecord();
    f.Release(kX);
    const CPhrase& memory = *f.perf.m_ppMemories[7];
    ASSERT_EQ(memory.m_nCount, 2);
    EXPECT_EQ(memory.m_events[0], Make(0x90, 0, 100));
    EXPECT_EQ(memory.m_times[0], 0u);
    EXPECT_EQ(memory.m_events[1], Make(0x80, 0, 0));
    EXPECT_EQ(memory.m_times[1], 400u);
    EXPECT_EQ(memory.m_nFirstPitchClass, 2);
    EXPECT_EQ(f.perf.m_pRecording->m_nCount, 0);
}

// A release that was not preceded by its key's press in this program (a key
// held since before the start, a note-off MIDI In sends on its own) changes
// nothing in Play: Play ignores every word but a note-on.
TEST(StuckNotesRecording, InPlayAReleaseOfANoteThatDoesNotSoundIsIgnored) {
    StuckFixture f;
    f.perf.Create();
    f.perf.m_bSynth = 0;
    f.perf.SelectMemory(0);
    f.devices.ClearSent();
    f.Release(kX);
    f.perf.DispatchNoteEvent(Make(0x90, kX, 0));
    EXPECT_TRUE(f.devices.SentMessages().empty());
    EXPECT_TRUE(f.perf.Highlights().empty());
}

}  // namespace

}  // namespace test_stuck_notes
