#pragma once
// The sung voices the pitch tracker is measured on (bench/bench_pitch_peers
// and its limits in tests/pitch): a bass, a tenor and a soprano singing /a/,
// /i/ and /u/, each the same line of about 7 s: a held note, four legato
// steps (up a fourth, down a semitone, up a minor third, down a fifth), a
// breath, a glide up an octave, a held note, a step down a semitone and a
// drop of an octave. Each voice has a vibrato of its own
// (5 to 6.5 Hz, +-30 to 70 cents), cycle-to-cycle jitter of 0.5 to 1 % and
// shimmer of 4 to 8 %, and breath noise in puffs through the vowel's
// formants at `snrDb` below the voice.
#include <string>
#include <vector>

#include "common/SyntheticVoice.h"

namespace SungVoices {

struct Singer {
    std::string name;
    double baseHz;  // the first note
    const std::vector<SyntheticVoice::Formant>* vowel;
    double vibratoHz, vibratoCents, jitter, shimmer;
    double fundamentalDb = 0.0;
    bool missingFundamental = false;
};

// clang-format off
inline const std::vector<Singer> kNine = {
    // name        first Hz  vowel                        vibrato     jitter  shimmer
    {"bass /a/",      80.0, &SyntheticVoice::kMaleA,   5.0, 40.0, 0.0060, 0.05},
    {"bass /i/",      87.3, &SyntheticVoice::kMaleI,   5.5, 55.0, 0.0080, 0.06},
    {"bass /u/",      80.0, &SyntheticVoice::kMaleU,   6.0, 30.0, 0.0100, 0.08},
    {"tenor /a/",    164.8, &SyntheticVoice::kMaleA,   5.8, 50.0, 0.0050, 0.04},
    {"tenor /i/",    146.8, &SyntheticVoice::kMaleI,   6.5, 35.0, 0.0070, 0.07},
    {"tenor /u/",    174.6, &SyntheticVoice::kMaleU,   5.2, 70.0, 0.0090, 0.05},
    {"soprano /a/",  392.0, &SyntheticVoice::kFemaleA, 6.2, 60.0, 0.0075, 0.06},
    {"soprano /i/",  329.6, &SyntheticVoice::kFemaleI, 5.6, 45.0, 0.0055, 0.08},
    {"soprano /u/",  349.2, &SyntheticVoice::kFemaleU, 6.4, 65.0, 0.0095, 0.04},
};
// A baritone whose fundamental is gone (a telephone's, or a microphone's
// that cuts the lows), a tenor /u/ whose fundamental is 20 dB down (the
// first formant on the second harmonic), and a soprano /u/ with hers 12 dB down.
inline const std::vector<Singer> kWeakFundamental = {
    {"no fundamental, baritone /a/", 98.0, &SyntheticVoice::kMaleA, 5.5, 45.0, 0.0070, 0.06, 0.0, true},
    {"fundamental -20 dB, tenor /u/", 146.8, &SyntheticVoice::kMaleU, 5.8, 40.0, 0.0070, 0.06, -20.0},
    {"fundamental -12 dB, soprano /u/", 293.7, &SyntheticVoice::kFemaleU, 6.0, 50.0, 0.0070, 0.06, -12.0},
};
// clang-format on

// The line: semitones from the first note and seconds; a glide's end; a
// breath.
struct Step {
    double semitones, seconds, glideTo = 0.0;
    bool breath = false;
};
inline std::vector<SyntheticVoice::Note> Line(double baseHz, double cents = 0.0) {
    const Step steps[] = {{0, 1.2},          {5, 0.6},     {4, 0.6},  {7, 0.6},  {0, 0.6},
                          {0, 0.4, 0, true}, {2, 0.8, 14}, {14, 0.8}, {13, 0.5}, {1, 0.6}};
    std::vector<SyntheticVoice::Note> notes;
    auto hz = [&](double st) { return baseHz * std::exp2((st + cents / 100.0) / 12.0); };
    for (const Step& s : steps) {
        if (s.breath)
            notes.push_back({s.seconds, 0.0});
        else
            notes.push_back({s.seconds, hz(s.semitones), s.glideTo ? hz(s.glideTo) : 0.0});
    }
    return notes;
}
inline constexpr double kLead = 0.3;  // s of breath before the line, and after it

// `cents`: the whole line sung that far off its notes.
inline SyntheticVoice::Recipe RecipeFor(const Singer& g, double snrDb, uint32_t seed,
                                        double cents = 0.0) {
    SyntheticVoice::Recipe s;
    SyntheticVoice::SetMelody(s, kLead, Line(g.baseHz, cents));
    s.seconds = s.offset + kLead;
    s.source = SyntheticVoice::Source::Glottal;
    s.breath = SyntheticVoice::Breath::Shaped;
    s.snrDb = snrDb;
    s.formants = *g.vowel;
    s.vibratoHz = g.vibratoHz;
    s.vibratoCents = g.vibratoCents;
    s.jitterCents = 2.0;  // a slow wander besides
    s.cycleJitter = g.jitter;
    s.cycleShimmer = g.shimmer;
    s.fundamentalDb = g.fundamentalDb;
    s.missingFundamental = g.missingFundamental;
    s.seed = seed;
    return s;
}

}  // namespace SungVoices
