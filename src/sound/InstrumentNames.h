#pragma once
// The 128 General MIDI instruments as the instrument dialog lists them: row k
// (0-based) is program k, named "k+1:" and the Japanese name, e.g. row 40 is
// "41:バイオリン" (program change word 0x28C0).
#include <QString>

constexpr int kInstrumentCount = 128;

// The sound-source name shown while the built-in synthesizer plays.
QString OriginalInstrumentName();

// UTF-8 texts, row k for program k, marked for translation (context
// "InstrumentNames").
extern const char* const kInstrumentNames[kInstrumentCount];

// The display name of `program` (0..127) in the user's language; empty for
// any other number.
QString InstrumentName(int program);
