#include "sound/Synthesizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tuning/PitchRule.h"

// The cost of the synthesizer is one sine per frame, partial and note (882 x 4
// per note every 20 ms). Declaring sin with a SIMD variant lets GCC call
// glibc's vector sine (libmvec, within 4 ulp of the scalar one) for whole runs
// of phases; the run is compiled for AVX-512, AVX2 and plain SSE2 and the
// best one the processor has is chosen once. The difference to the scalar
// sine lies far below a 16-bit sample's step. (Chosen by hand rather than by
// target_clones: an ifunc resolver runs before the sanitizers' runtimes are
// up and crashes the sanitizer builds.)
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define KVX_SINE_DISPATCH 1
extern "C" double sin(double) noexcept __attribute__((simd("notinbranch")));
#endif

namespace {

// Frames per run of phases: small enough for the stack and the L1 cache.
constexpr uint32_t kRun = 256;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// out[j] = sin(phi0 + (first + j) x delta) for j < count (count <= kRun).
// The phase is taken from the run's start frame by one multiplication rather
// than by adding delta frame after frame: the same values up to the last bits,
// without the error that piles up over a long block.
inline __attribute__((always_inline)) void SineRunBody(double phi0, double delta, uint32_t first,
                                                       uint32_t count, double* out) {
    for (uint32_t j = 0; j < count; ++j) out[j] = phi0 + static_cast<double>(first + j) * delta;
    for (uint32_t j = 0; j < count; ++j) out[j] = sin(out[j]);
}

using SineRunFunction = void (*)(double, double, uint32_t, uint32_t, double*);

void SineRunBase(double phi0, double delta, uint32_t first, uint32_t count, double* out) {
    SineRunBody(phi0, delta, first, count, out);
}

#ifdef KVX_SINE_DISPATCH
__attribute__((target("avx2"))) void SineRunAvx2(double phi0, double delta, uint32_t first,
                                                 uint32_t count, double* out) {
    SineRunBody(phi0, delta, first, count, out);
}

__attribute__((target("avx512f"))) void SineRunAvx512(double phi0, double delta, uint32_t first,
                                                      uint32_t count, double* out) {
    SineRunBody(phi0, delta, first, count, out);
}
#endif

SineRunFunction PickSineRun() {
#ifdef KVX_SINE_DISPATCH
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) return SineRunAvx512;
    if (__builtin_cpu_supports("avx2")) return SineRunAvx2;
#endif
    return SineRunBase;
}

// Chosen on first use rather than at load, so no order of static
// initialisation can find it unset.
void SineRun(double phi0, double delta, uint32_t first, uint32_t count, double* out) {
    static const SineRunFunction chosen = PickSineRun();
    chosen(phi0, delta, first, count, out);
}

enum class Envelope { Full, Attack, Release };

// A note of the block renderer: at full level, or starting its attack or its
// release from full level at the block's first frame, as one voice of the
// period renderer mixes it.
void AddNote(double* mix, uint32_t n, uint32_t s0, double rate, double f, const double* harmonic,
             int harmonics, const double* fade, Envelope envelope) {
    switch (envelope) {
        case Envelope::Full:
            MixVoice(s0, mix, n, rate, f, harmonic, harmonics, fade, kFadeFrames, 0);
            break;
        case Envelope::Attack:
            MixVoice(s0, mix, n, rate, f, harmonic, harmonics, fade, 0, +1);
            break;
        case Envelope::Release:
            MixVoice(s0, mix, n, rate, f, harmonic, harmonics, fade, kFadeFrames, -1);
            break;
    }
}

}  // namespace

