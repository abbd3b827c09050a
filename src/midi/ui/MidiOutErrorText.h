#pragma once
// What the user is told when a tuning message did not reach MIDI Out.
#include <QString>

#include "midi/MidiMessage.h"

// "SysExバッファの準備に失敗しました" when there was nothing to send it to (no
// MIDI Out open) or nothing to send, "SysExバッファの書き込みに失敗しました"
// when the device refused it or went away; empty for None.
QString MidiOutErrorText(MidiOutError error);
