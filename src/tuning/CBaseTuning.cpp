#include "tuning/CBaseTuning.h"

#include "tuning/BaseFrequency.h"

std::vector<uint32_t> CBaseTuning::Messages(double frequency) {
    return BaseTuningMessages(frequency, &m_bCoarseSent);
}
