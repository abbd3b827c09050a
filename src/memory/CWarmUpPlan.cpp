/*
 * Builds a warm-up from settings and a phrase: the list of starting notes becomes steps, each
 * marked played only when every shifted note stays on MIDI, and played steps are numbered and laid
 * on a timeline at 100 % speed that the settings scale. MakeRun turns the plan into one scheduler
 * run: the first step's tuning and program in the prelude, a count-in, then for each played step
 * its setup, a Cue event, optional cue notes, and the phrase repeated with forced releases.
 */
#include "memory/CWarmUpPlan.h"

#include <QCoreApplication>
#include <algorithm>
#include <bitset>

#include "base/NoteName.h"
#include "memory/PhraseRun.h"
#include "midi/NoteEvent.h"
#include "tuning/PitchRule.h"

using Event = CPhraseScheduler::Event;
using namespace NoteEvent;

namespace {

// A negative count reads as 0 and a count above capacity as the capacity.
int EventCount(const CPhrase& phrase) { return std::clamp(phrase.m_nCount, 0, phrase.m_nCapacity); }

Event Short(int64_t offset, uint32_t word) {
    Event e;
    e.nOffsetMicros = offset;
    e.word = word;
    return e;
}

}  // namespace

CWarmUpPlan::CWarmUpPlan() : m_phrase(0) {}

CWarmUpPlan::CWarmUpPlan(const CWarmUpSettings& settings, const CPhrase& phrase)
    : m_settings(settings), m_phrase(phrase) {
    // The plan plays its own copy: the tuning fields are the run's business.
    m_phrase.m_nTemperament = 0;
    const int n = EventCount(m_phrase);
    // Times are read as signed 32-bit milliseconds, so a time written as -5 adds -5000 µs rather
    // than billions; a last time of 1500 ms makes 1,500,000 µs.
    for (int i = 0; i < n; ++i)
        m_nPhraseMicros =
            std::max(m_nPhraseMicros, int64_t(int32_t(m_phrase.m_times[size_t(i)])) * 1000);
    for (int note : StartingNotes(settings)) {
        WarmUpStep step;
        step.nStartNote = note;
        step.bPlayed = Fits(m_phrase, note);
        step.nShift = TuningShift(note, m_phrase.m_nFirstPitchClass);
        // Only played steps get a number (1 up) and a start; a skipped step takes no room on the
        // timeline.
        if (step.bPlayed) {
            step.nStartMicros = m_settings.Scaled(StepAt100(m_nPlayed));
            step.nNumber = ++m_nPlayed;
        }
        m_steps.push_back(step);
    }
}

// Example low 60, high 67, step 3: (67 - 60) / 3 = 2 gives 60, 63, 66 (67 is not reached), and
// UpDown adds 63, 60. rbegin() + 1 keeps the turning note from sounding twice.
std::vector<int> CWarmUpPlan::StartingNotes(const CWarmUpSettings& s) {
    std::vector<int> notes;
    if (!s.IsValid()) return notes;
    // Up starts from the low note, down from the high one; the way back
    // retraces the way out.
    const bool upFirst =
        s.m_direction == WarmUpDirection::Up || s.m_direction == WarmUpDirection::UpDown;
    for (int i = 0; i <= (s.m_nHighNote - s.m_nLowNote) / s.m_nStep; ++i)
        notes.push_back(upFirst ? s.m_nLowNote + i * s.m_nStep : s.m_nHighNote - i * s.m_nStep);
    if (s.m_direction == WarmUpDirection::UpDown || s.m_direction == WarmUpDirection::DownUp) {
        // The way back from a copy: inserting a vector's own elements into
        // it would read them from storage the insertion may have moved.
        const std::vector<int> out = notes;
        notes.insert(notes.end(), out.rbegin() + 1, out.rend());
    }
    return notes;
}

// Bits 8-15 read as a signed offset: 0xF4 is -12, so start note 5 gives -7 and the step does not
// fit. The start note must lie on MIDI even for a phrase without notes.
bool CWarmUpPlan::Fits(const CPhrase& phrase, int startNote) {
    const int n = EventCount(phrase);
    for (int i = 0; i < n; ++i) {
        const uint32_t w = phrase.m_events[size_t(i)];
        if (!IsNote(w)) continue;
        const int note = int(int8_t(Data1(w))) + startNote;
        if (note < 0 || note > 127) return false;
    }
    return startNote >= 0 && startNote <= 127;
}

// Distinct offsets of the note-ons before the first note-off, in the order they appear; with none
// the cue sounds the start note alone.
std::vector<int> CWarmUpPlan::OpeningChord(const CPhrase& phrase) {
    std::vector<int> chord;
    const int n = EventCount(phrase);
    for (int i = 0; i < n; ++i) {
        const uint32_t w = phrase.m_events[size_t(i)];
        if (IsNoteOff(w)) break;
        if (!IsNoteOn(w)) continue;
        const int offset = int8_t(Data1(w));
        if (std::find(chord.begin(), chord.end(), offset) == chord.end()) chord.push_back(offset);
    }
    if (chord.empty()) chord.push_back(0);
    return chord;
}

int64_t CWarmUpPlan::CueAt100() const {
    return m_settings.m_cue == WarmUpCue::None ? 0 : m_settings.m_nCueBeats * BeatAt100();
}

// Example beat 500,000 µs, count-in 2, cue 1 beat, 2 repetitions, phrase 2,000,000 µs, gap 1 beat:
// each step takes 500,000 + 2 × 2,500,000 = 5,500,000, so played step 1 starts at 1,000,000 +
// 5,500,000 = 6,500,000.
int64_t CWarmUpPlan::StepAt100(int played) const {
    const int64_t gap = m_settings.m_nGapBeats * BeatAt100();
    const int64_t step = CueAt100() + m_settings.m_nRepetitions * (m_nPhraseMicros + gap);
    return m_settings.m_nCountInBeats * BeatAt100() + played * step;
}

