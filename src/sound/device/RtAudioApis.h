#pragma once
// Our names of the audio systems and RtAudio's, for the output stream and the
// pitch meter's capture alike. RtAudio::Api values travel as int, so that
// headers need not include RtAudio.h.
#include <vector>

#include "sound/AudioApi.h"

// RtAudio's systems to try for `api`, in order: the one chosen, or PulseAudio
// (which PipeWire also serves), ALSA, JACK; none for Null.
std::vector<int> RtAudioApisFor(AudioApi api);
// Ours for one of RtAudio's; Default for any other.
AudioApi AudioApiOfRtAudio(int api);
