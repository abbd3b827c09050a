#pragma once
// The pitch meter's settings, as the profile keeps them:
//
//   [PitchMeter]
//   InputApi=jack            pulse, alsa, jack, null; empty: as the output
//   InputDevice=system       a device name (or part of one); empty: the default
//   GreenCents=5             the needle is green within +-5 cents,
//   AmberCents=15            amber within +-15, red beyond
//   HoldMs=2000              a released note stays the target this long
//
// Read values are held to sensible bounds; an unreadable value gives its
// default.
#include <QString>

struct PitchMeterSettings {
    static constexpr double kDefaultGreenCents = 5.0;
    static constexpr double kDefaultAmberCents = 15.0;
    static constexpr int kDefaultHoldMs = 2000;
    static constexpr double kMinCents = 1.0, kMaxCents = 100.0;
    static constexpr int kMaxHoldMs = 10000;

    QString inputApi;     // "pulse", "alsa", "jack", "null"; empty: as the output
    QString inputDevice;  // empty: the API's default input
    double greenCents = kDefaultGreenCents;
    double amberCents = kDefaultAmberCents;
    int holdMs = kDefaultHoldMs;

    // Green within 1..100 cents, amber within green..100, hold 0..10 s.
    PitchMeterSettings Bounded() const;
    bool operator==(const PitchMeterSettings&) const = default;
};
