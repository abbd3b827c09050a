#pragma once
// The MIDI device layer: what CMidiPort needs of a platform's MIDI In and Out.
// One real implementation (RtMidi ports plus the embedded General MIDI
// synthesizer, midi/device/) and one loopback for tests (CLoopbackMidiDevices).
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// A long (system-exclusive) message in flight. Stands for the platform's
// message header: the send owns the bytes until its completion is handled.
struct MidiHeader {
    std::vector<uint8_t> data;
    std::atomic<uint32_t> flags{0};
    // For a GS scale-tuning message: the exact cents C..B that its whole-cent
    // data bytes stand for (a temperament's -15.64 goes out as 0x30 = -16).
    // A device that can tune finer than a cent (the embedded synthesizer)
    // uses these; every other device sees only the bytes.
    std::optional<std::array<double, 12>> exactCents;
};
constexpr uint32_t MHDR_DONE = 0x1;      // the device has sent the bytes
constexpr uint32_t MHDR_PREPARED = 0x2;  // prepared for output

// Device notices, delivered to the keyboard view. Implementations may be
// called on any thread (a device callback); they only queue the notice for
// the UI thread, in arrival order.
class IMidiNotify {
public:
    virtual ~IMidiNotify() = default;
    virtual void PostMidiInData(uint32_t word) = 0;         // MIDI In data
    virtual void PostMidiOutDone(MidiHeader* header) = 0;   // long message sent
};

class IMidiInPort {
public:
    virtual ~IMidiInPort() = default;  // closes the device
    virtual void Start() = 0;          // data notices flow from now on
    virtual void Stop() = 0;
    virtual void Reset() = 0;          // drop what is pending
};

// Results: 0 on success, a non-zero error code otherwise.
class IMidiOutPort {
public:
    virtual ~IMidiOutPort() = default;  // closes the device
    virtual int SendShort(uint32_t word) = 0;
    virtual int PrepareHeader(MidiHeader* header) = 0;
    // Asynchronous: on success the device later sets MHDR_DONE in the header's
    // flags and then calls PostMidiOutDone(header) on the notify target.
    virtual int SendLong(MidiHeader* header) = 0;
    virtual int UnprepareHeader(MidiHeader* header) = 0;
    virtual void Reset() = 0;  // all notes off; sounding notes silenced at once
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
    virtual std::unique_ptr<IMidiOutPort> OpenOut(uint32_t dev, IMidiNotify* notify) = 0;
};
