#pragma once
// A timed sequence of note-event words with millisecond times: the eight
// memories, the recording buffer and the two sample phrases of the dialogs.
// In a memory, bits 8-15 of each note word hold a signed offset from the
// phrase's first note and times count from the first event (relative form);
// in the recording buffer they are absolute notes and clock readings.
#include <QString>
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "memory/CWarmUpSettings.h"

class CPhrase {
public:
    explicit CPhrase(int capacity, const QString& name = QString());

    std::vector<uint32_t> m_events;  // m_nCapacity words
    std::vector<uint32_t> m_times;   // m_nCapacity times in ms
    int8_t m_nStartNote = 0;          // note from which the phrase is played
    int m_nCapacity = 0;
    int m_nCount = 0;
    uint32_t m_dwProgramChange = 0x000000C0; // sent before playback on MIDI Out
    int m_nTemperament = 0;                  // above 0: send a tuning message first
    // Set of tuning messages, slot k at 30 * k bytes (12 slots = 360 bytes).
    // A copy, so a playback never reads storage that its starter has released.
    std::vector<uint8_t> m_tuningSysEx;
    int m_nSysExLength = 0;
    // The same temperament's unrounded cents, C..B: for a device tuned by the
    // MIDI Tuning Standard (midi/CTuningSender.h), and beside the GS message
    // for one that tunes finer than its whole-cent bytes (MIDI Out device 0).
    std::array<double, 12> m_dTuningCents{};
    int m_nFirstPitchClass = 0;  // 0..11
    QString m_strName;
    // How the phrase plays as a warm-up (a memory's; kept in the document).
    CWarmUpSettings m_warmUp;
    // The lock under which the owner's threads read and rewrite the phrase
    // (the view's note lock, for the memories: the MIDI In dispatch copies
    // one to play it while the UI thread may read a document into it); null
    // for a phrase only one thread uses.
    std::recursive_mutex* m_pLock = nullptr;

    // Appends one event; false (nothing stored) when the phrase is full.
    bool Append(uint32_t word, uint32_t time);
};
