// MIDI through a real JACK server: a peer client of the test sends into the
// program's MIDI In and records its MIDI Out.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "common/JackMidiPeer.h"
#include "common/JackServer.h"
#include "common/PerformanceFixture.h"
#include "midi/NoteEvent.h"
#include "midi/device/CRtMidiDevices.h"

namespace test_rtmidi_jack {

namespace {

TEST(RtMidiJack, WordsAndSysExTravelBothWays) {
    std::string why;
    ASSERT_TRUE(JackServerRunning(&why)) << why;

    JackMidiPeer peer;
    CRtMidiDevices devices({RtMidi::UNIX_JACK});
    RecordingPerformance perf(&devices);
    perf.Create();
    ASSERT_TRUE(ConnectToPeer(perf, devices, peer, &why)) << why;
    perf.m_bSynth = 0;  // MIDI Out is the sound source: Idle echoes every word

    // Dispatch -> our MIDI Out -> the peer.
    const std::vector<uint32_t> dispatched = {0x00643C90, 0x004007B0, 0x00643C80, 0x00003E90};
    for (uint32_t w : dispatched) perf.DispatchNoteEvent(w);
    uint8_t tuning[22] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x40};
    for (int i = 8; i < 20; ++i) tuning[i] = uint8_t(0x3A + i);
    int sum = 0;
    for (int i = 5; i < 20; ++i) sum += tuning[i];
    tuning[20] = uint8_t((128 - sum % 128) % 128);
    tuning[21] = 0xF7;
    ASSERT_EQ(perf.m_midiPort.Send({{tuning, tuning + 22}, std::nullopt}), MidiOutError::None);
    ASSERT_TRUE(PumpUntil([&] { return peer.Received().size() == 5; }, 5000))
        << "received " << peer.Received().size();
    auto got = peer.Received();
    for (size_t i = 0; i < dispatched.size(); ++i) EXPECT_EQ(got[i], ShortBytes(dispatched[i])) << i;
    EXPECT_EQ(got[4], std::vector<unsigned char>(tuning, tuning + 22));

    // The peer -> our MIDI In -> DispatchNoteEvent, in order; Idle on MIDI Out
    // echoes each word, so the peer sees them come back in the same order.
    std::vector<uint32_t> sent;
    for (int i = 0; i < 60; ++i)
        sent.push_back(NoteEvent::Make(i % 3 == 2 ? 0xB0 : (i % 3 ? 0x80 : 0x90), uint8_t(40 + i),
                                       uint8_t(i % 3 == 1 ? 0 : 90)));
    for (uint32_t w : sent) peer.Send(w);
    ASSERT_TRUE(PumpUntil([&] { return peer.Received().size() == 5 + sent.size(); }, 10000))
        << "received " << peer.Received().size() - 5;
    got = peer.Received();
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(got[5 + i], ShortBytes(sent[i])) << i;
    // The note-ons were marked, the last note followed the note-offs.
    EXPECT_EQ(perf.m_nLastNote, 40 + 58);
}

}  // namespace

}  // namespace test_rtmidi_jack
