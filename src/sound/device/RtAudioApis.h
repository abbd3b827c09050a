#pragma once
// Our names of the audio systems and RtAudio's, for the output stream and the
// pitch meter's capture alike. RtAudio::Api values travel as int, so that
// headers need not include RtAudio.h.
#include <memory>
#include <vector>

#include "sound/AudioApi.h"

class RtAudio;

// RtAudio's systems to try for `api`, in order: the one chosen, or PulseAudio
// (which PipeWire also serves), ALSA, JACK; none for Null.
std::vector<int> RtAudioApisFor(AudioApi api);
// Ours for one of RtAudio's; Default for any other.
AudioApi AudioApiOfRtAudio(int api);

// Stops and closes `rt`'s stream and destroys it. A JACK stream whose
// server has gone (its client told so, see CJackClients, or the server not
// answering now) is neither stopped, closed nor destroyed, only set aside for
// the life of the process, reachable for the leak checker: libjack would
// talk to a server that is no longer there. `owner` is the one the stream's
// JACK client was opened for (CJackClients::OwnerScope). False if RtAudio
// reported an error while closing.
bool CloseRtAudio(std::unique_ptr<RtAudio> rt, const void* owner);
