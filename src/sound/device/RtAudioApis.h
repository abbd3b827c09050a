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

// Whether the JACK server that the environment names still answers: a client
// of its own opened and closed at once, never starting a server.
bool JackServerAnswers();

// Closing a JACK stream whose server has gone races RtAudio's own thread,
// which closes it too (started from JACK's shutdown notice): such an RtAudio
// object is neither closed nor destroyed, only set aside, reachable for the
// leak checker. `watch`, a JACK client of the same dead server, joins it.
void SetAsideDeadJackStream(std::unique_ptr<RtAudio> rt, void* watch = nullptr);

// Stops and closes `rt`'s stream and destroys it, unless it plays on a JACK
// server that has gone (known by `jackGone`, or found now), when it is set
// aside instead. False if RtAudio reported an error while closing.
bool CloseRtAudio(std::unique_ptr<RtAudio> rt, bool jackGone = false);
