#pragma once
// Grades every note of an exercise against its exact target while the meter
// listens: readings go in as they come, targets whenever they are known, and
// each note's grade comes out once it has been heard whole (its end + the
// delay + 150 ms of readings, so the tracker's own lag and the smoothing's
// half window are in).
//
// The rules, for a target from S to E ms and a delay of D ms:
//  - the note's frames are the readings from S + D to E + D;
//  - each voiced frame is folded into the octave nearest the target, as the
//    meter folds (pitch/PitchTarget.h): 219 Hz against 440 Hz is octave -1,
//    -7.9 cents; the note's octave is the one most of its frames sang in;
//  - the frames that count are the voiced ones after S + D + 80 ms and within
//    100 cents: a glide into the note and a note sung wrong are not measured
//    as pitch; mean and spread are taken over these frames as they are;
//  - a singer's vibrato is no error: within green and the settle time are
//    judged on the frames averaged over 180 ms around each (about one period
//    of a 5.5 Hz vibrato, which leaves ±40 cents of it at ±0.4), the window
//    moved inward at the note's edges so it still spans 180 ms there;
//  - within green: the frames that count whose average lies within green,
//    as a share of all frames after the first 80 ms (voiced or not);
//  - settle: from S + D to the first frame from which the averaged voice
//    stays within amber, without a break, for 100 ms;
//  - passed when within green >= the pass share; ungraded (never failed)
//    when the note was voiced for less than a quarter of its time, is under
//    120 ms long, or no reading fell in it.
// Example: A3 = 220 Hz from 1000 to 1600 ms, delay 120 ms: frames from 1120
// to 1720 ms, those after 1200 ms count, decided at 1870 ms. A steady
// 220.5 Hz is +3.93 cents: within green 1.0, passed; 221 Hz is +7.85 cents:
// within green 0, failed; nothing sung: ungraded.
//
// One thread (the one that fetches the meter's readings). The meter's
// confidence is not used: its voicing already decided which frames are sung.
#include <deque>
#include <vector>

#include "pitch/PitchFrame.h"
#include "pitch/PitchReading.h"
#include "practice/NoteGrade.h"

class CNoteGrader {
public:
    static constexpr double kLeadInMs = 80.0;
    static constexpr double kFarCents = 100.0;
    static constexpr double kSmoothingMs = 180.0;
    static constexpr double kSettleMs = 100.0;
    static constexpr double kDecisionMarginMs = 150.0;
    static constexpr double kMinCoverage = 0.25;
    static constexpr double kMinNoteMs = 120.0;
    // Readings kept when no target needs them, for a target that is added
    // after it sounded (a note played on the keyboard, graded at its
    // release): 10 s.
    static constexpr double kHistoryMs = 10'000.0;

    explicit CNoteGrader(const GradeSettings& settings = GradeSettings());

    const GradeSettings& Settings() const { return m_settings; }

    // A note to grade. Any order; one whose time was heard already is
    // decided at the next reading.
    void AddTarget(const TargetNote& target);
    // Forgets the targets not yet graded that start at or after `ms` (the rest
    // of a run planned again after a repeat).
    void DropTargetsFrom(double ms);

    // Readings, oldest first. Each one says that the sound up to its time has
    // been heard; the notes whose decision time it passes are graded.
    void Add(const PitchReading& reading);
    void Add(const PitchFrame& frame);  // time in seconds, as the tracker gives
    // All sound up to `ms` has been heard (for the end of a run: no reading
    // is still to come before `ms`).
    void HeardUntil(double ms);
    // Grades every remaining note on what has been heard (the run stopped, or
    // the input was lost): those not heard to their end say so (complete).
    void FinishAll();

    // The grades decided since the last call, in the order decided.
    std::vector<NoteGrade> TakeGrades();
    size_t PendingTargets() const { return m_targets.size(); }

    // When a note's grade is decided: its end + the delay + 150 ms.
    static double DecisionMs(const TargetNote& target, const GradeSettings& settings) {
        return target.endMs + settings.delayMs + kDecisionMarginMs;
    }

private:
    friend std::vector<NoteGrade> GradeNotes(const std::vector<PitchReading>&,
                                             const std::vector<TargetNote>&, const GradeSettings&);
    struct Heard {
        double timeMs;
        double frequency;  // Hz, 0: unvoiced
    };
    void Decide();
    void Prune();
    NoteGrade Grade(const TargetNote& target) const;

    GradeSettings m_settings;
    std::vector<TargetNote> m_targets;  // not yet graded
    std::deque<Heard> m_heard;
    double m_dHeardMs = -1e300;
    std::vector<NoteGrade> m_grades;  // decided, not yet taken
};

// The grades of all `targets`, in their order, from a whole run's readings
// (oldest first) at once.
std::vector<NoteGrade> GradeNotes(const std::vector<PitchReading>& readings,
                                  const std::vector<TargetNote>& targets,
                                  const GradeSettings& settings = GradeSettings());
