// MIDI In on arbitrary input: a stream of words and SysEx sends through the
// loopback device into the dispatch, in every mode and on both sources,
// with the queued notices handled as the UI thread would.
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "midi/CLoopbackMidiDevices.h"
#include "performance/Performance.h"

namespace {
QCoreApplication* g_app = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    g_app = new QCoreApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CLoopbackMidiDevices devices;
    Performance perf(&devices);
    perf.Create();
    // Playback threads would outlive a run by seconds: keep the phrases
    // empty so a play-mode note starts a run that ends at once.
    for (auto& m : perf.m_ppMemories) m->m_nCount = 0;

    size_t i = 0;
    while (i + 4 <= size) {
        const uint8_t op = data[i];
        const uint32_t word = uint32_t(data[i + 1]) | uint32_t(data[i + 2]) << 8 |
                              uint32_t(data[i + 3]) << 16;
        i += 4;
        switch (op % 8) {
            case 0: case 1: case 2: case 3:
                devices.Inject(word);
                break;
            case 4:
                perf.SelectMemory(data[i - 1] % 8);
                break;
            case 5:
                perf.OnRecord();
                break;
            case 6:
                perf.m_bSynth = perf.m_bSynth ? 0 : 1;
                break;
            case 7: {
                const size_t n = std::min<size_t>(data[i - 3] % 40, size - i);
                perf.m_midiPort.Send({{data + i, data + i + n}, std::nullopt});
                i += n;
                break;
            }
        }
        if (op & 0x80) QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    perf.StopPlaybacks();
    perf.Destroy();
    if (perf.m_pRecording->m_nCount > perf.m_pRecording->m_nCapacity) std::abort();
    return 0;
}
