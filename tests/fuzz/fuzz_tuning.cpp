// The tuning.txt parser on arbitrary bytes: never a crash or a hang, and
// every tuning byte it makes fits the 7-bit data of the scale-tuning message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tuning/CTemperamentTable.h"
#include "tuning/ScaleTuning.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CTemperamentTable table;
    table.ParseTemperaments(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (int i = 0; i < table.m_nTemperamentCount; ++i) {
        for (uint8_t b : table.m_pTuningBytes[size_t(i)])
            if (b > 0x7F) std::abort();
        const auto message = BuildTuningMessage(table.m_pTuningBytes[size_t(i)].data());
        for (size_t k = 1; k + 1 < message.size(); ++k)
            if (message[k] > 0x7F) std::abort();
        (void)table.DisplayName(i + 1);
    }
    return 0;
}
