#pragma once
// How well a run of tracker frames follows a synthetic voice: each frame is
// held against the voice's true pitch at the frame's own time (the centre of
// the stretch the tracker analysed, so its delay is already out).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/SyntheticVoice.h"
#include "pitch/PitchFrame.h"

struct PitchStatistics {
    size_t sungFrames = 0;     // frames well inside the sung stretch
    size_t voicedFrames = 0;   // of those, the ones the tracker found voiced
    size_t octaveErrors = 0;   // voiced frames more than 600 cents off
    size_t falseVoiced = 0;    // voiced frames where nothing was sung
    double medianCents = 0.0;  // of |error| over the voiced sung frames
    double p95Cents = 0.0;
    double maxCents = 0.0;

    double VoicedShare() const { return sungFrames ? double(voicedFrames) / sungFrames : 0.0; }
    double OctaveShare() const { return voicedFrames ? double(octaveErrors) / voicedFrames : 0.0; }
    std::string Describe() const {
        char text[200];
        std::snprintf(text, sizeof text,
                      "%zu sung frames, %.1f %% voiced, median %.3f c, p95 %.3f c, max %.1f c, "
                      "%zu octave errors, %zu voiced in silence",
                      sungFrames, 100.0 * VoicedShare(), medianCents, p95Cents, maxCents,
                      octaveErrors, falseVoiced);
        return text;
    }
};

// `margin`: frames closer than this to an onset or an end of the singing are
// left out of the sung ones (the tracker may still be listening to silence).
inline PitchStatistics Evaluate(const std::vector<PitchFrame>& frames,
                                const SyntheticVoice::Voice& voice, double margin = 0.06) {
    PitchStatistics s;
    std::vector<double> errors;
    for (const PitchFrame& f : frames) {
        const double truth = voice.FrequencyAt(f.time);
        if (truth <= 0.0 && !voice.SungAround(f.time, 0.0)) {
            // Silence around too: anything voiced here is made up.
            bool nearSinging = false;
            for (double d = -margin; d <= margin; d += 0.005)
                if (voice.FrequencyAt(f.time + d) > 0.0) nearSinging = true;
            if (!nearSinging && f.voiced) ++s.falseVoiced;
            continue;
        }
        if (!voice.SungAround(f.time, margin)) continue;
        ++s.sungFrames;
        if (!f.voiced) continue;
        ++s.voicedFrames;
        const double e = std::abs(1200.0 * std::log2(f.frequency / truth));
        if (e > 600.0) ++s.octaveErrors;
        errors.push_back(e);
    }
    if (!errors.empty()) {
        std::sort(errors.begin(), errors.end());
        s.medianCents = errors[errors.size() / 2];
        s.p95Cents = errors[std::min(errors.size() - 1, size_t(0.95 * double(errors.size())))];
        s.maxCents = errors.back();
    }
    return s;
}
