#pragma once
// MIDI messages as MIDI Out takes them, and why one did not go out.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Why a message did not reach MIDI Out. The program shows it only for the
// tuning messages (system exclusive), as it always did: a short message that
// fails is lost without a word.
enum class MidiOutError {
    None,
    NotOpen,         // no MIDI Out device is open
    InvalidMessage,  // empty, no status byte, or not framed F0 .. F7
    DeviceGone,      // the device's server went away (a JACK server that shut down)
    DeviceFailed,    // the MIDI system refused the bytes
};

// Bytes of a short message from its status byte: 3 for notes, controllers,
// pitch bend, song position; 2 for program change, channel pressure, time
// code, song select; 1 for the other system messages. 0: not a short message
// (a data byte, or F0/F7, which open and close a system-exclusive message).
size_t ShortMessageLength(uint8_t status);

// One message and what a device that tunes finer than a cent may know of it.
struct MidiMessage {
    std::vector<uint8_t> bytes;
    // For a GS scale-tuning message: the exact cents C..B its bytes stand for.
    std::optional<std::array<double, 12>> exactCents;

    // A note-event word (status in bits 0-7) as its bytes: 0x00643C90 ->
    // 90 3C 64, 0x000013C0 -> C0 13. Empty for a word without a status byte.
    static MidiMessage Short(uint32_t word);
    bool operator==(const MidiMessage&) const = default;
};

// Messages that go out together: nothing of another sender comes between
// them (a run's tuning and program change, a retuning of the device).
using MidiBatch = std::vector<MidiMessage>;
