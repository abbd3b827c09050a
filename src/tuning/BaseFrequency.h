#pragma once
// The base frequency: the pitch of A4 (note 69) in Hz, 300..600, 440 unless
// the profile says otherwise. Its text forms (dialog field, profile value)
// and its MIDI form (registered parameters for coarse and fine tuning).
// Every text form is read and written the same way under any locale.
#include <QString>
#include <cstdint>
#include <vector>

constexpr double kDefaultBaseFrequency = 440.0;
constexpr double kMinBaseFrequency = 300.0;
constexpr double kMaxBaseFrequency = 600.0;

// --- dialog field ---
// The field's text for a frequency: "%.*g" at precision 15, so 440.0 shows
// as "440" and 442.5 as "442.5".
QString FormatFrequencyText(double frequency);
// Reads the field as "%lf" does: leading white space skipped, the longest
// leading number taken, the rest ignored (" 442abc" -> 442). False when the
// text does not begin with a number ("", "abc", "-"); the dialog then asks
// for a number.
bool ReadFrequencyText(const QString& text, double* frequency);
// 300 and 600 themselves are in range; 299.99 and 600.01 are not.
bool IsBaseFrequencyInRange(double frequency);

// --- profile value ---
// The stored string read as strtod reads it; 0, an empty or non-numeric
// string gives 440. Any other value is kept, also outside 300..600 ("1000"
// -> 1000: the dialog then refuses it until a value in range is entered),
// except one that no note could sound at: negative, or beyond a double's
// range ("1e999"), which also gives 440.
double ParseProfileFrequency(const QString& stored);
// "%f": 442.5 -> "442.500000".
QString FormatProfileFrequency(double frequency);

// --- MIDI Out ---
// How a base frequency reaches a MIDI Out device: the offset from 440 Hz in
// cents, d = 1200 log2(A / 440), split into h semitones of coarse tuning and
// f cents of fine tuning (100 h + f = d), f encoded in 14 bits with 8192
// units per 100 cents around 0x2000.
struct BaseTuningSplit {
    double cents = 0.0;  // d: 442 Hz -> 7.85, 300 Hz -> -663.05
    int semitones = 0;   // h
    double fine = 0.0;   // f in cents
    int fineValue = 0;   // e = trunc(f * 81.92 + 0.5)
    int msb = 0x40;      // data entry MSB of fine tuning
    int lsb = 0x00;      // data entry LSB of fine tuning
};
// h is d / 100 truncated toward zero and f the remainder with the sign of d
// (d = -163 -> h = -1, f = -63). Within about half a cent below a multiple of
// 100 cents f would round to +8192 units, one past the largest fine value;
// there a semitone moves into h and f becomes a tiny negative remainder
// (d = 99.9999 -> h = 1, f = -0.0001), so the fine value always fits and the
// device lands within 0.02 cent of d.
BaseTuningSplit SplitBaseTuning(double frequency);

// The short messages that retune a MIDI Out device to `frequency`, as note-
// event words (status in bits 0..7: B0 65 00 -> 0x0065B0), channel 1:
//   coarse, when h != 0 and -24 <= h <= 24:
//     B0 65 00, B0 64 02, B0 06 (64 + h), B0 64 7F, B0 65 7F
//   fine, always:
//     B0 65 00, B0 64 01, B0 06 msb, B0 26 lsb, B0 64 7F, B0 65 7F
// `coarseSent` records whether the device holds a non-zero coarse tuning
// from an earlier call: when it does and h is 0, coarse tuning 64
// (0 semitones) is sent too, so that 440 Hz after 300 Hz really is 440 Hz.
// Null means nothing was sent before. A frequency that is not a positive
// finite number gives no messages.
std::vector<uint32_t> BaseTuningMessages(double frequency, bool* coarseSent);
