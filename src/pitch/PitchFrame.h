#pragma once
// One update of the pitch tracker: what the voice did at one moment.

struct PitchFrame {
    // Seconds from the first sample the tracker was given to the centre of
    // the stretch of sound this frame describes (the tracker's own delay is
    // already taken out: a frame handed out at 1.000 s of input about a
    // 20 ms window says 0.985 or so here).
    double time = 0.0;
    // Hz, 0 when unvoiced.
    double frequency = 0.0;
    // 0..1: how periodic the sound was at the period found (the normalised
    // correlation there). Given for unvoiced frames too.
    double confidence = 0.0;
    bool voiced = false;
};
