#include "midi/MidiDevice.h"

MidiOutError IMidiOutPort::SendShort(uint32_t word) {
    const MidiMessage m = MidiMessage::Short(word);
    if (m.bytes.empty()) return MidiOutError::InvalidMessage;
    return Send(m.bytes);
}
