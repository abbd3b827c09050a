// MIDI In at the most a cable carries, through a real JACK server: 1,000 note
// events a second for 10 seconds, with controllers and SysEx between them, in
// each mode. Nothing may be lost or reordered on the way to MIDI Out and into
// the recording, the recording stops storing at its capacity, and a busy UI
// thread does not let the queue grow without bound.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "common/JackMidiPeer.h"
#include "common/JackServer.h"
#include "common/PerformanceFixture.h"
#include "midi/NoteEvent.h"

namespace test_midi_load_jack {

namespace {

using namespace std::chrono;

struct LoadCase {
    const char* name;
    int mode;   // 0 Idle, 1 Play, 2 Record
    int synth;  // the sound source
};
void PrintTo(const LoadCase& row, std::ostream* os) { *os << row.name; }

class MidiInLoad : public ::testing::TestWithParam<LoadCase> {};

// Note events alternate on and off over the keyboard; after every tenth a
// controller and after every 500th a 22-byte SysEx go along.
std::vector<uint32_t> LoadWords(int notes) {
    std::vector<uint32_t> words;
    for (int i = 0; i < notes; ++i) {
        const uint8_t note = uint8_t(36 + (i / 2) % 48);
        words.push_back(NoteEvent::Make(i % 2 ? 0x80 : 0x90, note, i % 2 ? 0 : 100));
        if (i % 10 == 9) words.push_back(NoteEvent::Make(0xB0, 1, uint8_t(i % 128)));
    }
    return words;
}

TEST_P(MidiInLoad, NothingLostOrReordered) {
    const LoadCase& c = GetParam();
    std::string why;
    ASSERT_TRUE(JackServerRunning(&why)) << why;

    JackMidiPeer peer;
    CRtMidiDevices devices({RtMidi::UNIX_JACK});
    RecordingPerformance perf(&devices);
    perf.Create();
    ASSERT_TRUE(ConnectToPeer(perf, devices, peer, &why)) << why;
    perf.m_bSynth = c.synth;
    for (auto& m : perf.m_ppMemories) m->m_times[1] = 50;  // short runs in play mode
    if (c.mode >= 1) perf.SelectMemory(0);
    if (c.mode == 2) perf.OnRecord();

    const int kNotes = 10000;
    const std::vector<uint32_t> words = LoadWords(kNotes);
    std::vector<unsigned char> sysEx(22, 0x40);
    sysEx.front() = 0xF0;
    sysEx.back() = 0xF7;
    // The peer's sending thread: one note event a millisecond, anchored to
    // its start.
    std::atomic<int> notesSent{0};
    std::thread sender([&] {
        const auto t0 = steady_clock::now();
        int notes = 0;
        for (uint32_t w : words) {
            if (NoteEvent::IsNote(w)) {
                std::this_thread::sleep_until(t0 + milliseconds(notes));
                if (++notes % 500 == 0) peer.out.sendMessage(&sysEx);
                notesSent = notes;
            }
            peer.Send(w);
        }
    });
    // A third of the way in, the UI thread is stalled for two seconds (a
    // stall is what this test is about, not a wait for something).
    EXPECT_TRUE(PumpUntil([&] { return notesSent.load() >= kNotes / 3; }, 60000));
    std::this_thread::sleep_for(seconds(2));
    EXPECT_LE(perf.PendingMidiIn(), Performance::kMaxPendingMidiIn);
    sender.join();

    const bool echoes = c.synth == 0 && c.mode != 1;  // Idle and Record send every word on
    if (echoes) {
        ASSERT_TRUE(PumpUntil([&] { return peer.ReceivedCount() >= words.size(); }, 20000))
            << peer.ReceivedCount() << " of " << words.size();
        const auto got = peer.Received();
        ASSERT_EQ(got.size(), words.size());
        for (size_t i = 0; i < words.size(); ++i) {
            ASSERT_EQ(got[i], ShortBytes(words[i])) << "word " << i;
        }
    } else {
        PumpUntil([&] { return perf.PendingMidiIn() == 0; }, 20000);
    }
    EXPECT_EQ(perf.PendingMidiIn(), 0);
    EXPECT_EQ(perf.DroppedMidiIn(), 0u);

    if (c.mode == 2) {
        // The first 1000 note events, as received, in order.
        ASSERT_EQ(perf.m_pRecording->m_nCount, 1000);
        size_t k = 0;
        for (uint32_t w : words) {
            if (!NoteEvent::IsNote(w)) continue;
            if (k == 1000) break;
            ASSERT_EQ(perf.m_pRecording->m_events[k], w) << "event " << k;
            ++k;
        }
    }
    if (c.mode == 1) {
        EXPECT_LE(perf.RunningPlaybacks(), Performance::kMaxPlaybacks);
    }
    perf.StopPlaybacks();
}

INSTANTIATE_TEST_SUITE_P(Modes, MidiInLoad,
                         ::testing::Values(LoadCase{"IdleMidiOut", 0, 0},
                                           LoadCase{"RecordMidiOut", 2, 0},
                                           LoadCase{"PlayBuiltIn", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace test_midi_load_jack
