#pragma once
// How one sung note of an exercise went: the note the program played (the
// target), the settings it was judged by, and the grade.
//
// Times are milliseconds on the meter's clock (PitchReading::timeMs: sound
// since the meter started listening). A target's start and end are when the
// program's sound of the note reaches that clock with no delay; the room's
// measured delay is added to them when frames are matched (a frame at
// 1250 ms with a delay of 120 ms is held against the target sounding at
// 1130 ms).
#include <cmath>
#include <limits>
#include <vector>

struct TargetNote {
    int note = -1;           // MIDI number of the note played
    double frequency = 0.0;  // Hz, exactly as the pitch rule tunes it
    double startMs = 0.0;
    double endMs = 0.0;
    // Where the note sits in the run, for the results and the log; the
    // grader only carries them. Counted from 1 (step: WarmUpStep::nNumber).
    int step = 0;
    int startNote = -1;  // the step's starting note (MIDI)
    int repetition = 0;
    int noteIndex = 0;  // the note's place in the exercise
};

struct GradeSettings {
    static constexpr double kDefaultPassShare = 0.6;
    // The zones are the pitch meter's (PitchMeterSettings).
    double greenCents = 5.0;
    double amberCents = 15.0;
    // A note passes when its share of time within green reaches this (0..1).
    double passShare = kDefaultPassShare;
    // From the program's output to the microphone's input, ms (measured, or
    // the ports' latencies).
    double delayMs = 0.0;
};

enum class GradeVerdict { Passed, Failed, Ungraded };

// Why a note was not graded. A note the singer left out says nothing about
// their pitch, so it is never a failure.
enum class UngradedReason {
    None,      // graded
    Silent,    // voiced for less than a quarter of the note's time
    TooShort,  // under 120 ms: too little left once the first 80 ms are set aside
    NotHeard,  // no reading fell within the note's time (the input stopped)
};

struct NoteGrade {
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

    TargetNote target;
    GradeVerdict verdict = GradeVerdict::Ungraded;
    UngradedReason why = UngradedReason::NotHeard;
    // Cents against the target in the octave sung, over the frames that
    // count (voiced, after the note's first 80 ms, within 100 cents): their
    // mean and standard deviation. kNone when no frame counts.
    double meanCents = kNone;
    double spreadCents = kNone;
    // Share (0..1) of the note's time after its first 80 ms in which the
    // voice, averaged over about one vibrato period, lay within green.
    double withinGreen = 0.0;
    // From the note's start to the first 100 ms in which the averaged voice
    // stays within amber; kNone when it never does.
    double settleMs = kNone;
    // Share (0..1) of the note's time that was voiced.
    double coverage = 0.0;
    // Octaves from the target to where most of the voice sang (-1: an
    // octave low); the cents are folded into that octave as the meter folds.
    int octave = 0;
    // Readings reached the note's end (false: the input stopped within it,
    // or the run ended first).
    bool complete = false;

    bool HasMean() const { return !std::isnan(meanCents); }
    bool Settled() const { return !std::isnan(settleMs); }
};

// One repetition of a warm-up step: failed when one of its graded notes
// failed, ungraded when none was graded, else passed. Its mean is the mean of
// its graded notes' means (signed: +3 and -5 give -1). Example: notes passed
// +2.0, failed +9.0, ungraded -> failed, mean +5.5.
struct StepGrade {
    GradeVerdict verdict = GradeVerdict::Ungraded;
    double meanCents = NoteGrade::kNone;
    int graded = 0;
    int failed = 0;
};
StepGrade SummariseStep(const std::vector<NoteGrade>& notes);
