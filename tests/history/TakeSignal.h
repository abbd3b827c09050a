#pragma once
// The sound the take tests record: a tone with a little noise, the same for
// every sample index on every run, so that what a file holds can be checked
// sample by sample against what was fed, from anywhere in the take.
#include <sndfile.h>

#include <QString>
#include <cmath>
#include <cstdint>
#include <vector>

namespace TakeSignal {

inline float At(uint64_t i) {
    // A hash of the index as the noise (splitmix64's last steps).
    uint64_t z = i * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    const double noise = double(z >> 11) / double(1ull << 53) - 0.5;
    return float(0.4 * std::sin(2.0 * M_PI * 220.5 * double(i % 44100) / 44100.0) + 0.05 * noise);
}

inline void Fill(uint64_t first, std::vector<float>& out) {
    for (size_t k = 0; k < out.size(); ++k) out[k] = At(first + k);
}

// What a FLAC file at `path` holds: its length as its header says (-1:
// unknown), and how many of its samples decode and match the signal within
// one step of 16 bits.
struct FileCheck {
    bool opened = false;
    int64_t declared = -1;
    uint64_t decoded = 0;
    uint64_t matching = 0;
    uint64_t matchingPrefix = 0;  // samples matching before the first that does not
};

inline FileCheck Check(const QString& path) {
    FileCheck c;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.toLocal8Bit().constData(), SFM_READ, &info);
    if (!f) return c;
    c.opened = true;
    c.declared = info.frames == SF_COUNT_MAX ? -1 : info.frames;
    std::vector<float> chunk(8192);
    for (sf_count_t n; (n = sf_read_float(f, chunk.data(), sf_count_t(chunk.size()))) > 0;) {
        for (sf_count_t k = 0; k < n; ++k) {
            const uint64_t i = c.decoded + uint64_t(k);
            if (std::abs(chunk[size_t(k)] - At(i)) <= 1.5f / 32768.0f) {
                if (c.matchingPrefix == i) ++c.matchingPrefix;
                ++c.matching;
            }
        }
        c.decoded += uint64_t(n);
    }
    sf_close(f);
    return c;
}

}  // namespace TakeSignal
