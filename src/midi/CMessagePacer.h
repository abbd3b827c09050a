#pragma once
// Paces messages to a JACK MIDI port.
//
// JACK gives a MIDI port one buffer per period, as large as the period's
// audio buffer (256 frames: 1024 bytes, about 80 short events), and RtMidi
// pours every pending message into the next one, dropping what does not fit.
// A burst (the UI thread catching up after a stall, a flood from MIDI In
// echoed to MIDI Out) would lose messages. So the sender waits when it goes
// faster than kRate messages a second (eight times what a MIDI cable carries)
// beyond a burst of kBurst: at 32 frames a period that is still under half of
// the room a period offers.
#include <chrono>
#include <functional>

class CMessagePacer {
public:
    static constexpr double kRate = 8000.0;  // messages per second
    static constexpr double kBurst = 16.0;   // messages sent at once

    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Sleep = std::function<void(std::chrono::nanoseconds)>;

    CMessagePacer();
    CMessagePacer(Clock clock, Sleep sleep);

    // Waits, if need be, until `cost` messages may go (a long message counts
    // one per 3 bytes).
    void Take(double cost = 1.0);

private:
    Clock m_clock;
    Sleep m_sleep;
    double m_dTokens = kBurst;
    std::chrono::steady_clock::time_point m_last;
};
