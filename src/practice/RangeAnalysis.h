#pragma once
// The singer's range from the readings of a range test (hold the lowest
// comfortable note, glide up, hold the highest), and the warm-up range it
// proposes for an exercise.
//
// A note is held when the voice, averaged over 180 ms (the grader's
// smoothing: a vibrato is no wavering), stays within 50 cents of it for at
// least 0.5 s without a break of more than 50 ms. Before that, frames that
// stand an octave or more away from the median of the 100 ms around them
// are dropped (a tracker's slip). A hold an octave, a twelfth or two octaves
// (within 100 cents) from a longer hold less than 1 s away is the tracker
// hearing the other one wrong, and is dropped too: a singer does not leap an
// octave into a note and hold it there for half a second in a range test.
//
// The lowest and highest held notes are the range. The comfortable middle is
// where the voice moved steadiest: for each note from the lowest to the
// highest, the mean wobble of the averaged voice over the frames sung within
// 50 cents of it (how far it bends from the straight line through the
// averaged voice 100 ms before and after, in cents; 0 on a held note or an
// even glide); the notes within 1 cent or 25 % of the steadiest are the
// comfortable ones and the middle is their median (the lower of two). A note
// with less than 100 ms sung is not judged; none judged: the middle of the
// range, rounded down.
//
// Notes are the current temperament's (pitch/PitchTarget.h: NearestNote).
// Example, equal temperament at 440 Hz: C3 (130.8 Hz) held 2 s, a glide to
// C5, C5 (523.3 Hz) held 2 s, evenly: lowest 48, highest 72, middle 60.
#include <vector>

#include "pitch/PitchReading.h"
#include "pitch/PitchTarget.h"

class CPhrase;

struct RangeHold {
    int note = -1;
    double frequency = 0.0;  // Hz, the median of the hold's frames
    double startMs = 0.0, endMs = 0.0;
};

enum class RangeFailure {
    None,
    NoVoice,  // nothing was sung
    NoHold,   // the voice never held a note for 0.5 s
};

struct VoiceRange {
    RangeFailure failure = RangeFailure::NoVoice;
    RangeHold lowest, highest;
    int middleNote = -1;
    std::vector<RangeHold> holds;  // every hold kept, in time order
    bool Found() const { return failure == RangeFailure::None; }
};

VoiceRange AnalyseRange(const std::vector<PitchReading>& readings,
                        const PitchInputs& inputs = PitchInputs());

// How far an exercise goes from its first note, in semitones: memory 1 as it
// starts (a major triad 0 4 7) rises 7 and falls 0.
struct ExerciseSpan {
    int rises = 0;
    int falls = 0;
};
ExerciseSpan SpanOf(const CPhrase& phrase);

// The starting notes that keep a warm-up of `span` within the range: the
// lowest held note raised by what the exercise falls, the highest lowered by
// what it rises. Example: a range of C3..C5 (48..72) and memory 1 give
// C3..F4 (48..65). Not valid when the range is too narrow for the exercise
// or was not found.
struct WarmUpRange {
    bool valid = false;
    int lowNote = -1;
    int highNote = -1;
};
WarmUpRange ProposeWarmUpRange(const VoiceRange& range, const ExerciseSpan& span);
