// How exactly the General MIDI synthesizer (MIDI Out device 0) plays the
// program's tunings: for each preset of a SoundFont, the temperaments of the
// shipped tuning.txt (and equal temperament) in every rotation, at base
// frequencies of 300, 415, 440, 442 and 600 Hz, sent as the program sends
// them (the GS scale-tuning message with its exact cents, the registered
// tuning parameters), rendered offline and measured against the same preset
// and key untuned. The error is the measured offset minus the exact one
// (the temperament's unrounded cents plus 1200 log2(base / 440)).
//
//   bench_gm_tuning [--soundfont=PATH] [--presets=all|P,P,...] [--keys=all|one]
//                   [--temperaments=PATH]
//
// --keys=one measures one key per combination (turning through the twelve
// pitch classes), all keys of an octave otherwise. Reports per preset the
// largest error and the 99th percentile, and at the end the worst cases.
//
// The meter follows one steady partial. A preset whose tone is not one (two
// detuned layers that beat, a decaying piano, a pitch envelope) gives it no
// single pitch to follow: a key whose untuned pitch, measured from 0.15 s
// and again from 0.4 s, differs by more than 0.05 cent is counted apart as
// unsteady, and its errors say more about the meter than the tuning.
#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "midi/GsScaleTuning.h"
#include "midi/NoteEvent.h"
#include "midi/device/CFluidSynthOut.h"
#include "midi/test_fluidsynth_pitch.h"
#include "tuning/BaseFrequency.h"
#include "tuning/CTemperamentTable.h"
#include "tuning/ScaleTuning.h"

