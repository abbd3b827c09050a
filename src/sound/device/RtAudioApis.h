#pragma once
// Our names of the audio systems and RtAudio's, for the output stream and the
// pitch meter's capture alike. RtAudio::Api values travel as int, so that
// headers need not include RtAudio.h.
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "sound/AudioApi.h"

class RtAudio;

// RtAudio's systems to try for `api`, in order: the one chosen, or PulseAudio
// (which PipeWire also serves), ALSA, JACK; none for Null.
std::vector<int> RtAudioApisFor(AudioApi api);
// Ours for one of RtAudio's; Default for any other.
AudioApi AudioApiOfRtAudio(int api);

// What RtAudio's callback reaches instead of its owner: the owner's callback
// runs only while the session is live. A stream set aside (its JACK server
// gone, or going) keeps its session, ended: should libjack still run a cycle
// of it, the callback finds the owner gone and plays silence.
struct RtAudioSession {
    using Callback = int (*)(void* output, void* input, unsigned int frames, double time,
                             unsigned int status, void* user);
    Callback callback = nullptr;
    void* user = nullptr;
    size_t outputFrameBytes = 0;  // of the interleaved output, to silence it
    std::atomic<bool> live{true};
    std::atomic<int> inside{0};

    // RtAudio's callback thread: the owner's callback, or silence.
    static int Run(void* output, void* input, unsigned int frames, double time, unsigned int status,
                   void* self);
    // From now on the owner's callback is not called; waits for a call
    // under way.
    void End();
};

// Stops and closes `rt`'s stream and destroys it, and ends `session`. A
// JACK stream whose server has gone (its client told so, see CJackClients,
// or the server not answering now) is neither stopped, closed nor
// destroyed, only set aside for the life of the process with its session,
// reachable for the leak checker: libjack would talk to a server that is no
// longer there. `owner` is the one the stream's JACK client was opened for
// (CJackClients::OwnerScope). False if RtAudio reported an error while
// closing.
bool CloseRtAudio(std::unique_ptr<RtAudio> rt, const void* owner,
                  std::unique_ptr<RtAudioSession> session);
