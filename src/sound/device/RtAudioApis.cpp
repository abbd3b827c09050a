#include "sound/device/RtAudioApis.h"

#include <RtAudio.h>
#include <jack/jack.h>

#include <exception>
#include <mutex>

namespace {

struct SetAsideStreams {
    std::vector<std::unique_ptr<RtAudio>> streams;
    std::vector<jack_client_t*> watches;
};

std::mutex g_setAsideLock;

SetAsideStreams& SetAside() {
    static auto* list = new SetAsideStreams;
    return *list;
}

}  // namespace

std::vector<int> RtAudioApisFor(AudioApi api) {
    switch (api) {
        case AudioApi::Pulse:
            return {RtAudio::LINUX_PULSE};
        case AudioApi::Alsa:
            return {RtAudio::LINUX_ALSA};
        case AudioApi::Jack:
            return {RtAudio::UNIX_JACK};
        case AudioApi::Null:
            return {};
        case AudioApi::Default:
            break;
    }
    return {RtAudio::LINUX_PULSE, RtAudio::LINUX_ALSA, RtAudio::UNIX_JACK};
}

AudioApi AudioApiOfRtAudio(int api) {
    switch (api) {
        case RtAudio::LINUX_PULSE:
            return AudioApi::Pulse;
        case RtAudio::LINUX_ALSA:
            return AudioApi::Alsa;
        case RtAudio::UNIX_JACK:
            return AudioApi::Jack;
        default:
            return AudioApi::Default;
    }
}

bool JackServerAnswers() {
    jack_status_t status;
    jack_client_t* probe = jack_client_open("kanvoxer-probe", JackNoStartServer, &status);
    if (!probe) return false;
    jack_client_close(probe);
    return true;
}

void SetAsideDeadJackStream(std::unique_ptr<RtAudio> rt, void* watch) {
    std::lock_guard<std::mutex> guard(g_setAsideLock);
    if (rt) SetAside().streams.push_back(std::move(rt));
    if (watch) SetAside().watches.push_back(static_cast<jack_client_t*>(watch));
}

bool CloseRtAudio(std::unique_ptr<RtAudio> rt, bool jackGone) {
    if (!rt) return true;
    if (rt->getCurrentApi() == RtAudio::UNIX_JACK && (jackGone || !JackServerAnswers())) {
        SetAsideDeadJackStream(std::move(rt));
        return true;
    }
    // A server that goes from here on finds the stream stopped, and RtAudio
    // then leaves the closing to us.
    bool closed = true;
    try {
        if (rt->isStreamRunning()) rt->abortStream();
        if (rt->isStreamOpen()) rt->closeStream();
    } catch (const std::exception&) {
        closed = false;
    }
    return closed;
}