namespace {

using gmtest::kRate;

struct Gm {
    explicit Gm(const QString& font) : device(CFluidSynthOut::AudioApi::Null, {font}) {}
    std::vector<float> Render(double seconds) {
        const int frames = (int(seconds * kRate) + 63) / 64 * 64;
        const size_t n = size_t(frames);
        std::vector<float> l(n), r(n), mono(n);
        device.RenderOffline(l.data(), r.data(), frames);
        for (size_t i = 0; i < l.size(); ++i) mono[i] = 0.5f * (l[i] + r[i]);
        return mono;
    }
    void Send(uint32_t w) { device.SendShort(w); }
    void Tune(const std::array<double, 12>& cents, int rotation, double base) {
        std::array<uint8_t, 12> bytes{};
        for (int pc = 0; pc < 12; ++pc) bytes[size_t(pc)] = TuningByte(cents[size_t(pc)]);
        const TuningMessageSet set = BuildTuningMessages(bytes.data());
        const std::span<const uint8_t> message(set.data() + rotation * kTuningSlotSize,
                                               kTuningMessageLength);
        device.SendScaleTuning(message, GsScaleTuning::Rotated(cents, rotation));
        bool coarse = true;  // coarse tuning sent once already: 0 is sent too
        for (uint32_t w : BaseTuningMessages(base, &coarse)) Send(w);
    }
    // The pitch of `key` now: `settle` seconds, then a second measured, over
    // whole cycles of the synthesizer's dither (8.176 Hz: 5394 frames).
    double Play(int key, double guess, double settle = 0.15) {
        Send(NoteEvent::Make(0x90, uint8_t(key), 100));
        Render(settle);
        const std::vector<float> tone = Render(1.0);
        Send(NoteEvent::Make(0x80, uint8_t(key), 100));
        device.Reset();
        Render(0.02);
        float peak = 0;
        for (float v : tone) peak = std::max(peak, std::fabs(v));
        if (peak < 1e-4f) return NAN;  // nothing to measure (a percussive preset)
        return gmtest::MeasureFrequency(tone, guess, 40, 6 * gmtest::kDitherCycle, 2);
    }
    CFluidSynthOut device;
};

double NominalHz(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    QString tuningFile = KANVOXER_SOURCE_DIR "/data/tuning.txt";
    std::vector<int> presets;
    bool allKeys = false;
    for (const QString& a : app.arguments().mid(1)) {
        if (a.startsWith("--soundfont=")) {
            font = a.mid(12);
        } else if (a.startsWith("--temperaments=")) {
            tuningFile = a.mid(15);
        } else if (a.startsWith("--presets=")) {
            if (a.mid(10) != "all")
                for (const QString& p : a.mid(10).split(',')) presets.push_back(p.toInt());
        } else if (a.startsWith("--keys=")) {
            allKeys = a.mid(7) == "all";
        } else {
            std::fprintf(stderr,
                         "usage: %s [--soundfont=PATH] [--presets=all|P,...] [--keys=all|one] "
                         "[--temperaments=PATH]\n",
                         argv[0]);
            return 2;
        }
    }
    if (presets.empty())
        for (int p = 0; p < 128; ++p) presets.push_back(p);

    CTemperamentTable table;
    QFile file(tuningFile);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qUtf8Printable(tuningFile));
        return 1;
    }
    table.ParseTemperaments(file.readAll());
    const double bases[] = {300, 415, 440, 442, 600};
    std::printf("%s: %d temperaments x 12 rotations x 5 base frequencies, %s\n",
                qUtf8Printable(font), table.EntryCount(),
                allKeys ? "12 keys each" : "one key each");

    struct Worst {
        double error;
        std::string what;
    };
    std::vector<Worst> worst;
    std::vector<double> all;
    size_t unsteady = 0;
    for (int preset : presets) {
        Gm gm(font);
        if (!gm.device.HasInstruments()) return 1;
        gm.Send(NoteEvent::ProgramChange(uint8_t(preset)));
        std::map<int, double> untuned;
        std::map<int, bool> steady;
        std::vector<double> errors, unsteadyErrors;
        int combination = 0, silent = 0;
        for (int t = 0; t < table.EntryCount(); ++t) {
            const std::array<double, 12>& cents = table.Cents(t);
            for (int rotation = 0; rotation < 12; ++rotation) {
                for (double base : bases) {
                    gm.Tune(cents, rotation, base);
                    const auto turned = GsScaleTuning::Rotated(cents, rotation);
                    for (int k = 0; k < 12; ++k) {
                        if (!allKeys && k != combination % 12) continue;
                        const int key = 60 + k;
                        if (!untuned.count(key)) {
                            Gm plain(font);
                            plain.Send(NoteEvent::ProgramChange(uint8_t(preset)));
                            untuned[key] = plain.Play(key, NominalHz(key));
                            const double later = plain.Play(key, NominalHz(key), 0.4);
                            steady[key] =
                                std::fabs(1200.0 * std::log2(later / untuned[key])) <= 0.05;
                        }
                        const double exact = 1200.0 * std::log2(base / 440.0) + turned[size_t(k)];
                        const double f = gm.Play(key, untuned[key] * std::pow(2.0, exact / 1200.0));
                        if (!std::isfinite(f) || !std::isfinite(untuned[key])) {
                            ++silent;
                            continue;
                        }
                        const double error = 1200.0 * std::log2(f / untuned[key]) - exact;
                        if (!steady[key]) {
                            unsteadyErrors.push_back(std::fabs(error));
                            continue;
                        }
                        errors.push_back(std::fabs(error));
                        char what[200];
                        std::snprintf(what, sizeof what,
                                      "preset %3d key %d temperament %2d rotation %2d %5.0f Hz: "
                                      "%+.3f cent",
                                      preset, key, t, rotation, base, error);
                        worst.push_back({std::fabs(error), what});
                    }
                    ++combination;
                }
            }
        }
        // Back to equal temperament at 440 Hz for the next preset.
        gm.Tune({}, 0, 440);
        std::sort(errors.begin(), errors.end());
        all.insert(all.end(), errors.begin(), errors.end());
        std::sort(unsteadyErrors.begin(), unsteadyErrors.end());
        unsteady += unsteadyErrors.size();
        if (errors.empty()) {
            std::printf("preset %3d: no steady tone to measure", preset);
        } else {
            std::printf("preset %3d: %4zu measured, largest error %.3f cent, 99th percentile %.3f",
                        preset, errors.size(), errors.back(),
                        errors[std::min(errors.size() - 1, size_t(0.99 * errors.size()))]);
        }
        if (!unsteadyErrors.empty())
            std::printf("; %zu on unsteady keys (meter's limit), largest %.3f",
                        unsteadyErrors.size(), unsteadyErrors.back());
        if (silent) std::printf("; %d silent", silent);
        std::printf("\n");
        std::fflush(stdout);
        std::sort(worst.begin(), worst.end(),
                  [](const Worst& a, const Worst& b) { return a.error > b.error; });
        if (worst.size() > 10) worst.resize(10);
    }
    std::sort(all.begin(), all.end());
    if (!all.empty())
        std::printf(
            "all steady: %zu measured, largest error %.3f cent, median %.4f, 99th "
            "percentile %.3f; %zu on unsteady keys apart\n",
            all.size(), all.back(), all[all.size() / 2],
            all[std::min(all.size() - 1, size_t(0.99 * all.size()))], unsteady);
    std::printf("worst cases:\n");
    for (const Worst& w : worst) std::printf("  %s\n", w.what.c_str());
    return 0;
}
