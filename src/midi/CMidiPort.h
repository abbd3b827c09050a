#pragma once
// MIDI In and MIDI Out, opened by device number. Incoming data is not handled
// here: the device posts each word to the notify target, which queues it for
// the dispatch. Every call on the output goes through this object, under one
// plain mutex: a message is sent whole before the next one starts, a batch
// goes out without another sender's message in between, and closing waits
// for a send under way.
//
// Threads: the UI thread opens, closes and sends; the MIDI In dispatch and
// the phrase scheduler send. The lock is a leaf: a sender may hold another
// lock of its own, but nothing is taken while it is held.
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "midi/MidiDevice.h"

class CMidiPort {
public:
    CMidiPort();
    ~CMidiPort();  // closes what is open

    void SetDevices(IMidiDevices* devices) { m_pDevices = devices; }
    IMidiDevices* Devices() const { return m_pDevices; }

    // Opens MIDI In (`inDevice`, kNoMidiDevice for none), then MIDI Out;
    // what is open already stays. True if MIDI In is open.
    bool OpenPorts(uint32_t inDevice, uint32_t outDevice, IMidiNotify* notify);
    // Closes both; MIDI Out is reset first (its sounding notes stop).
    void ClosePorts();
    void StartInput();
    void StopInput();
    bool IsOutOpen() const { return m_bOutOpen.load(); }

    // Each open of MIDI Out gets a new number. A playback reads it once when
    // it starts and sends only while the same output is still open: never to
    // a closed port, nor to the next one.
    uint64_t OutGeneration() const { return m_nOutGeneration.load(); }
    static constexpr uint64_t kAnyGeneration = 0;

    // Sends one message (see IMidiOutPort::Send). `generation`: only to the
    // output of that number, NotOpen otherwise.
    MidiOutError Send(const MidiMessage& message, uint64_t generation = kAnyGeneration);
    MidiOutError SendShort(uint32_t word, uint64_t generation = kAnyGeneration);
    // Sends every message of `batch` in order, nothing else in between, also
    // those after one that failed (a program change after a refused tuning
    // message still counts). Returns the first error of a system-exclusive
    // message: a short message that fails goes unreported, as a note does.
    MidiOutError SendBatch(const MidiBatch& batch, uint64_t generation = kAnyGeneration);

private:
    MidiOutError SendLocked(const MidiMessage& message, uint64_t generation);

    IMidiDevices* m_pDevices = nullptr;
    mutable std::mutex m_lock;  // the devices and every call on them
    std::unique_ptr<IMidiInPort> m_in;
    std::unique_ptr<IMidiOutPort> m_out;
    std::atomic<bool> m_bOutOpen{false};
    std::atomic<uint64_t> m_nOutGeneration{0};
};
