#pragma once
// The built-in synthesizer as the low-latency stream plays it: block after
// block of any length (an audio period of a few hundred frames), each note's
// fade running on from one block into the next. The block renderer
// (RenderBlockInto) starts every fade at the first frame of a block, which is
// right for its 20 ms steps but would cut a 500-frame fade into pieces of one
// period; this renderer keeps, for each of the 128 notes, how far its fade
// has come instead. The sound is the same: four sine partials with the phase
// taken from the absolute frame index, a 500-frame linear attack from zero
// and release to zero (a release that interrupts an attack falls from the
// level the attack had reached).
//
// It works only on what it owns: the notes come in as a NoteSnapshot taken
// from the keyboard view, and rendering neither allocates, frees, waits nor
// prints, so it may run on the audio callback.
#include <array>
#include <cstdint>

#include "sound/CNoteMap.h"
#include "sound/Synthesizer.h"
#include "sound/WaveFormat.h"

// What the renderer takes from the keyboard view at the start of a block,
// under the note lock: the sounding notes, the changes since the last take
// (moved out of the view's m_mapNoteOn, which is left empty), the pitch
// inputs and the source flag. While the source is off the changes are not
// taken: they wait in the view's map, as for the block renderer.
struct NoteSnapshot {
    CNoteMap mapVelocity;  // note -> velocity: the notes that sound
    CNoteMap mapNoteOn;    // note -> 1 struck, 0 released since the last take
    std::array<double, 12> cents{};
    double baseFrequency = 440.0;
    int shift = 0;
    bool synthOn = true;
};

class CPeriodRenderer {
public:
    // Frames mixed at once; a longer block is rendered in pieces of this
    // size (1024 frames = 23 ms, 8 KiB of mix).
    static constexpr uint32_t kMaxFrames = 1024;

    CPeriodRenderer();

    // Takes the notes and changes of `taken`:
    //  - a note in mapVelocity and mapNoteOn was (re)struck: its attack
    //    starts from zero (its phase runs on);
    //  - a note in mapVelocity that this renderer does not sound yet was held
    //    while the source was off: it sounds at full level;
    //  - a sounding note no longer in mapVelocity is released from the level
    //    it has; a note pressed and released between two takes (only in
    //    mapNoteOn) sounds as a release fade from full level, a short blip.
    // With the source off every note falls silent at once.
    void Apply(const NoteSnapshot& taken);

    // Fills `bytes` bytes of `out` in `format`'s layout with the sound from
    // absolute frame s0 on, and moves every fade on by the frames rendered.
    void Render(uint32_t s0, uint8_t* out, uint32_t bytes, const WaveFormat& format);

    // Notes that sound or are fading out.
    int Voices() const;

private:
    struct Voice {
        bool active = false;
        int step = 0;       // envelope step, 0..kFadeFrames (see MixVoice)
        int direction = 0;  // +1 attack, 0 held, -1 release
    };
    std::array<Voice, CNoteMap::kNotes> m_voices{};
    std::array<double, 12> m_dCents{};
    double m_dBaseFrequency = 440.0;
    int m_nShift = 0;
    bool m_bSynthOn = true;
    double m_dHarmonic[kPartials];
    double m_dFade[kFadeFrames];
    alignas(64) double m_mix[kMaxFrames];
};
