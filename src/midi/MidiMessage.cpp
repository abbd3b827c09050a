#include "midi/MidiMessage.h"

size_t ShortMessageLength(uint8_t status) {
    if (status < 0x80) return 0;
    if (status < 0xC0) return 3;
    if (status < 0xE0) return 2;
    if (status < 0xF0) return 3;
    switch (status) {
        case 0xF0: case 0xF7: return 0;  // system exclusive is a long message
        case 0xF1: case 0xF3: return 2;
        case 0xF2: return 3;
        default: return 1;
    }
}

MidiMessage MidiMessage::Short(uint32_t word) {
    const uint8_t all[3] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16)};
    MidiMessage m;
    m.bytes.assign(all, all + ShortMessageLength(all[0]));
    return m;
}
