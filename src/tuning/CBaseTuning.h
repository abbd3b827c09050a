#pragma once
// What the view remembers of the base frequency it last sent to MIDI Out:
// whether the device was left with a non-zero coarse tuning, so that going
// back to within a semitone of 440 Hz resets the coarse tuning as well.
// Used on the UI thread only.
#include <cstdint>
#include <vector>

class CBaseTuning {
public:
    // The words to send for `frequency` (see BaseTuningMessages), updating
    // m_bCoarseSent. Confirming 300 Hz sends coarse 3A and fine 17 53;
    // confirming 440 Hz afterwards sends coarse 40 and fine 40 00.
    std::vector<uint32_t> Messages(double frequency);

    bool m_bCoarseSent = false;
};
