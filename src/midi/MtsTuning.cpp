#include "midi/MtsTuning.h"

#include <algorithm>
#include <cmath>

#include "midi/NoteEvent.h"

namespace {

constexpr uint8_t kSysEx = 0xF0;
constexpr uint8_t kEndOfSysEx = 0xF7;
constexpr uint8_t kRealTime = 0x7F;
constexpr uint8_t kNonRealTime = 0x7E;
constexpr uint8_t kAllDevices = 0x7F;
constexpr uint8_t kTuningStandard = 0x08;

constexpr double kOctaveStepsPerCent = 8192.0 / 100.0;
constexpr double kFractionSteps = 16384.0;

// F0 7E/7F <any device> 08 <sub-ID>: the universal header of a tuning message.
bool IsTuningMessage(const uint8_t* b, size_t length, uint8_t subId, size_t minLength) {
    return b && length >= minLength && b[0] == kSysEx &&
           (b[1] == kRealTime || b[1] == kNonRealTime) && b[2] <= 0x7F && b[3] == kTuningStandard &&
           b[4] == subId && b[length - 1] == kEndOfSysEx &&
           std::all_of(b + 1, b + length - 1, [](uint8_t x) { return x <= 0x7F; });
}

}  // namespace

uint16_t MtsOctaveTuning::Value(double cents) {
    if (std::isnan(cents)) return 0x2000;
    const double v = std::round(8192.0 + cents * kOctaveStepsPerCent);
    return uint16_t(std::clamp(v, 0.0, 16383.0));
}

double MtsOctaveTuning::Cents(uint16_t value) { return (int(value) - 8192) / kOctaveStepsPerCent; }

std::vector<uint8_t> MtsOctaveTuning::Encode() const {
    std::vector<uint8_t> m = {kSysEx,
                              kRealTime,
                              kAllDevices,
                              kTuningStandard,
                              kSubId,
                              uint8_t((m_nChannels >> 14) & 0x03),
                              uint8_t((m_nChannels >> 7) & 0x7F),
                              uint8_t(m_nChannels & 0x7F)};
    for (double cents : m_dCents) {
        const uint16_t v = Value(cents);
        m.push_back(uint8_t(v >> 7));
        m.push_back(uint8_t(v & 0x7F));
    }
    m.push_back(kEndOfSysEx);
    return m;
}

std::optional<MtsOctaveTuning> MtsOctaveTuning::Decode(const uint8_t* bytes, size_t length) {
    if (length != kLength || !IsTuningMessage(bytes, length, kSubId, kLength)) return std::nullopt;
    MtsOctaveTuning t;
    t.m_nChannels = uint16_t((bytes[5] & 0x03) << 14 | bytes[6] << 7 | bytes[7]);
    for (size_t pc = 0; pc < 12; ++pc)
        t.m_dCents[pc] = Cents(uint16_t(bytes[8 + 2 * pc] << 7 | bytes[9 + 2 * pc]));
    return t;
}

std::array<uint8_t, 3> MtsNoteTuning::FrequencyData(double hz) {
    if (!(hz > 0.0) || !std::isfinite(hz)) return {0, 0, 0};
    return SemitoneData(69.0 + 12.0 * std::log2(hz / 440.0));
}

std::array<uint8_t, 3> MtsNoteTuning::SemitoneData(double semitones) {
    if (!(semitones > 0.0)) return {0, 0, 0};
    double whole = std::floor(semitones);
    double fraction = std::round((semitones - whole) * kFractionSteps);
    if (fraction >= kFractionSteps) {
        whole += 1.0;
        fraction = 0.0;
    }
    // 7F 7F 7F is "no change"; one step below it is the highest pitch.
    if (whole > 127.0 || (whole == 127.0 && fraction >= kFractionSteps - 1))
        return {0x7F, 0x7F, 0x7E};
    const int f = int(fraction);
    return {uint8_t(whole), uint8_t(f >> 7), uint8_t(f & 0x7F)};
}

double MtsNoteTuning::Semitones(uint8_t xx, uint8_t yy, uint8_t zz) {
    return xx + (yy << 7 | zz) / kFractionSteps;
}

std::vector<uint8_t> MtsNoteTuning::Encode() const {
    const size_t n = std::min(m_changes.size(), size_t(kMaxChanges));
    std::vector<uint8_t> m = {kSysEx,          kRealTime, kAllDevices,
                              kTuningStandard, kSubId,    uint8_t(m_nProgram & 0x7F),
                              uint8_t(n)};
    for (size_t i = 0; i < n; ++i) {
        const Change& c = m_changes[i];
        const std::array<uint8_t, 3> data = SemitoneData(c.m_dSemitones);
        m.push_back(uint8_t(c.m_nKey & 0x7F));
        m.insert(m.end(), data.begin(), data.end());
    }
    m.push_back(kEndOfSysEx);
    return m;
}

std::vector<std::vector<uint8_t>> MtsNoteTuning::EncodeAllKeys(const std::array<double, 128>& hz,
                                                               uint8_t program) {
    std::vector<std::vector<uint8_t>> messages;
    for (int first = 0; first < 128; first += kKeysPerMessage) {
        std::vector<uint8_t> m = {kSysEx,
                                  kRealTime,
                                  kAllDevices,
                                  kTuningStandard,
                                  kSubId,
                                  uint8_t(program & 0x7F),
                                  uint8_t(kKeysPerMessage)};
        for (int key = first; key < first + kKeysPerMessage; ++key) {
            const std::array<uint8_t, 3> data = FrequencyData(hz[size_t(key)]);
            m.push_back(uint8_t(key));
            m.insert(m.end(), data.begin(), data.end());
        }
        m.push_back(kEndOfSysEx);
        messages.push_back(std::move(m));
    }
    return messages;
}

std::optional<MtsNoteTuning> MtsNoteTuning::Decode(const uint8_t* bytes, size_t length) {
    if (!IsTuningMessage(bytes, length, kSubId, 8)) return std::nullopt;
    const size_t n = bytes[6];
    if (length != 8 + 4 * n) return std::nullopt;
    MtsNoteTuning t;
    t.m_nProgram = bytes[5];
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* c = bytes + 7 + 4 * i;
        if (c[1] == 0x7F && c[2] == 0x7F && c[3] == 0x7F) continue;
        t.m_changes.push_back({c[0], Semitones(c[1], c[2], c[3])});
    }
    return t;
}

std::vector<uint32_t> MtsSelectTuningProgram(uint8_t bank, uint8_t program) {
    using NoteEvent::Make;
    constexpr uint8_t cc = NoteEvent::kControlChange;
    return {Make(cc, 0x65, 0x00), Make(cc, 0x64, 0x04), Make(cc, 0x06, bank & 0x7F),
            Make(cc, 0x65, 0x00), Make(cc, 0x64, 0x03), Make(cc, 0x06, program & 0x7F),
            Make(cc, 0x64, 0x7F), Make(cc, 0x65, 0x7F)};
}
