/*
 * Holds the thirteen just ratios from unison to octave, with names translated through Qt.
 * ReadInterval measures a voice against a root note's frequency from the tuning inputs, picks the
 * nearest just ratio and the octave count, and returns the voice's deviation both from that just
 * interval and from the equally tempered note the same number of semitones up.
 */
#include "practice/Intervals.h"

#include <QCoreApplication>
#include <cmath>

#include "tuning/PitchRule.h"

namespace {

const std::array<JustInterval, 13> kIntervals = {{
    {0, 1, 1, QT_TRANSLATE_NOOP("Intervals", "完全1度")},
    {1, 16, 15, QT_TRANSLATE_NOOP("Intervals", "短2度")},
    {2, 9, 8, QT_TRANSLATE_NOOP("Intervals", "長2度")},
    {3, 6, 5, QT_TRANSLATE_NOOP("Intervals", "短3度")},
    {4, 5, 4, QT_TRANSLATE_NOOP("Intervals", "長3度")},
    {5, 4, 3, QT_TRANSLATE_NOOP("Intervals", "完全4度")},
    {6, 45, 32, QT_TRANSLATE_NOOP("Intervals", "増4度")},
    {7, 3, 2, QT_TRANSLATE_NOOP("Intervals", "完全5度")},
    {8, 8, 5, QT_TRANSLATE_NOOP("Intervals", "短6度")},
    {9, 5, 3, QT_TRANSLATE_NOOP("Intervals", "長6度")},
    {10, 9, 5, QT_TRANSLATE_NOOP("Intervals", "短7度")},
    {11, 15, 8, QT_TRANSLATE_NOOP("Intervals", "長7度")},
    {12, 2, 1, QT_TRANSLATE_NOOP("Intervals", "完全8度")},
}};

}  // namespace

// For example, 3/2 gives 701.96 cents.
double JustInterval::Cents() const { return 1200.0 * std::log2(double(numerator) / denominator); }

QString JustInterval::DisplayName() const { return QCoreApplication::translate("Intervals", name); }

const std::array<JustInterval, 13>& JustIntervals() { return kIntervals; }

IntervalReading ReadInterval(double voiceHz, int rootNote, const PitchInputs& inputs) {
    IntervalReading r;
    const double rootHz =
        NoteFrequency(rootNote, inputs.baseFrequency, inputs.cents.data(), inputs.shift);
    // The negated comparisons also reject NaN, so a bad voice or root returns a reading with
    // `valid` false.
    if (!(voiceHz > 0.0) || !std::isfinite(voiceHz) || !(rootHz > 0.0)) return r;
    r.valid = true;
    r.cents = 1200.0 * std::log2(voiceHz / rootHz);

    // The nearest ratio within the octave above the root's octave below the
    // voice; 2/1 there is 1/1 of the next octave.
    int octave = int(std::floor(r.cents / 1200.0));
    const double within = r.cents - 1200.0 * octave;
    int nearest = 0;
    for (int i = 1; i < int(kIntervals.size()); ++i)
        if (std::abs(within - kIntervals[size_t(i)].Cents()) <
            std::abs(within - kIntervals[size_t(nearest)].Cents()))
            nearest = i;
    // A voice at 1190 cents within its octave is nearest 2/1 and is read as the unison of the
    // octave above.
    if (nearest == 12) {
        nearest = 0;
        ++octave;
    }
    // Above the root, whole octaves read as 完全8度: an octave over the root
    // is no unison.
    if (nearest == 0 && octave > 0) {
        nearest = 12;
        --octave;
    }
    r.interval = nearest;
    r.octaves = octave;
    // The remainder after the octaves and the just ratio: 710 cents is a fifth, +8.04 cents.
    r.justCents = r.cents - (1200.0 * octave + kIntervals[size_t(nearest)].Cents());
    // The tempered reference comes from the same tuning inputs as the root, so the two deviations
    // differ only by the interval's just ratio.
    const double temperedHz = NoteFrequency(rootNote + r.Semitones(), inputs.baseFrequency,
                                            inputs.cents.data(), inputs.shift);
    r.temperedCents = 1200.0 * std::log2(voiceHz / temperedHz);
    return r;
}
