// MIDI through a real JACK server: a peer client of the test sends into the
// program's MIDI In and records its MIDI Out.
#include <gtest/gtest.h>
#include <rtmidi/RtMidi.h>

#include <mutex>
#include <thread>

#include "common/JackServer.h"
#include "common/PerformanceFixture.h"
#include "midi/NoteEvent.h"
#include "midi/device/CRtMidiDevices.h"

namespace {

struct Peer {
    RtMidiIn in{RtMidi::UNIX_JACK, "kvx-peer"};
    RtMidiOut out{RtMidi::UNIX_JACK, "kvx-peer"};
    std::mutex lock;
    std::vector<std::vector<unsigned char>> received;

    void Clear() {
        std::lock_guard<std::mutex> guard(lock);
        received.clear();
    }
    Peer() {
        in.ignoreTypes(false, false, false);
        in.setCallback(&Peer::Received, this);
        in.openVirtualPort("from-kanvoxer");
        out.openVirtualPort("to-kanvoxer");
    }
    static void Received(double, std::vector<unsigned char>* m, void* self) {
        auto* p = static_cast<Peer*>(self);
        std::lock_guard<std::mutex> guard(p->lock);
        p->received.push_back(*m);
    }
    std::vector<std::vector<unsigned char>> Received() {
        std::lock_guard<std::mutex> guard(lock);
        return received;
    }
};

int FindDevice(IMidiDevices& devices, bool input, const QString& suffix) {
    const uint32_t n = input ? devices.InCount() : devices.OutCount();
    for (uint32_t i = 0; i < n; ++i) {
        QString name;
        if ((input ? devices.InName(i, &name) : devices.OutName(i, &name)) && name.endsWith(suffix))
            return int(i);
    }
    return -1;
}

std::vector<unsigned char> Bytes(uint32_t word) {
    std::vector<unsigned char> b;
    const size_t n = ShortMessageLength(uint8_t(word));
    for (size_t i = 0; i < n; ++i) b.push_back(uint8_t(word >> (8 * i)));
    return b;
}

TEST(RtMidiJack, WordsAndSysExTravelBothWays) {
    std::string why;
    ASSERT_TRUE(JackServerRunning(&why)) << why;

    Peer peer;
    CRtMidiDevices devices({RtMidi::UNIX_JACK});
    const int in = FindDevice(devices, true, QStringLiteral(":to-kanvoxer"));
    const int out = FindDevice(devices, false, QStringLiteral(":from-kanvoxer"));
    auto names = [&](bool input) {
        QStringList list;
        const uint32_t n = input ? devices.InCount() : devices.OutCount();
        for (uint32_t i = 0; i < n; ++i) {
            QString name;
            (input ? devices.InName(i, &name) : devices.OutName(i, &name));
            list << name;
        }
        return list.join(QStringLiteral(", ")).toStdString();
    };
    ASSERT_GE(in, 0) << "MIDI In devices: " << names(true);
    ASSERT_GE(out, 0) << "MIDI Out devices: " << names(false);

    RecordingPerformance perf(&devices);
    perf.Create();
    perf.Disconnect();
    perf.m_nMidiInDevice = uint32_t(in);
    perf.m_nMidiOutDevice = uint32_t(out);
    perf.Connect();
    ASSERT_TRUE(perf.m_midiPort.IsOutOpen());
    // Device 0 opened at creation may have been the peer: closing it sent the
    // output reset (all notes off on 16 channels, 48 messages). Let it pass.
    PumpUntil([&] { return peer.Received().size() >= 48; }, 1000);
    peer.Clear();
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
    ASSERT_EQ(perf.m_midiPort.SendSysEx(tuning, 22), 0);
    ASSERT_TRUE(PumpUntil([&] { return peer.Received().size() == 5; }, 5000))
        << "received " << peer.Received().size();
    auto got = peer.Received();
    for (size_t i = 0; i < dispatched.size(); ++i) EXPECT_EQ(got[i], Bytes(dispatched[i])) << i;
    EXPECT_EQ(got[4], std::vector<unsigned char>(tuning, tuning + 22));
    ASSERT_TRUE(PumpUntil([&] { return perf.m_midiPort.SysExInFlight() == 0; }));

    // The peer -> our MIDI In -> DispatchNoteEvent, in order; Idle on MIDI Out
    // echoes each word, so the peer sees them come back in the same order.
    std::vector<uint32_t> sent;
    for (int i = 0; i < 60; ++i)
        sent.push_back(NoteEvent::Make(i % 3 == 2 ? 0xB0 : (i % 3 ? 0x80 : 0x90), uint8_t(40 + i),
                                       uint8_t(i % 3 == 1 ? 0 : 90)));
    for (uint32_t w : sent) {
        const auto b = Bytes(w);
        peer.out.sendMessage(&b);
    }
    ASSERT_TRUE(PumpUntil([&] { return peer.Received().size() == 5 + sent.size(); }, 10000))
        << "received " << peer.Received().size() - 5;
    got = peer.Received();
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(got[5 + i], Bytes(sent[i])) << i;
    // The note-ons were marked, the last note followed the note-offs.
    EXPECT_EQ(perf.m_nLastNote, 40 + 58);
}

}  // namespace
