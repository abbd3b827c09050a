#pragma once
// How a memory is played as a warm-up: the exercise replayed from one
// starting note after another across a range, each step in the temperament
// turned along, as play mode would play it from that note.
//
// Times are in beats: a beat is 500 ms at a tempo of 100 %, and the tempo
// scales the recorded timing too, so at 200 % the exercise plays twice as
// fast and a beat lasts 250 ms; at 50 % it lasts 1000 ms.
//
// The defaults work at once: C3 to C4, up then down by a semitone, one
// repetition, a beat of rest after it, 100 %, a one-beat cue of the starting
// note before each step and no count-in.
//
// Each memory keeps its settings in the memory document as one comment line
// (every reader of the format skips lines that begin with %), written after
// the memory's own comment line and only when they differ from the defaults:
//   % warmup low=C3 high=G4 step=2 direction=up repeat=2 gap=1 tempo=120 cue=chord cuebeats=2
//   countin=4
// Keys may come in any order; a key that is missing, unknown or holds a value
// out of its range keeps its default (a low note above the high note resets
// both), so a broken line never stops a document from loading.
#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

enum class WarmUpDirection : uint8_t {
    Up,      // low to high
    Down,    // high to low
    UpDown,  // low to high and back down to low
    DownUp,  // high to low and back up to high
};

enum class WarmUpCue : uint8_t {
    None,
    StartNote,  // the step's starting note alone
    Chord,      // the exercise's note-ons before its first note-off, transposed
};

class CWarmUpSettings {
public:
    static constexpr int kMinStep = 1, kMaxStep = 12;               // semitones
    static constexpr int kMinRepetitions = 1, kMaxRepetitions = 4;  // per step
    static constexpr int kMaxGapBeats = 8;                          // 0..8
    static constexpr int kMinTempo = 50, kMaxTempo = 200;           // percent
    static constexpr int kMinCueBeats = 1, kMaxCueBeats = 4;
    static constexpr int kMaxCountInBeats = 8;  // 0..8
    static constexpr int64_t kBeatMicrosAt100 = 500'000;
    // How the settings' line in the memory document begins.
    static constexpr char kCommentPrefix[] = "% warmup";

    // The lowest and highest starting note (MIDI numbers, low <= high).
    int m_nLowNote = 48;   // C3
    int m_nHighNote = 60;  // C4
    int m_nStep = 1;       // semitones between two starting notes
    WarmUpDirection m_direction = WarmUpDirection::UpDown;
    int m_nRepetitions = 1;  // of the exercise on each starting note
    int m_nGapBeats = 1;     // rest after each repetition
    int m_nTempoPercent = 100;
    WarmUpCue m_cue = WarmUpCue::StartNote;
    int m_nCueBeats = 1;      // how long the cue lasts (when there is one)
    int m_nCountInBeats = 0;  // before the first step

    bool operator==(const CWarmUpSettings&) const = default;

    // Every value within its limits and low <= high.
    bool IsValid() const;

    // A duration written at 100 % played at this tempo, rounded to the
    // nearest microsecond: 1800 ms at 120 % is 1'500'000 us, a beat at 150 %
    // 333'333 us. Each time of a run is scaled from its own position at 100 %,
    // so no rounding adds up.
    int64_t Scaled(int64_t microsAt100) const;

    // The settings' line in the memory document (without a line end).
    QByteArray ToCommentLine() const;
    // True for a line that holds warm-up settings ("% warmup", then a blank
    // or the end).
    static bool IsCommentLine(QByteArrayView line);
    // The settings a line holds; defaults for whatever it does not hold
    // well (see the top of this file).
    static CWarmUpSettings FromCommentLine(QByteArrayView line);
};
