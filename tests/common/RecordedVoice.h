#pragma once
// Recorded voices that no one here made: keys of the sung presets of a
// General MIDI SoundFont (FluidR3's "Choir Aahs" and "Voice Oohs", a choir
// and a solo voice sampled from singers), rendered offline by libfluidsynth
// with reverb and chorus off. Their pitch is what the partial meter measures
// on the render: a key whose pitch it cannot follow (the meter reads two
// stretches of the held note more than 3 cents apart, or more than 50 cents
// from the key) keeps only its nominal pitch, good for gross and octave
// errors but not for cents.
#include <fluidsynth.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/SyntheticVoice.h"
#include "midi/test_fluidsynth_pitch.h"

namespace RecordedVoice {

constexpr const char* kFluidR3 = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
// General MIDI programs 53 and 54, counted from 0 as sent.
constexpr int kChoirAahs = 52;
constexpr int kVoiceOohs = 53;
// The held note: from 0 to 1.5 s, measured from 0.2 s; the release (0.5 s)
// counts for nothing.
constexpr double kHold = 1.5;
constexpr double kRelease = 0.5;
constexpr double kSettle = 0.2;

struct Key {
    SyntheticVoice::Voice voice;  // truth: the measured (or nominal) pitch while held
    bool followed = false;        // the partial meter followed the key
    double nominal = 0.0;         // Hz
    double measured = 0.0;        // Hz, 0 when not followed
};

class Renderer {
public:
    // `error` empty when the SoundFont loaded.
    explicit Renderer(const std::string& soundFont = kFluidR3) {
        m_pSettings = new_fluid_settings();
        fluid_settings_setnum(m_pSettings, "synth.sample-rate", gmtest::kRate);
        fluid_settings_setint(m_pSettings, "synth.reverb.active", 0);
        fluid_settings_setint(m_pSettings, "synth.chorus.active", 0);
        fluid_settings_setint(m_pSettings, "synth.dynamic-sample-loading", 1);
        m_pSynth = new_fluid_synth(m_pSettings);
        if (fluid_synth_sfload(m_pSynth, soundFont.c_str(), 1) == FLUID_FAILED)
            error = "cannot load " + soundFont;
    }
    ~Renderer() {
        delete_fluid_synth(m_pSynth);
        delete_fluid_settings(m_pSettings);
    }
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    Key Render(int program, int key, int velocity = 100) {
        fluid_synth_system_reset(m_pSynth);
        fluid_synth_program_change(m_pSynth, 0, program);
        fluid_synth_noteon(m_pSynth, 0, key, velocity);
        std::vector<float> x = Write(kHold);
        fluid_synth_noteoff(m_pSynth, 0, key);
        const std::vector<float> tail = Write(kRelease);
        x.insert(x.end(), tail.begin(), tail.end());
        fluid_synth_all_sounds_off(m_pSynth, -1);
        Write(0.05);

        Key k;
        k.nominal = gmtest::NominalFrequency(key);
        const size_t settle = size_t(kSettle * gmtest::kRate), held = size_t(kHold * gmtest::kRate);
        const size_t half = (held - settle) / 2;
        const std::vector<float> first(x.begin() + std::ptrdiff_t(settle),
                                       x.begin() + std::ptrdiff_t(settle + half));
        const std::vector<float> second(x.begin() + std::ptrdiff_t(settle + half),
                                        x.begin() + std::ptrdiff_t(held));
        const double a = gmtest::MeasureFrequency(first, k.nominal);
        const double b = gmtest::MeasureFrequency(second, k.nominal);
        k.followed = a > 0.0 && b > 0.0 && std::abs(gmtest::Cents(a, b)) <= 3.0 &&
                     std::abs(gmtest::Cents(a, k.nominal)) <= 50.0 &&
                     std::abs(gmtest::Cents(b, k.nominal)) <= 50.0;
        if (k.followed) {
            const std::vector<float> whole(x.begin() + std::ptrdiff_t(settle),
                                           x.begin() + std::ptrdiff_t(held));
            k.measured = gmtest::MeasureFrequency(whole, 0.5 * (a + b), 10);
        }
        k.voice.sampleRate = gmtest::kRate;
        k.voice.samples = std::move(x);
        k.voice.frequency.assign(k.voice.samples.size(), -1.0);
        for (size_t i = settle; i < held; ++i)
            k.voice.frequency[i] = k.followed ? k.measured : k.nominal;
        return k;
    }

    std::string error;

private:
    std::vector<float> Write(double seconds) {
        const size_t frames = size_t(std::lround(seconds * gmtest::kRate));
        std::vector<float> l(frames), r(frames), mono(frames);
        fluid_synth_write_float(m_pSynth, int(frames), l.data(), 0, 1, r.data(), 0, 1);
        for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (l[i] + r[i]);
        return mono;
    }

    fluid_settings_t* m_pSettings = nullptr;
    fluid_synth_t* m_pSynth = nullptr;
};

}  // namespace RecordedVoice