int64_t CWarmUpPlan::DurationMicros() const {
    // No step fits: only the count-in is counted.
    if (m_nPlayed == 0) return m_settings.Scaled(m_settings.m_nCountInBeats * BeatAt100());
    const int64_t gap = m_settings.m_nGapBeats * BeatAt100();
    // No gap follows the last repetition; with the example above and one played step, 1,000,000 +
    // 500,000 + 4,000,000 + 500,000 = 6,000,000.
    const int64_t last = StepAt100(m_nPlayed - 1) + CueAt100() +
                         m_settings.m_nRepetitions * m_nPhraseMicros +
                         (m_settings.m_nRepetitions - 1) * gap;
    return m_settings.Scaled(last);
}

CPhraseScheduler::RunRequest CWarmUpPlan::MakeRun(uint32_t programChange,
                                                  const Retune& retune) const {
    CPhraseScheduler::RunRequest run;
    const CWarmUpSettings& s = m_settings;
    // Times are summed at 100 % and scaled once per event time.
    auto at = [&s](int64_t micros100) { return s.Scaled(micros100); };
    const int64_t beat = BeatAt100();
    const int64_t gap = s.m_nGapBeats * beat;
    const std::vector<int> chord =
        s.m_cue == WarmUpCue::Chord ? OpeningChord(m_phrase) : std::vector<int>{0};

    // The tuning and program of a step, at `offset` (into the prelude for the
    // first one). A GS message carries the exact cents of its step's turn,
    // as a playback's does.
    auto addSetup = [&](std::vector<Event>& to, int64_t offset, int shift) {
        // Without a retune a step's setup is its program change alone.
        if (retune) AddTuningSends(run, to, offset, retune(shift));
        to.push_back(Short(offset, programChange));
    };
    // The cue's notes from `start` for `length`, all at 100 %.
    auto addCue = [&](int startNote, int64_t start, int64_t length) {
        for (int offset : chord)
            run.events.push_back(
                Short(at(start), Make(kNoteOn, uint8_t(startNote + offset), kCueVelocity)));
        for (int offset : chord)
            run.events.push_back(
                Short(at(start + length), Make(kNoteOff, uint8_t(startNote + offset), 0)));
    };

    const WarmUpStep* first = nullptr;
    for (const WarmUpStep& step : m_steps)
        if (step.bPlayed && !first) first = &step;
    // No step fits: an empty run, without even a prelude.
    if (!first) return run;

    addSetup(run.prelude, 0, first->nShift);
    if (s.m_nCountInBeats > 0) {
        // The count-in sounds in the first step's turn, as MIDI Out is tuned
        // by the prelude: the built-in synthesizer and the pitch meter turn
        // with it from time 0, not only at the step's own cue.
        Event turn;
        turn.kind = Event::Kind::Cue;
        turn.word = TurnWord(first->nShift);
        run.events.push_back(turn);
    }
    // Each count-in beat sounds the first step's start note for half a beat.
    for (int b = 0; b < s.m_nCountInBeats; ++b) addCue(first->nStartNote, b * beat, beat / 2);

    for (size_t index = 0; index < m_steps.size(); ++index) {
        const WarmUpStep& step = m_steps[index];
        if (!step.bPlayed) continue;
        const int64_t start = StepAt100(step.nNumber - 1);
        // The first step's setup already went out in the prelude.
        if (&step != first) addSetup(run.events, at(start), step.nShift);
        Event cue;
        cue.nOffsetMicros = at(start);
        cue.kind = Event::Kind::Cue;
        // Carries the index into m_steps, skipped steps included, not the played number.
        cue.word = CueWord(int(index), step.nShift);
        run.events.push_back(cue);
        // The cue notes end a quarter beat before the phrase starts.
        if (s.m_cue != WarmUpCue::None) addCue(step.nStartNote, start, CueAt100() - beat / 4);

        CPhrase phrase = m_phrase;
        phrase.m_nStartNote = int8_t(step.nStartNote);
        // Only the events of this run are copied; its prelude is not used.
        const CPhraseScheduler::RunRequest once = MakePhraseRun(phrase);
        for (int r = 0; r < s.m_nRepetitions; ++r) {
            const int64_t from = start + CueAt100() + r * (m_nPhraseMicros + gap);
            std::bitset<128> held;
            for (Event e : once.events) {
                // Negative offsets are clamped to 0, so an event never falls before its
                // repetition's start.
                e.nOffsetMicros = at(from + std::max<int64_t>(e.nOffsetMicros, 0));
                // Tracks the notes each repetition leaves on, so they are released at its end and
                // none carries into the gap.
                if (e.kind == Event::Kind::Short && IsNote(e.word))
                    held[Data1(e.word)] = IsNoteOn(e.word);
                run.events.push_back(e);
            }
            for (int note = 0; note < 128; ++note)
                if (held[size_t(note)])
                    run.events.push_back(
                        Short(at(from + m_nPhraseMicros), Make(kNoteOff, uint8_t(note), 0)));
        }
    }
    return run;
}

// The translatable text takes the memory number counted from 1, the step number, the total and the
// start note's name as %1 to %4.
QString WarmUpStatusText(int memoryIndex, int number, int total, int startNote) {
    return QCoreApplication::translate("WarmUp", "ウォームアップ(%1) %2/%3: %4")
        .arg(memoryIndex + 1)
        .arg(number)
        .arg(total)
        .arg(NoteName(startNote));
}
