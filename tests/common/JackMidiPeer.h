#pragma once
// A MIDI peer of the tests on the JACK server: it sends into the program's
// MIDI In and records what arrives from the program's MIDI Out, SysEx
// included.
#include <rtmidi/RtMidi.h>

#include <QStringList>
#include <memory>
#include <mutex>
#include <vector>

#include "midi/MidiDevice.h"
#include "midi/device/CJackServerWatch.h"
#include "midi/device/CRtMidiDevices.h"
#include "sound/device/CJackClients.h"
#include "common/PerformanceFixture.h"
#include "performance/Performance.h"

// Bytes of a short message by its status byte, as the MIDI 1.0 table has
// them: the peer's own expectation, kept apart from the program's
// ShortMessageLength so that the tests do not take the program's word for
// what they check.
inline size_t PeerMessageLength(uint8_t status) {
    // 0x8n..0xEn by the high nibble; 0xF0..0xFF one by one (0 = long or none).
    static const uint8_t kChannel[7] = {3, 3, 3, 3, 2, 2, 3};
    static const uint8_t kSystem[16] = {0, 2, 3, 2, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1};
    if (status < 0x80) return 0;
    if (status >= 0xF0) return kSystem[status - 0xF0];
    return kChannel[(status >> 4) - 8];
}

struct JackMidiPeer {
    uint64_t server = CJackServerWatch::CurrentServer();
    std::unique_ptr<RtMidiIn> pIn = std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, "kvx-peer", 65536);
    std::unique_ptr<RtMidiOut> pOut = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "kvx-peer");
    RtMidiIn& in = *pIn;
    RtMidiOut& out = *pOut;
    std::mutex lock;
    std::vector<std::vector<unsigned char>> received;

    ~JackMidiPeer() {
        // A server that no longer answers may not have sent its notice yet.
        if (!CJackServerWatch::IsGone(server) && CJackClients::ServerAnswers()) return;
        // Closing a client of a vanished server crashes inside libjack: the
        // peer's ports are kept (reachable, so not a leak) instead.
        static auto* s_pAside = new std::vector<void*>;
        in.cancelCallback();
        s_pAside->push_back(pIn.release());
        s_pAside->push_back(pOut.release());
    }

    JackMidiPeer() {
        in.ignoreTypes(false, false, false);
        in.setCallback(&JackMidiPeer::Received, this);
        in.openVirtualPort("from-kanvoxer");
        out.openVirtualPort("to-kanvoxer");
    }
    static void Received(double, std::vector<unsigned char>* m, void* self) {
        auto* p = static_cast<JackMidiPeer*>(self);
        std::lock_guard<std::mutex> guard(p->lock);
        p->received.push_back(*m);
    }
    std::vector<std::vector<unsigned char>> Received() {
        std::lock_guard<std::mutex> guard(lock);
        return received;
    }
    size_t ReceivedCount() {
        std::lock_guard<std::mutex> guard(lock);
        return received.size();
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(lock);
        received.clear();
    }
    void Send(uint32_t word) {
        std::vector<unsigned char> b;
        const size_t n = PeerMessageLength(uint8_t(word));
        for (size_t i = 0; i < n; ++i) b.push_back(uint8_t(word >> (8 * i)));
        out.sendMessage(&b);
    }
};

inline std::vector<unsigned char> ShortBytes(uint32_t word) {
    std::vector<unsigned char> b;
    const size_t n = PeerMessageLength(uint8_t(word));
    for (size_t i = 0; i < n; ++i) b.push_back(uint8_t(word >> (8 * i)));
    return b;
}

// The device number whose name ends with `suffix`, or -1.
inline int FindMidiDevice(IMidiDevices& devices, bool input, const QString& suffix) {
    const uint32_t n = input ? devices.InCount() : devices.OutCount();
    for (uint32_t i = 0; i < n; ++i) {
        QString name;
        if ((input ? devices.InName(i, &name) : devices.OutName(i, &name)) && name.endsWith(suffix))
            return int(i);
    }
    return -1;
}

inline std::string MidiDeviceNames(IMidiDevices& devices, bool input) {
    QStringList list;
    const uint32_t n = input ? devices.InCount() : devices.OutCount();
    for (uint32_t i = 0; i < n; ++i) {
        QString name;
        (input ? devices.InName(i, &name) : devices.OutName(i, &name));
        list << name;
    }
    return list.join(QStringLiteral(", ")).toStdString();
}

// Points a created performance's MIDI In and Out at the peer's ports and
// reconnects. When the output open before was the peer's, closing it sent
// the output reset (all notes off on 16 channels, 48 messages), which is
// awaited and forgotten; `oldOutputGone` says that output's server has gone
// meanwhile, so that closing it sends nothing. False, with the reason in
// *why, when the peer's ports are not listed, the reset does not arrive or
// MIDI Out does not open.
inline bool ConnectToPeer(Performance& perf, IMidiDevices& devices, JackMidiPeer& peer,
                          std::string* why, bool oldOutputGone = false) {
    const int in = FindMidiDevice(devices, true, QStringLiteral(":to-kanvoxer"));
    const int out = FindMidiDevice(devices, false, QStringLiteral(":from-kanvoxer"));
    if (in < 0 || out < 0) {
        *why = "MIDI In devices: " + MidiDeviceNames(devices, true) +
               "; MIDI Out devices: " + MidiDeviceNames(devices, false);
        return false;
    }
    const bool wasPeer =
        !oldOutputGone && perf.m_midiPort.IsOutOpen() && perf.m_nMidiOutDevice == uint32_t(out);
    perf.Disconnect();
    perf.m_nMidiInDevice = uint32_t(in);
    perf.m_nMidiOutDevice = uint32_t(out);
    perf.Connect();
    if (wasPeer && !PumpUntil([&] { return peer.ReceivedCount() >= 48; }, 10000)) {
        *why = "the output reset did not reach the peer";
        return false;
    }
    peer.Clear();
    *why = "MIDI Out did not open";
    return perf.m_midiPort.IsOutOpen();
}
