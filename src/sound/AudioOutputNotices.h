#pragma once
// The boxes about audio outputs that did not open or went away. Both
// synthesizers play on streams of their own, usually on the same audio
// server: when it is not there at start, or goes away, both fail within a
// moment of each other (each stream's watch looks every 200 ms), and two
// boxes stacked would say one thing twice. So a report waits a second on the
// UI thread for the other synthesizer's, and one box names what failed.
#include <QString>

enum class AudioSynth { BuiltIn, GeneralMidi };
enum class AudioProblem { OpenFailed, Lost };

class AudioOutputNotices {
public:
    // Reports waiting for their box gather this long after the first.
    static constexpr int kGatherMs = 1000;

    // Any thread. `reason` is the audio system's words (may be empty).
    static void Report(AudioSynth who, AudioProblem problem, const QString& reason);
    // UI thread: shows what waits now, one box for each kind of problem.
    // Tests call it instead of waiting for the second.
    static void Flush();

    // The box's text and detail for what was reported together.
    struct Box {
        QString text;
        QString detail;
    };
    static Box Compose(AudioProblem problem, const QString* builtInReason,
                       const QString* generalMidiReason);
};
