#pragma once
// What a warm-up plays, and when: the starting notes its settings give, which
// of them the exercise fits (a step whose transposed notes would leave
// 0..127 is skipped), and the whole run as one list of events for the phrase
// scheduler, every time counted from the run's start.
//
// The grid, in beats b (500 ms at 100 %) and the exercise's length D (the
// time of its last event), all at 100 % and then scaled by the tempo:
//   count-in  C beats; beat i sounds the first step's cue (its starting note
//             when there is no cue) from i*b for half a beat, in the first
//             step's turn of the temperament
//   step k    starts at S_k = C*b + k*(Q + R*(D + G)), with Q = the cue's
//             beats (0 without a cue), R repetitions and a rest of G beats
//             after each: its tuning and program change, then the cue from
//             S_k for Q beats less a quarter beat (a breath before singing),
//             then repetition r from S_k + Q + r*(D + G)
// Each time is scaled from its own position, never added up from the one
// before, so a run of any length keeps to its grid. Example: C = 0, cue of
// one beat, R = 1, G = 1 beat, D = 1800 ms at 200 %: step 1 at 0 with its
// cue note off at 187.5 ms, its exercise at 250 ms; step 2 at 1400 ms.
//
// Every step plays the exercise as play mode plays it from that note
// (memory/PhraseRun.h): the notes moved by the starting note, the
// temperament turned by (starting note - first pitch class) mod 12. A note
// that a repetition leaves sounding is released as the repetition ends, so
// no note hangs over into the next one.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "memory/CPhrase.h"
#include "memory/CPhraseScheduler.h"
#include "memory/CWarmUpSettings.h"
#include "midi/CTuningSender.h"

struct WarmUpStep {
    int nStartNote = 0;
    bool bPlayed = false;       // false: skipped, the exercise would leave 0..127
    int nNumber = 0;            // 1, 2, ... among the played steps; 0 when skipped
    int nShift = 0;             // the temperament's turn, 0..11
    int64_t nStartMicros = -1;  // the step's grid time from the run's start; -1 when skipped
};

class CWarmUpPlan {
public:
    // Velocity of the cue and count-in notes (the computer keys' velocity).
    static constexpr uint8_t kCueVelocity = 100;

    // A plan without steps.
    CWarmUpPlan();
    // The plan of `phrase` (a memory in relative form) with `settings`.
    CWarmUpPlan(const CWarmUpSettings& settings, const CPhrase& phrase);

    // The starting notes of the settings, in playing order: with C3..C4 and a
    // step of 2, up: 48 50 .. 60; down: 60 58 .. 48; up then down: 48 .. 60
    // 58 .. 48 (the turning note once); down then up: 60 .. 48 .. 60. Up
    // starts from the low note and down from the high one, so a step that
    // does not divide the range stops short of the other end (C3..C4 by 5:
    // up 48 53 58, down 60 55 50). Empty for settings that are not valid.
    static std::vector<int> StartingNotes(const CWarmUpSettings& settings);
    // True when every note of `phrase` played from `startNote` lies in 0..127.
    static bool Fits(const CPhrase& phrase, int startNote);
    // The offsets from the first note of the exercise's opening chord: its
    // note-ons before its first note-off, each once, in order ({0, 4, 7} for
    // memory 1 as created). {0} when there are none.
    static std::vector<int> OpeningChord(const CPhrase& phrase);

    const CWarmUpSettings& Settings() const { return m_settings; }
    const std::vector<WarmUpStep>& Steps() const { return m_steps; }
    int PlayedSteps() const { return m_nPlayed; }
    // The exercise's length at 100 %: the time of its last event.
    int64_t PhraseMicrosAt100() const { return m_nPhraseMicros; }
    // From the run's start to its last event.
    int64_t DurationMicros() const;

    // The messages that turn MIDI Out to the temperament turned by `shift`
    // (the device's tuning method); not given: no tuning is sent (the
    // built-in equal temperament, as play mode does).
    using Retune = std::function<TuningSends(int shift)>;
    // The whole run, without its target. The first played step's tuning and
    // `programChange` are its prelude; every later step sends its own at its
    // grid time. A Cue event (CueWord) opens each step, at its time, before
    // its notes; a target that performs it knows the step and its turn. A
    // count-in is opened at time 0 by a Cue of TurnWord: the first step's
    // turn, before the step itself.
    CPhraseScheduler::RunRequest MakeRun(uint32_t programChange, const Retune& retune) const;

    // A step's Cue word: the index in Steps() in bits 0-15, its turn in bits
    // 16-19.
    static constexpr uint32_t CueWord(int step, int shift) {
        return uint32_t(step & 0xFFFF) | uint32_t(shift & 0xF) << 16;
    }
    // The Cue word that opens a count-in: the first step's turn, no step yet
    // (bit 20 set). TurnWord(2) is 0x120000.
    static constexpr uint32_t kTurnOnly = 1u << 20;
    static constexpr uint32_t TurnWord(int shift) {
        return kTurnOnly | uint32_t(shift & 0xF) << 16;
    }
    static constexpr bool IsTurnOnly(uint32_t word) { return (word & kTurnOnly) != 0; }
    static constexpr int CueStep(uint32_t word) { return int(word & 0xFFFF); }
    static constexpr int CueShift(uint32_t word) { return int((word >> 16) & 0xF); }

private:
    // Grid times at 100 %, in microseconds.
    int64_t BeatAt100() const { return CWarmUpSettings::kBeatMicrosAt100; }
    int64_t CueAt100() const;
    int64_t StepAt100(int played) const;  // start of the played step `played` (0-based)

    CWarmUpSettings m_settings;
    CPhrase m_phrase;
    std::vector<WarmUpStep> m_steps;
    int m_nPlayed = 0;
    int64_t m_nPhraseMicros = 0;
};

// The mode line while a warm-up runs: "ウォームアップ(1) 3/16: D3" for memory
// index 0, step 3 of 16, starting note 50.
QString WarmUpStatusText(int memoryIndex, int number, int total, int startNote);
