#include "sound/device/RtAudioApis.h"

#include <RtAudio.h>

#include <exception>
#include <mutex>

#include "sound/device/CJackClients.h"

namespace {

std::mutex g_setAsideLock;

void SetAside(std::unique_ptr<RtAudio> rt) {
    static auto* streams = new std::vector<std::unique_ptr<RtAudio>>;
    std::lock_guard<std::mutex> guard(g_setAsideLock);
    streams->push_back(std::move(rt));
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

bool CloseRtAudio(std::unique_ptr<RtAudio> rt, const void* owner) {
    if (!rt) return true;
    const bool jack = rt->getCurrentApi() == RtAudio::UNIX_JACK;
    if (jack && (CJackClients::IsGone(owner) || !CJackClients::ServerAnswers())) {
        SetAside(std::move(rt));
        CJackClients::Release(owner);
        return true;
    }
    bool closed = true;
    try {
        if (rt->isStreamRunning()) rt->abortStream();
        if (rt->isStreamOpen()) rt->closeStream();
    } catch (const std::exception&) {
        closed = false;
    }
    // A server that went meanwhile found libjack left alone (CJackClients),
    // but the client's own threads may still be on their way out of the
    // stream's callbacks.
    if (jack && CJackClients::IsGone(owner)) SetAside(std::move(rt));
    CJackClients::Release(owner);
    return closed;
}
