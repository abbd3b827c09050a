#include "memory/PhraseRun.h"

#include <algorithm>

#include "midi/GsScaleTuning.h"
#include "midi/NoteEvent.h"
#include "tuning/PitchRule.h"

using Event = CPhraseScheduler::Event;

namespace {

void AddShort(std::vector<Event>& to, uint32_t word) {
    Event e;
    e.word = word;
    to.push_back(e);
}

void AddSysEx(CPhraseScheduler::RunRequest& run, const std::vector<uint8_t>& bytes) {
    Event e;
    e.kind = Event::Kind::SysEx;
    e.nSysExOffset = uint32_t(run.sysEx.size());
    e.nSysExLength = uint32_t(bytes.size());
    run.sysEx.insert(run.sysEx.end(), bytes.begin(), bytes.end());
    run.prelude.push_back(e);
}

}  // namespace

CPhraseScheduler::RunRequest MakePhraseRun(const CPhrase& phrase, const TuningSends* retune) {
    CPhraseScheduler::RunRequest run;
    const int s = phrase.m_nStartNote;

    if (retune) {
        for (uint32_t w : retune->m_shortBefore) AddShort(run.prelude, w);
        for (const std::vector<uint8_t>& m : retune->m_sysEx) AddSysEx(run, m);
        for (uint32_t w : retune->m_shortAfter) AddShort(run.prelude, w);
        // The exact cents of a GS message among them, turned as its bytes.
        run.sysExCents = retune->m_gsExactCents;
    } else if (phrase.m_nTemperament > 0 && phrase.m_nSysExLength > 0) {
        const int shift = TuningShift(s, phrase.m_nFirstPitchClass);
        const size_t slot = size_t(shift) * 30;
        const size_t length = size_t(phrase.m_nSysExLength);
        if (slot + length <= phrase.m_pTuningSysEx.size()) {
            run.sysEx.assign(phrase.m_pTuningSysEx.begin() + ptrdiff_t(slot),
                             phrase.m_pTuningSysEx.begin() + ptrdiff_t(slot + length));
            // The exact cents turned as the slot's bytes are.
            run.sysExCents = GsScaleTuning::Rotated(phrase.m_dTuningCents, shift);
            Event tuning;
            tuning.kind = Event::Kind::SysEx;
            tuning.nSysExLength = uint32_t(length);
            run.prelude.push_back(tuning);
        }
    }
    Event program;
    program.word = phrase.m_dwProgramChange;
    run.prelude.push_back(program);

    const int n = std::clamp(phrase.m_nCount, 0, phrase.m_nCapacity);
    run.events.reserve(size_t(n));
    for (size_t i = 0; i < size_t(n); ++i) {
        Event e;
        // A time is a signed 32-bit difference from the start: 2^31 ms and
        // more lie before it (a time written as -5 reads back as 0xFFFFFFFB)
        // and are due at once, not in 49 days.
        e.nOffsetMicros = int64_t(int32_t(phrase.m_pTimes[i])) * 1000;
        e.word = phrase.m_pEvents[i];
        if (NoteEvent::IsNote(e.word)) {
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
