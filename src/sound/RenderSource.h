#pragma once
// What the render thread asks for every step: the sound of the next stretch
// of the stream. The keyboard view implements it with the synthesizer.
#include <cstdint>

#include "sound/RingPosition.h"

class IRenderSource {
public:
    virtual ~IRenderSource() = default;
    // Fills exactly `bytes` bytes of `out` in the stream's format with the
    // sound that starts at frame start.Frames() (the absolute index since the
    // stream began). Called on the render thread.
    virtual void RenderBlock(const RingPosition& start, uint8_t* out, uint32_t bytes) = 0;
};
