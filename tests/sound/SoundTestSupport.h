#pragma once
// Helpers shared by the sound tests: a render source that plays the note maps
// through the synthesizer as the keyboard view does, and a frequency meter
// precise to a thousandth of a cent on a second of clean tone.
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <mutex>
#include <numbers>
#include <vector>

#include "sound/CAudioEngine.h"
#include "sound/CNoteMap.h"
#include "sound/RenderSource.h"
#include "sound/Synthesizer.h"
#include "sound/WaveOutDevice.h"

// The note maps, pitch inputs and tables of the keyboard view, rendered with
// RenderBlockInto. Every block asked for is logged.
class FakeNoteSource : public IRenderSource {
public:
    struct Block {
        uint32_t start;
        uint32_t bytes;
    };

    FakeNoteSource() {
        FillHarmonics(harmonic.data());
        FillFade(fade.data());
    }

    void RenderBlock(const RingPosition& start, uint8_t* out, uint32_t bytes) override {
        {
            std::lock_guard<std::mutex> guard(logLock);
            blocks.push_back({start.Frames(), bytes});
        }
        RenderBlockInto(start.Frames(), out, bytes, start.Format(), synth.load() != 0, noteLock,
                        mapVelocity, mapNoteOn, harmonic.data(), kPartials, fade.data(),
                        baseFrequency, cents.data(), shift);
    }

    // As the keyboard view takes them (Performance::TakeNotes).
    bool TakeNotes(NoteSnapshot* snapshot, bool wait) override {
        std::unique_lock<std::recursive_mutex> guard(noteLock, std::defer_lock);
        if (wait)
            guard.lock();
        else if (!guard.try_lock())
            return false;
        ++takes;
        snapshot->synthOn = synth.load() != 0;
        std::copy(cents.begin(), cents.end(), snapshot->cents.begin());
        snapshot->baseFrequency = baseFrequency;
        snapshot->shift = shift;
        if (!snapshot->synthOn) return true;
        snapshot->mapVelocity = mapVelocity;
        snapshot->mapNoteOn = mapNoteOn;
        mapNoteOn.clear();
        return true;
    }

    void Press(int note) {
        std::lock_guard<std::recursive_mutex> guard(noteLock);
        mapVelocity[note] = 100;
        mapNoteOn[note] = 1;
    }
    void Release(int note) {
        std::lock_guard<std::recursive_mutex> guard(noteLock);
        mapVelocity.erase(note);
        mapNoteOn[note] = 0;
    }
    std::vector<Block> Blocks() {
        std::lock_guard<std::mutex> guard(logLock);
        return blocks;
    }

    std::atomic<int> synth{1};
    std::recursive_mutex noteLock;
    CNoteMap mapVelocity, mapNoteOn;
    std::array<double, kPartials> harmonic{};
    std::array<double, kFadeFrames> fade{};
    std::array<double, 12> cents{};
    double baseFrequency = 440.0;
    int shift = 0;
    int takes = 0;  // under noteLock

    std::mutex logLock;
    std::vector<Block> blocks;
};

// Brings notices straight back to the engine on the calling thread: with the
// stepped device that is the test's own thread, after the device has let go
// of its lock.
class DirectNotify : public IWaveNotify {
public:
    void PostWaveOutDone(WaveHeader* header) override {
        notices.push_back(header);
        if (engine) engine->OnWaveDone(header);
    }
    void PostWaveOutLost() override {
        ++lost;
        if (engine) engine->OnDeviceLost();
    }
    void PostLeadChanged() override { ++leadChanges; }
    CAudioEngine* engine = nullptr;
    std::vector<WaveHeader*> notices;
    int lost = 0;
    std::atomic<int> leadChanges{0};
};

// Frequency of the strongest partial near `guess` in x (sampled at `rate`):
// a coarse search of the windowed spectrum, then the phase advance of that
// partial between two windows, first close together (no ambiguity over
// +-10 Hz), then half the signal apart (precision). On a second of a steady
// 16-bit tone the error is far below 0.001 cent.
inline std::complex<double> WindowedDft(const std::vector<double>& x, size_t start, size_t len,
                                        double f, double rate) {
    std::complex<double> sum = 0.0;
    const double w = 2.0 * std::numbers::pi * f / rate;
    for (size_t k = 0; k < len; ++k) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (k + 0.5) / len);
        const double t = static_cast<double>(start + k);
        sum += x[start + k] * hann * std::complex<double>(std::cos(w * t), -std::sin(w * t));
    }
    return sum;
}

inline double RefineByPhase(const std::vector<double>& x, double f, double rate, size_t len,
                            size_t distance) {
    const auto a = WindowedDft(x, 0, len, f, rate);
    const auto b = WindowedDft(x, distance, len, f, rate);
    const double turn = std::arg(b * std::conj(a));
    return f + turn * rate / (2.0 * std::numbers::pi * static_cast<double>(distance));
}

inline double MeasureFrequency(const std::vector<double>& x, double rate, double guess) {
    const size_t n = x.size();
    // Coarse: the spectrum's peak on a 0.25 Hz grid within 25 Hz of the guess.
    const size_t coarseLen = std::min(n, static_cast<size_t>(rate * 0.25));
    double best = guess, bestMag = -1.0;
    for (double f = guess - 25.0; f <= guess + 25.0; f += 0.25) {
        const double mag = std::abs(WindowedDft(x, 0, coarseLen, f, rate));
        if (mag > bestMag) {
            bestMag = mag;
            best = f;
        }
    }
    const size_t shortLen = static_cast<size_t>(rate * 0.1);
    const double f1 = RefineByPhase(x, best, rate, shortLen, shortLen / 2);
    const double f2 = RefineByPhase(x, f1, rate, n / 2, n / 2);
    return RefineByPhase(x, f2, rate, n / 2, n / 2);
}

inline double Cents(double measured, double expected) {
    return 1200.0 * std::log2(measured / expected);
}
