#pragma once
// The MIDI device layer: what CMidiPort needs of a platform's MIDI In and Out.
// One real implementation (RtMidi ports plus the embedded General MIDI
// synthesizer, midi/device/) and one loopback for tests.
//
// MIDI Out is synchronous: Send returns once the device has the message
// (RtMidi hands it to the MIDI system, the embedded synthesizer applies it),
// so nothing stays in flight after the call and nobody waits for a notice.
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "midi/MidiMessage.h"

// Device notices of MIDI In. Called on the MIDI system's thread (RtMidi's
// input thread, JACK's process callback): an implementation only queues the
// word, it neither waits nor allocates.
class IMidiNotify {
public:
    virtual ~IMidiNotify() = default;
    virtual void PostMidiInData(uint32_t word) = 0;
};

class IMidiInPort {
public:
    virtual ~IMidiInPort() = default;  // closes the device
    virtual void Start() = 0;          // data notices flow from now on
    virtual void Stop() = 0;
    virtual void Reset() = 0;  // drop what is pending
};

class IMidiOutPort {
public:
    virtual ~IMidiOutPort() = default;  // closes the device
    // One whole message, handed to the device before the call returns: a
    // short message of 1..3 bytes, status first (C0 13: program 19), or a
    // system-exclusive message F0 .. F7. Called by one thread at a time
    // (CMidiPort's lock).
    virtual MidiOutError Send(std::span<const uint8_t> message) = 0;
    // A GS scale-tuning message (midi/GsScaleTuning.h) with the exact cents
    // C..B that its whole-cent bytes stand for (-15.64 goes out as 0x30 =
    // -16). A device that tunes finer than a cent (the embedded synthesizer)
    // uses the cents; every other one receives the bytes alone.
    virtual MidiOutError SendScaleTuning(std::span<const uint8_t> message,
                                         const std::array<double, 12>& exactCents) {
        (void)exactCents;
        return Send(message);
    }
    // All notes off; sounding notes silenced at once.
    virtual void Reset() = 0;

    // A note-event word (midi/NoteEvent.h) as the 1..3 bytes its status
    // byte calls for; a word without a status byte is InvalidMessage.
    MidiOutError SendShort(uint32_t word);
};

constexpr uint32_t kNoMidiDevice = 0xFFFFFFFF;

class IMidiDevices {
public:
    virtual ~IMidiDevices() = default;
    virtual uint32_t InCount() = 0;
    virtual uint32_t OutCount() = 0;
    // Product name of device `dev`; false for a number that names no device.
    virtual bool InName(uint32_t dev, QString* name) = 0;
    virtual bool OutName(uint32_t dev, QString* name) = 0;
    // nullptr when the device cannot be opened (bad number, busy, driver error).
    virtual std::unique_ptr<IMidiInPort> OpenIn(uint32_t dev, IMidiNotify* notify) = 0;
    virtual std::unique_ptr<IMidiOutPort> OpenOut(uint32_t dev) = 0;
};
