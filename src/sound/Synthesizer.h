#pragma once
// The built-in sound source ("オリジナル音源"): each sounding note is the sum
// of four sine partials at 1, 2, 3 and 4 times its frequency, 10 dB apart,
// with a level that falls as the pitch rises, and a 500-frame linear fade at
// its start and at its end. The renderer keeps no state: a partial's phase at
// a frame is a function of the frame's absolute index, so blocks join without
// a break and a held note needs no memory between blocks.
//
// Levels, per partial i = 0..3: P - 10 (i + 2.5) dB, P = min(5, 15 ln(220/f)).
// Example: a note at 220 Hz has its fundamental at -25 dB (gain 0.056); notes
// at or below about 157.6 Hz at -20 dB (gain 0.1); 440 Hz at about -35.4 dB.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "sound/CNoteMap.h"
#include "sound/WaveFormat.h"

constexpr int kFadeFrames = 500;  // about 11.3 ms at 44100 Hz
constexpr int kPartials = 4;

// harmonic[i] = i + 1 for the four partials.
void FillHarmonics(double* harmonic);
// fade[k] = k x 0.002 for k = 0..499: 0.0, 0.002, ..., 0.998.
void FillFade(double* fade);

// The level of a note's partial `i` as a gain factor, from the pitch term
// P = min(5, 15 (ln 220 - ln f)): exp((P - 10 (i + 2.5)) ln 10 / 20).
double PartialGain(double frequency, int i);

// Adds one block of the notes to `mix` (n doubles, frames s0 .. s0 + n - 1 of
// the stream at `rate` frames per second) and empties mapNoteOn:
//  - a note in mapVelocity sounds through the block; if it is also in
//    mapNoteOn it was (re)struck since the last block and fades in over the
//    block's first 500 frames;
//  - a note only in mapNoteOn was released: it fades out over the block's
//    first 500 frames (no more than the block holds) and then is silent.
// The caller holds the note lock. Pitch: NoteFrequency(note, baseFrequency,
// cents, shift). `fade` has kFadeFrames entries.
void MixBlock(uint32_t s0, double* mix, uint32_t n, double rate, CNoteMap& mapVelocity,
              CNoteMap& mapNoteOn, const double* harmonic, int harmonics,
              const double* fade, double baseFrequency, const double cents[12], int shift);

// One note of the period renderer, whose fades run on across blocks: adds n
// frames (from absolute frame s0) of the note at `f` Hz to `mix`. The
// envelope step e (0..kFadeFrames) says how far a fade has come:
//  - direction +1 (attack): frame j has the gain fade[startStep + j] until the
//    step reaches kFadeFrames, then full level (1.0);
//  - direction  0 (held): full level throughout;
//  - direction -1 (release): frame j has the gain fade[startStep - 1 - j]
//    until the step reaches 0; nothing of the note sounds after that.
// Example: an attack from step 0 is the block renderer's attack, fade[0] ..
// fade[499]; a release from full level (step 500) is its release, fade[499]
// .. fade[0]; a release from step 120 (an attack cut short) falls from
// fade[119], so the level never jumps. Returns the step after the block
// (0 for a release that has ended). A pitch that is not a finite positive
// number adds nothing.
int MixVoice(uint32_t s0, double* mix, uint32_t n, double rate, double f, const double* harmonic,
             int harmonics, const double* fade, int startStep, int direction);

// Clips the mix to [-1, 1] and writes n frames in the format's layout:
// 16 bit: mix x 32767 truncated toward zero (-0.5 -> -16383), little-endian;
// 8 bit: 128 - trunc(mix x -127) (-0.5 -> 65); stereo repeats the sample.
// Other layouts are not produced: their frames are written as zero bytes.
void ClipAndConvert(const double* mix, uint32_t n, const WaveFormat& format, uint8_t* out);

// A whole rendered block as the keyboard view makes it: exact silence while
// the source is off (the maps and the lock untouched, so changes made
// meanwhile wait for the source to come back), else the notes mixed under
// `noteLock` and converted. Fills all `bytes` bytes of `out`; the pitch inputs
// are read under the lock.
template <class Lock>
void RenderBlockInto(uint32_t s0, uint8_t* out, uint32_t bytes, const WaveFormat& format,
                     bool synthOn, Lock& noteLock, CNoteMap& mapVelocity,
                     CNoteMap& mapNoteOn, const double* harmonic, int harmonics,
                     const double* fade, const double& baseFrequency, const double* cents,
                     const int& shift) {
    const uint32_t align = format.m_nBlockAlign ? format.m_nBlockAlign : 1;
    const uint32_t n = bytes / align;
    std::vector<double> mix;
    try {
        mix.assign(n, 0.0);
    } catch (const std::bad_alloc&) {
        std::memset(out, 0, bytes);  // no room to mix in: this block is silence
        return;
    }
    if (synthOn) {
        std::lock_guard<Lock> guard(noteLock);
        MixBlock(s0, mix.data(), n, static_cast<double>(format.m_nSamplesPerSec), mapVelocity,
                 mapNoteOn, harmonic, harmonics, fade, baseFrequency, cents, shift);
    }
    ClipAndConvert(mix.data(), n, format, out);
    std::memset(out + n * align, 0, bytes - n * align);
}
