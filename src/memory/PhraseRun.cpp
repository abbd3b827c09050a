/*
 * Turns a phrase into a scheduler RunRequest: a prelude of tuning and program change at time 0,
 * then one event per recorded word, with its time in microseconds and its note moved by the start
 * note. The bytes of every system-exclusive message go into one shared run.sysEx buffer, which
 * events refer to by offset and length. Exact-cent tables are pooled in run.exactCents and
 * referred to by index. AddTuningSends places a set of tuning messages at any offset, in the
 * prelude or among the events.
 */
#include "memory/PhraseRun.h"

#include <algorithm>

#include "midi/GsScaleTuning.h"
#include "midi/NoteEvent.h"
#include "tuning/PitchRule.h"

using Event = CPhraseScheduler::Event;

namespace {

// One short-message event at `offset`, with the other fields left at Event's defaults.
void AddShort(std::vector<Event>& to, int64_t offset, uint32_t word) {
    Event e;
    e.nOffsetMicros = offset;
    e.word = word;
    to.push_back(e);
}

// The index of `cents` in the run's exact cents, added when new.
int32_t ExactCentsIndex(CPhraseScheduler::RunRequest& run, const std::array<double, 12>& cents) {
    // A linear search over the whole array, so a run that sends the same tuning many times keeps
    // one table instead of a copy each time.
    const auto found = std::find(run.exactCents.begin(), run.exactCents.end(), cents);
    if (found != run.exactCents.end()) return int32_t(found - run.exactCents.begin());
    run.exactCents.push_back(cents);
    return int32_t(run.exactCents.size() - 1);
}

}  // namespace

void AddTuningSends(CPhraseScheduler::RunRequest& run, std::vector<Event>& to, int64_t offset,
                    const TuningSends& sends) {
    for (uint32_t w : sends.m_shortBefore) AddShort(to, offset, w);
    for (const std::vector<uint8_t>& m : sends.m_sysEx) {
        Event e;
        e.nOffsetMicros = offset;
        e.kind = Event::Kind::SysEx;
        // The offset is taken before the bytes are appended, so it points at this message's first
        // byte.
        e.nSysExOffset = uint32_t(run.sysEx.size());
        e.nSysExLength = uint32_t(m.size());
        // Exact cents go only to a message that decodes as GS scale tuning, and only when the
        // sends carry them.
        if (sends.m_gsExactCents && GsScaleTuning::Decode(m.data(), m.size()))
            e.nExactCents = ExactCentsIndex(run, *sends.m_gsExactCents);
        run.sysEx.insert(run.sysEx.end(), m.begin(), m.end());
        to.push_back(e);
    }
    for (uint32_t w : sends.m_shortAfter) AddShort(to, offset, w);
}

CPhraseScheduler::RunRequest MakePhraseRun(const CPhrase& phrase, const TuningSends* retune) {
    CPhraseScheduler::RunRequest run;
    const int s = phrase.m_nStartNote;

    if (retune) {
        AddTuningSends(run, run.prelude, 0, *retune);
    } else if (phrase.m_nTemperament > 0 && phrase.m_nSysExLength > 0) {
        const int shift = TuningShift(s, phrase.m_nFirstPitchClass);
        // Slots lie 30 bytes apart in m_tuningSysEx. Start note 62 with first pitch class 0 turns
        // by 2, so the message is read from byte 60.
        const size_t slot = size_t(shift) * 30;
        const size_t length = size_t(phrase.m_nSysExLength);
        // A slot that runs past the end of the set sends no tuning at all.
        if (slot + length <= phrase.m_tuningSysEx.size()) {
            run.sysEx.assign(phrase.m_tuningSysEx.begin() + ptrdiff_t(slot),
                             phrase.m_tuningSysEx.begin() + ptrdiff_t(slot + length));
            Event tuning;
            tuning.kind = Event::Kind::SysEx;
            tuning.nSysExLength = uint32_t(length);
            // The exact cents turned as the slot's bytes are.
            tuning.nExactCents =
                ExactCentsIndex(run, GsScaleTuning::Rotated(phrase.m_dTuningCents, shift));
            run.prelude.push_back(tuning);
        }
    }
    // The program change always follows any tuning in the prelude, and it is sent even when no
    // tuning is.
    AddShort(run.prelude, 0, phrase.m_dwProgramChange);

    // Clamping keeps the loop within m_nCapacity when the count is larger, and a negative count
    // gives no events.
    const int n = std::clamp(phrase.m_nCount, 0, phrase.m_nCapacity);
    run.events.reserve(size_t(n));
    for (size_t i = 0; i < size_t(n); ++i) {
        Event e;
        // A time is a signed 32-bit difference from the start: 2^31 ms and
        // more lie before it (a time written as -5 reads back as 0xFFFFFFFB)
        // and are due at once, not in 49 days.
        e.nOffsetMicros = int64_t(int32_t(phrase.m_times[i])) * 1000;
        e.word = phrase.m_events[i];
        if (NoteEvent::IsNote(e.word)) {
            // The offset byte is read as signed, so 0xFB is -5 before the start note is added.
            const int note = int(int8_t(NoteEvent::Data1(e.word))) + s;
            if (note < 0 || note > 127)
                e.kind = Event::Kind::Wait;
            else
                e.word = NoteEvent::WithData1(e.word, uint8_t(note));
        }
        run.events.push_back(e);
    }
    return run;
}
