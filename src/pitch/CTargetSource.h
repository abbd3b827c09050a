#pragma once
// What the pitch meter needs to know of the performance: the note played
// last (and whether it still sounds), and the pitch rule's inputs. The
// performance writes it wherever it marks a key and wherever the pitch
// inputs change; the meter's tracker thread reads it.
//
// Writers: the dispatch, the playback threads and the UI thread, each in one
// call that neither waits on a lock nor allocates (atomics only), so it may
// sit inside the dispatch under the note lock. Writers of the pitch inputs
// hold the performance's note lock, so there is one at a time; the reader
// takes a consistent copy with a sequence count (a seqlock) and never
// blocks them.
#include <array>
#include <atomic>
#include <cstdint>

#include "pitch/PitchTarget.h"

class CTargetSource {
public:
    // The clock of the hold rule: steady milliseconds. Tests give their own.
    using Clock = uint32_t (*)();
    explicit CTargetSource(Clock clock = nullptr);

    // A key marked sounding (on != 0) or silent. Any thread.
    void Mark(int note, int on);
    // The pitch rule's inputs changed. Callers hold the note lock.
    void SetPitchInputs(double baseFrequency, const std::array<double, 12>& cents, int shift);

    // Any thread.
    PlayedNote Played() const;
    PitchInputs Inputs() const;
    uint32_t Now() const { return m_clock(); }

private:
    Clock m_clock;
    // note + 1 (0: none) in bits 0..7, sounding in bit 8, release time in
    // bits 32..63.
    std::atomic<uint64_t> m_played{0};
    std::atomic<uint32_t> m_nSequence{0};  // odd while a writer is at work
    std::atomic<double> m_dBase{440.0};
    std::array<std::atomic<double>, 12> m_dCents{};
    std::atomic<int> m_nShift{0};
};
