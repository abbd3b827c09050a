#include "midi/CTuningSender.h"

#include "midi/CMidiPort.h"
#include "midi/GsScaleTuning.h"
#include "midi/MtsTuning.h"
#include "midi/NoteEvent.h"
#include "tuning/BaseFrequency.h"
#include "tuning/CBaseTuning.h"
#include "tuning/PitchRule.h"

namespace {

// The deviation of each pitch class with the temperament turned by `shift`:
// pitch class m takes what was written for (m - shift) mod 12.
std::array<double, 12> Turned(const std::array<double, 12>& cents, int shift) {
    std::array<double, 12> turned{};
    for (int m = 0; m < 12; ++m) turned[size_t(m)] = cents[size_t(((m - shift) % 12 + 12) % 12)];
    return turned;
}

std::vector<std::vector<uint8_t>> SingleNoteMessages(const std::array<double, 12>& cents, int shift,
                                                     double baseFrequency) {
    std::array<double, 128> hz{};
    for (int key = 0; key < 128; ++key)
        hz[size_t(key)] = NoteFrequency(key, baseFrequency, cents.data(), shift);
    return MtsNoteTuning::EncodeAllKeys(hz, CTuningSender::kTuningProgram);
}

}  // namespace

TuningSends CTuningSender::TemperamentSends(TuningMethod method, const uint8_t* gsMessage,
                                            int gsLength, const std::array<double, 12>& cents,
                                            int shift, double baseFrequency) {
    TuningSends s;
    switch (method) {
        case TuningMethod::GsScaleTuning:
            if (gsMessage && gsLength > 0) {
                s.m_sysEx.emplace_back(gsMessage, gsMessage + gsLength);
                s.m_gsExactCents = Turned(cents, shift);
            }
            break;
        case TuningMethod::MtsOctaveTuning: {
            MtsOctaveTuning octave;
            octave.m_dCents = Turned(cents, shift);
            s.m_sysEx.push_back(octave.Encode());
            break;
        }
        case TuningMethod::MtsSingleNoteTuning:
            s.m_shortBefore = MtsSelectTuningProgram(0, kTuningProgram);
            s.m_sysEx = SingleNoteMessages(cents, shift, baseFrequency);
            break;
    }
    return s;
}

TuningSends CTuningSender::BaseFrequencySends(TuningMethod method, CBaseTuning& baseTuning,
                                              double baseFrequency,
                                              const std::array<double, 12>& cents, int shift) {
    TuningSends s;
    if (method == TuningMethod::MtsSingleNoteTuning) {
        s.m_shortBefore = MtsSelectTuningProgram(0, kTuningProgram);
        s.m_sysEx = SingleNoteMessages(cents, shift, baseFrequency);
    } else {
        s.m_shortAfter = baseTuning.Messages(baseFrequency);
    }
    return s;
}

std::vector<std::vector<uint8_t>> CTuningSender::FileSetup(TuningMethod method,
                                                           const uint8_t* gsMessage, int gsLength,
                                                           const std::array<double, 12>& cents,
                                                           double baseFrequency,
                                                           uint32_t programChange) {
    const TuningSends temperament =
        TemperamentSends(method, gsMessage, gsLength, cents, 0, baseFrequency);
    std::vector<uint32_t> words = temperament.m_shortBefore;
    std::vector<std::vector<uint8_t>> setup;
    auto addWords = [&setup](const std::vector<uint32_t>& ws) {
        for (uint32_t w : ws)
            setup.push_back({NoteEvent::Status(w), NoteEvent::Data1(w), NoteEvent::Data2(w)});
    };
    addWords(words);
    setup.insert(setup.end(), temperament.m_sysEx.begin(), temperament.m_sysEx.end());
    if (method != TuningMethod::MtsSingleNoteTuning)
        addWords(BaseTuningMessages(baseFrequency, nullptr));
    setup.push_back(
        {NoteEvent::Status(programChange), uint8_t(NoteEvent::Data1(programChange) & 0x7F)});
    return setup;
}

MidiBatch TuningSends::Batch() const {
    MidiBatch batch;
    for (uint32_t w : m_shortBefore) batch.push_back(MidiMessage::Short(w));
    for (const std::vector<uint8_t>& m : m_sysEx) {
        MidiMessage message{m, std::nullopt};
        if (m_gsExactCents && GsScaleTuning::Decode(m.data(), m.size()))
            message.exactCents = m_gsExactCents;
        batch.push_back(std::move(message));
    }
    for (uint32_t w : m_shortAfter) batch.push_back(MidiMessage::Short(w));
    return batch;
}

MidiOutError CTuningSender::Send(CMidiPort& port, const TuningSends& sends) {
    return port.SendBatch(sends.Batch());
}

TuningSends CTuningSender::WithChannelTuningCleared(TuningSends sends) const {
    if (Method() != TuningMethod::MtsSingleNoteTuning || !m_bChannelTuned.exchange(false))
        return sends;
    bool coarseSent = true;  // also the coarse tuning, whatever it was
    std::vector<uint32_t> words = BaseTuningMessages(kDefaultBaseFrequency, &coarseSent);
    words.insert(words.end(), sends.m_shortBefore.begin(), sends.m_shortBefore.end());
    sends.m_shortBefore = std::move(words);
    return sends;
}

TuningSends CTuningSender::TemperamentSendsFor(const uint8_t* gsMessage, int gsLength,
                                               const std::array<double, 12>& cents, int shift,
                                               double baseFrequency) const {
    return WithChannelTuningCleared(
        TemperamentSends(Method(), gsMessage, gsLength, cents, shift, baseFrequency));
}

MidiOutError CTuningSender::SendTemperament(CMidiPort& port, const uint8_t* gsMessage, int gsLength,
                                            const std::array<double, 12>& cents, int shift,
                                            double baseFrequency) const {
    return Send(port, TemperamentSendsFor(gsMessage, gsLength, cents, shift, baseFrequency));
}

MidiOutError CTuningSender::SendBaseFrequency(CMidiPort& port, CBaseTuning& baseTuning,
                                              double baseFrequency,
                                              const std::array<double, 12>& cents,
                                              int shift) const {
    const TuningMethod method = Method();
    if (method != TuningMethod::MtsSingleNoteTuning)
        m_bChannelTuned = baseFrequency != kDefaultBaseFrequency;
    return Send(port, WithChannelTuningCleared(
                          BaseFrequencySends(method, baseTuning, baseFrequency, cents, shift)));
}
