/*
 * Returns a copy held to bounds: non-finite tolerances fall back to their defaults before
 * clamping, and the text fields are trimmed.
 */
#include "pitch/PitchMeterSettings.h"

#include <algorithm>
#include <cmath>

PitchMeterSettings PitchMeterSettings::Bounded() const {
    PitchMeterSettings s = *this;
    if (!std::isfinite(s.greenCents)) s.greenCents = kDefaultGreenCents;
    if (!std::isfinite(s.amberCents)) s.amberCents = kDefaultAmberCents;
    s.greenCents = std::clamp(s.greenCents, kMinCents, kMaxCents);
    // Amber is clamped after green, so it is never narrower than green: green 20 with amber 10
    // gives amber 20.
    s.amberCents = std::clamp(s.amberCents, s.greenCents, kMaxCents);
    s.holdMs = std::clamp(s.holdMs, 0, kMaxHoldMs);
    s.inputApi = s.inputApi.trimmed().toLower();
    s.inputDevice = s.inputDevice.trimmed();
    return s;
}