int MixVoice(uint32_t s0, double* mix, uint32_t n, double rate, double f, const double* harmonic,
             int harmonics, const double* fade, int startStep, int direction) {
    // Frames until the envelope is flat: the rest of an attack (after which
    // the note is at full level) or of a release (after which it is silent).
    const uint32_t ramp = direction > 0   ? uint32_t(kFadeFrames - startStep)
                          : direction < 0 ? uint32_t(startStep)
                                          : 0;
    const int endStep = direction < 0 ? 0 : kFadeFrames;
    const int after = n >= ramp ? endStep : startStep + direction * int(n);
    if (!std::isfinite(f) || !(f > 0.0)) return after;
    // A release sounds only for its fade; nothing of the note follows it.
    const uint32_t length = direction < 0 ? std::min(n, ramp) : n;
    const double invRate = 1.0 / rate;
    alignas(64) double sine[kRun];
    for (int i = 0; i < harmonics; ++i) {
        const double h = harmonic[i];
        const double phi0 = kTwoPi * std::fmod(static_cast<double>(s0) * h * invRate * f, 1.0);
        const double delta = invRate * h * kTwoPi * f;
        const double gain = PartialGain(f, i);
        for (uint32_t first = 0; first < length; first += kRun) {
            const uint32_t count = std::min(kRun, length - first);
            SineRun(phi0, delta, first, count, sine);
            double* m = mix + first;
            uint32_t j = 0;
            // Within the ramp the gain follows the fade table step by step:
            // up from fade[startStep], or down from fade[startStep - 1].
            if (direction > 0)
                for (; j < count && first + j < ramp; ++j)
                    m[j] += sine[j] * fade[startStep + int(first + j)] * gain;
            else if (direction < 0)
                for (; j < count; ++j)
                    m[j] += sine[j] * fade[startStep - 1 - int(first + j)] * gain;
            for (; j < count; ++j) m[j] += sine[j] * gain;
        }
    }
    return after;
}

void FillHarmonics(double* harmonic) {
    for (int i = 0; i < kPartials; ++i) harmonic[i] = i + 1.0;
}

void FillFade(double* fade) {
    for (int k = 0; k < kFadeFrames; ++k) fade[k] = k * 0.002;
}

double PartialGain(double frequency, int i) {
    const double pitchTerm = std::min(15.0 * (std::log(220.0) - std::log(frequency)), 5.0);
    return std::exp((pitchTerm - 10.0 * (i + 2.5)) * std::numbers::ln10 * 0.05);
}

void MixBlock(uint32_t s0, double* mix, uint32_t n, double rate, CNoteMap& mapVelocity,
              CNoteMap& mapNoteOn, const double* harmonic, int harmonics, const double* fade,
              double baseFrequency, const double cents[12], int shift) {
    for (const auto& sounding : mapVelocity) {
        const int note = sounding.first;
        // Velocity plays no part: every note has the same loudness at a pitch.
        const auto changed = mapNoteOn.find(note);
        const bool fresh = changed != mapNoteOn.end();
        if (fresh) mapNoteOn.erase(changed);
        AddNote(mix, n, s0, rate, NoteFrequency(note, baseFrequency, cents, shift), harmonic,
                harmonics, fade, fresh ? Envelope::Attack : Envelope::Full);
    }
    // What is left in mapNoteOn was released since the last block (or pressed
    // and released in between: then it is only this fade, a short blip).
    for (const auto& released : mapNoteOn)
        AddNote(mix, n, s0, rate, NoteFrequency(released.first, baseFrequency, cents, shift),
                harmonic, harmonics, fade, Envelope::Release);
    mapNoteOn.clear();
}

void ClipAndConvert(const double* mix, uint32_t n, const WaveFormat& format, uint8_t* out) {
    const uint32_t channels = format.m_nChannels;
    const uint32_t bits = format.m_nBitsPerSample;
    if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16)) {
        std::memset(out, 0, static_cast<size_t>(n) * format.m_nBlockAlign);
        return;
    }
    for (uint32_t j = 0; j < n; ++j) {
        // NaN would pass the clip unchanged, and converting it to an integer
        // is undefined: it counts as silence.
        const double v = std::isnan(mix[j]) ? 0.0 : std::clamp(mix[j], -1.0, 1.0);
        if (bits == 16) {
            const auto sample = static_cast<int16_t>(v * 32767.0);
            const auto word = static_cast<uint16_t>(sample);
            for (uint32_t c = 0; c < channels; ++c) {
                *out++ = static_cast<uint8_t>(word & 0xFF);
                *out++ = static_cast<uint8_t>(word >> 8);
            }
        } else {
            const auto sample = static_cast<uint8_t>(128 - static_cast<int>(v * -127.0));
            for (uint32_t c = 0; c < channels; ++c) *out++ = sample;
        }
    }
}
