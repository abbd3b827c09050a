// What listing the devices costs in JACK clients: each one takes 25 to
// 80 ms to open and close, and the program's start used to open fifteen.
// RtAudio's device counts and lookups are lent the program's resident client;
// RtMidi lists through one kept object per direction, which the next port
// opened takes over.
#include <RtAudio.h>
#include <gtest/gtest.h>

#include <cstring>

#include "common/JackMidiPeer.h"
#include "common/JackServer.h"
#include "midi/device/CRtMidiDevices.h"
#include "sound/device/CJackClients.h"
#include "sound/device/CRtAudioOutput.h"

namespace test_device_lists_jack {

namespace {

int Silence(void* output, void*, unsigned int frames, double, unsigned int, void*) {
    std::memset(output, 0, size_t(frames) * 2);
    return 0;
}

class NoNotices : public IMidiNotify {
public:
    void PostMidiInData(uint32_t) override {}
};

TEST(DeviceListsJack, AStreamOpensOneClientOfItsOwn) {
    std::string why;
    ASSERT_TRUE(JackServerRunning(&why)) << why;
    ASSERT_NE(CJackClients::Resident(), nullptr);

    // RtAudio counts the devices, finds the default one, asks for its
    // channels, and counts again inside openStream: four clients of its own
    // before the stream's, none now. The program opens two streams (both
    // synthesizers).
    CRtAudioOutput::Format format;
    format.sampleFormat = RTAUDIO_SINT16;
    format.streamName = "kvx-lists";
    CRtAudioOutput outputs[2];
    for (CRtAudioOutput& output : outputs) {
        const int before = CJackClients::Opens();
        ASSERT_TRUE(output.Open({RtAudio::UNIX_JACK}, format, &Silence, nullptr, nullptr))
            << output.LastError().toStdString();
        EXPECT_EQ(CJackClients::Opens() - before, 1);
    }
    for (CRtAudioOutput& output : outputs) EXPECT_TRUE(output.Close());
}

TEST(DeviceListsJack, ListsKeepOneClientWhichThePortTakesOver) {
    std::string why;
    ASSERT_TRUE(JackServerRunning(&why)) << why;
    JackMidiPeer peer;
    CRtMidiDevices devices({RtMidi::UNIX_JACK});
    NoNotices notices;

    // A device dialog asks for the count and every name, of both lists.
    int opens = CJackClients::Opens();
    int in = -1;
    for (int round = 0; round < 5; ++round) {
        in = FindMidiDevice(devices, true, QStringLiteral(":to-kanvoxer"));
        EXPECT_GE(FindMidiDevice(devices, false, QStringLiteral(":from-kanvoxer")), 0);
    }
    ASSERT_GE(in, 0) << MidiDeviceNames(devices, true);
    // One object for each list; the resident too, if nothing had opened it.
    EXPECT_LE(CJackClients::Opens() - opens, 3);
    EXPECT_GE(CJackClients::Opens() - opens, 2);

    // MIDI In is opened on the object that listed it: no client more.
    opens = CJackClients::Opens();
    auto port = devices.OpenIn(uint32_t(in), &notices);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(CJackClients::Opens(), opens);
    // The program's own port is left out of the list, which a new object
    // makes.
    EXPECT_EQ(FindMidiDevice(devices, true, QStringLiteral("MIDI In")), -1);
    EXPECT_EQ(CJackClients::Opens() - opens, 1);
    EXPECT_EQ(FindMidiDevice(devices, true, QStringLiteral(":to-kanvoxer")), in);
    EXPECT_EQ(CJackClients::Opens() - opens, 1);
}

}  // namespace

}  // namespace test_device_lists_jack
