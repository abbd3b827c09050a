// MIDI In through a real JACK server while the UI thread is busy: a peer
// sends notes and controllers into the program's MIDI In for about a
// second, and the UI thread handles no event until every word has come back
// from the program's MIDI Out. Each word must meanwhile have sounded, been
// recorded and been echoed, in the order sent.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/JackMidiPeer.h"
#include "common/JackServer.h"
#include "common/PerformanceFixture.h"
#include "midi/NoteEvent.h"

namespace test_midi_in_jack {

namespace {

using namespace std::chrono;
using NoteEvent::Make;

TEST(MidiInJack, DispatchedWhileTheUiThreadIsBusy) {
    std::string why;
    ASSERT_TRUE(JackServerRunning(&why)) << why;

    JackMidiPeer peer;
    CRtMidiDevices devices({RtMidi::UNIX_JACK});
    RecordingPerformance perf(&devices);
    perf.Create();
    ASSERT_TRUE(ConnectToPeer(perf, devices, peer, &why)) << why;
    perf.m_bSynth = 0;  // recording on MIDI Out: every word is echoed
    perf.SelectMemory(0);
    perf.OnRecord();

    std::vector<uint32_t> words, notes;
    for (int i = 0; i < 400; ++i) {
        words.push_back(Make(i % 2 ? 0x80 : 0x90, uint8_t(48 + i / 2 % 24), i % 2 ? 0 : 100));
        notes.push_back(words.back());
        if (i % 8 == 7) words.push_back(Make(0xB0, 7, uint8_t(i % 128)));
    }
    // The peer's sending thread: a word every 2.5 ms, anchored to its start.
    std::thread sender([&] {
        const auto t0 = steady_clock::now();
        for (size_t i = 0; i < words.size(); ++i) {
            std::this_thread::sleep_until(t0 + microseconds(2500 * i));
            peer.Send(words[i]);
        }
    });
    const bool back = BlockUntil([&] { return peer.ReceivedCount() >= words.size(); }, 20000);
    sender.join();
    ASSERT_TRUE(back) << peer.ReceivedCount() << " of " << words.size() << " came back";

    const auto got = peer.Received();
    ASSERT_EQ(got.size(), words.size());
    for (size_t i = 0; i < words.size(); ++i) ASSERT_EQ(got[i], ShortBytes(words[i])) << i;
    ASSERT_EQ(perf.m_pRecording->m_nCount, int(notes.size()));
    for (size_t i = 0; i < notes.size(); ++i) {
        ASSERT_EQ(perf.m_pRecording->m_events[i], notes[i]) << i;
        if (i > 0) {
            EXPECT_GE(perf.m_pRecording->m_times[i], perf.m_pRecording->m_times[i - 1]) << i;
        }
    }
    EXPECT_EQ(perf.Highlights().size(), notes.size());
    EXPECT_TRUE(perf.m_mapVelocity.empty());
    EXPECT_EQ(perf.m_mapNoteOn.size(), 24u);
    EXPECT_EQ(perf.PendingMidiIn(), 0);
    EXPECT_EQ(perf.DroppedMidiIn(), 0u);
}

}  // namespace

}  // namespace test_midi_in_jack
