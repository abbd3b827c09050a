#pragma once
// How the current MIDI Out device is retuned: the tuning method chosen for it
// in the MIDI device dialog, and the messages each method sends wherever the
// program retunes the device (a confirmed temperament, leaving play, a
// phrase playback's turned temperament, the temperament dialog's sample, a
// confirmed base frequency).
//
//   GS scale tuning (the default)   the 22-byte scale-tuning message, whole
//                                   cents; the base frequency as the
//                                   registered parameters for coarse and fine
//                                   tuning
//   MTS octave tuning, 2-byte form  one octave tuning message for channel 1
//                                   with the exact cents in 0.012-cent steps
//                                   (-100..+99.988); the base frequency as
//                                   with GS
//   MTS single-note tuning          channel 1 set to tuning program 0 of bank
//                                   0, then all 128 keys of it as absolute
//                                   frequencies, in two messages of 64 keys,
//                                   the base frequency included: no
//                                   registered parameters for it (but see
//                                   WithChannelTuningCleared)
//
// The temperament turned by `shift` semitones is the one the GS slot `shift`
// holds: the deviation written for pitch class p applies to (p + shift) mod
// 12. Key k of the single-note tuning is NoteFrequency(k, base, cents, shift),
// the pitch the built-in synthesizer gives it.
//
// Threads: the method is set on the UI thread and read by whoever sends
// (the UI thread, the phrase scheduler), so it is atomic. A retuning goes
// through the port as one batch: no note of another sender comes between
// its messages.
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "midi/MidiMessage.h"

class CBaseTuning;
class CMidiPort;

enum class TuningMethod : int {
    GsScaleTuning = 0,
    MtsOctaveTuning = 1,
    MtsSingleNoteTuning = 2,
};
constexpr int kTuningMethodCount = 3;

// What one retuning sends, in this order.
struct TuningSends {
    std::vector<uint32_t> m_shortBefore;        // short messages (note-event words)
    std::vector<std::vector<uint8_t>> m_sysEx;  // system-exclusive messages, whole
    std::vector<uint32_t> m_shortAfter;         // short messages after them
    // With the GS method: the exact cents C..B (turned as the slot) that the
    // GS message's whole-cent bytes stand for. They travel beside the bytes
    // (MidiMessage::exactCents) for a device that tunes finer than a cent;
    // what a device receives is the same.
    std::optional<std::array<double, 12>> m_gsExactCents = std::nullopt;

    // The messages (what a device receives) are equal.
    bool operator==(const TuningSends& o) const {
        return m_shortBefore == o.m_shortBefore && m_sysEx == o.m_sysEx &&
               m_shortAfter == o.m_shortAfter;
    }
    // The messages in their order, a GS scale-tuning message with its exact
    // cents.
    MidiBatch Batch() const;
};

class CTuningSender {
public:
    // The tuning program of bank 0 that single-note tuning fills and selects.
    static constexpr uint8_t kTuningProgram = 0;

    void SetMethod(TuningMethod method) { m_nMethod = int(method); }
    TuningMethod Method() const { return TuningMethod(m_nMethod.load()); }

    // A temperament turned by `shift`: `gsMessage` is the GS message of that
    // slot (`gsLength` bytes, sent as it is), `cents` the temperament's
    // unturned, unrounded deviations C..B.
    static TuningSends TemperamentSends(TuningMethod method, const uint8_t* gsMessage, int gsLength,
                                        const std::array<double, 12>& cents, int shift,
                                        double baseFrequency);
    // A confirmed base frequency: the registered parameters `baseTuning`
    // gives (which remembers a coarse tuning sent before), or for single-note
    // tuning the whole keyboard again with the temperament as it now sounds.
    static TuningSends BaseFrequencySends(TuningMethod method, CBaseTuning& baseTuning,
                                          double baseFrequency, const std::array<double, 12>& cents,
                                          int shift);
    // The messages that begin a Standard MIDI File of a phrase played with
    // the temperament unturned: the temperament, the base frequency, then
    // `programChange`. A file starts from a device's defaults, so the coarse
    // tuning goes in only when it is not 0.
    static std::vector<std::vector<uint8_t>> FileSetup(TuningMethod method,
                                                       const uint8_t* gsMessage, int gsLength,
                                                       const std::array<double, 12>& cents,
                                                       double baseFrequency,
                                                       uint32_t programChange);

    // TemperamentSends with this sender's method, as SendTemperament would
    // send them (a phrase playback sends them later, as its run begins).
    TuningSends TemperamentSendsFor(const uint8_t* gsMessage, int gsLength,
                                    const std::array<double, 12>& cents, int shift,
                                    double baseFrequency) const;

    // Sends through `port` as one batch, with this sender's method. Returns
    // the first error of a system-exclusive message (NotOpen with no MIDI
    // Out open: the GS message is always tried), which the caller tells the
    // user; short messages fail without a word.
    MidiOutError SendTemperament(CMidiPort& port, const uint8_t* gsMessage, int gsLength,
                                 const std::array<double, 12>& cents, int shift,
                                 double baseFrequency) const;
    MidiOutError SendBaseFrequency(CMidiPort& port, CBaseTuning& baseTuning, double baseFrequency,
                                   const std::array<double, 12>& cents, int shift) const;
    static MidiOutError Send(CMidiPort& port, const TuningSends& sends);

private:
    // The device may hold a fine or coarse tuning from a base frequency sent
    // by the registered parameters (with another method): single-note tuning
    // carries the base frequency itself, so the first single-note send after
    // it sets both back to 0 (B0 65 00 B0 64 01 B0 06 40 B0 26 00 ..., coarse
    // 40), lest the device add the two.
    TuningSends WithChannelTuningCleared(TuningSends sends) const;

    std::atomic<int> m_nMethod{int(TuningMethod::GsScaleTuning)};
    mutable std::atomic<bool> m_bChannelTuned{false};
};
