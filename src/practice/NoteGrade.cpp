#include "practice/NoteGrade.h"

StepGrade SummariseStep(const std::vector<NoteGrade>& notes) {
    StepGrade step;
    double sum = 0.0;
    int means = 0;
    for (const NoteGrade& n : notes) {
        if (n.verdict == GradeVerdict::Ungraded) continue;
        ++step.graded;
        if (n.verdict == GradeVerdict::Failed) ++step.failed;
        if (n.HasMean()) {
            sum += n.meanCents;
            ++means;
        }
    }
    if (step.graded > 0)
        step.verdict = step.failed > 0 ? GradeVerdict::Failed : GradeVerdict::Passed;
    if (means > 0) step.meanCents = sum / means;
    return step;
}
