#include "sound/CPeriodRenderer.h"

#include <algorithm>
#include <cstring>

#include "tuning/PitchRule.h"

CPeriodRenderer::CPeriodRenderer() {
    FillHarmonics(m_dHarmonic);
    FillFade(m_dFade);
}

void CPeriodRenderer::Apply(const NoteSnapshot& taken) {
    m_dCents = taken.cents;
    m_dBaseFrequency = taken.baseFrequency;
    m_nShift = taken.shift;
    m_bSynthOn = taken.synthOn;
    if (!m_bSynthOn) {
        // Exact silence from now on; what changes meanwhile waits in the
        // view's maps and is taken when the source is back.
        m_voices.fill(Voice{});
        return;
    }
    for (int note = 0; note < CNoteMap::kNotes; ++note) {
        Voice& v = m_voices[size_t(note)];
        const bool sounding = taken.mapVelocity.count(note) != 0;
        const bool changed = taken.mapNoteOn.count(note) != 0;
        if (sounding) {
            if (changed)
                v = {true, 0, +1};
            else if (!v.active || v.direction < 0)
                v = {true, kFadeFrames, 0};
        } else if (v.active && v.direction >= 0) {
            v.direction = -1;  // from the step the attack has reached, or from full level
        } else if (!v.active && changed) {
            v = {true, kFadeFrames, -1};
        }
    }
}

void CPeriodRenderer::Render(uint32_t s0, uint8_t* out, uint32_t bytes, const WaveFormat& format) {
    const uint32_t align = format.m_nBlockAlign ? format.m_nBlockAlign : 1;
    const uint32_t n = bytes / align;
    const double rate = static_cast<double>(format.m_nSamplesPerSec);
    for (uint32_t done = 0; done < n;) {
        const uint32_t count = std::min(kMaxFrames, n - done);
        std::fill(m_mix, m_mix + count, 0.0);
        if (m_bSynthOn) {
            for (int note = 0; note < CNoteMap::kNotes; ++note) {
                Voice& v = m_voices[size_t(note)];
                if (!v.active) continue;
                const double f = NoteFrequency(note, m_dBaseFrequency, m_dCents.data(), m_nShift);
                v.step = MixVoice(s0 + done, m_mix, count, rate, f, m_dHarmonic, kPartials, m_dFade,
                                  v.step, v.direction);
                if (v.direction > 0 && v.step == kFadeFrames) v.direction = 0;
                if (v.direction < 0 && v.step == 0) v = Voice{};
            }
        }
        ClipAndConvert(m_mix, count, format, out + size_t(done) * align);
        done += count;
    }
    std::memset(out + size_t(n) * align, 0, bytes - n * align);
}

int CPeriodRenderer::Voices() const {
    return int(
        std::count_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.active; }));
}
