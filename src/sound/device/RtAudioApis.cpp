#include "sound/device/RtAudioApis.h"

#include <RtAudio.h>

#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

#include "sound/device/CJackClients.h"

namespace {

std::mutex g_setAsideLock;

void SetAside(std::unique_ptr<RtAudio> rt, std::unique_ptr<RtAudioSession> session) {
    static auto* streams = new std::vector<std::unique_ptr<RtAudio>>;
    static auto* sessions = new std::vector<std::unique_ptr<RtAudioSession>>;
    std::lock_guard<std::mutex> guard(g_setAsideLock);
    streams->push_back(std::move(rt));
    if (session) sessions->push_back(std::move(session));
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

int RtAudioSession::Run(void* output, void* input, unsigned int frames, double time,
                        unsigned int status, void* self) {
    auto* session = static_cast<RtAudioSession*>(self);
    // Counted before the flag is read: End clears the flag, then waits for
    // the count to reach 0.
    session->inside.fetch_add(1);
    int result = 0;
    if (session->live.load())
        result = session->callback(output, input, frames, time, status, session->user);
    else if (output)
        std::memset(output, 0, size_t(frames) * session->outputFrameBytes);
    session->inside.fetch_sub(1);
    return result;
}

void RtAudioSession::End() {
    live.store(false);
    while (inside.load() != 0) std::this_thread::yield();
}

bool CloseRtAudio(std::unique_ptr<RtAudio> rt, const void* owner,
                  std::unique_ptr<RtAudioSession> session) {
    if (session) session->End();
    if (!rt) return true;
    const bool jack = rt->getCurrentApi() == RtAudio::UNIX_JACK;
    if (jack && (CJackClients::IsGone(owner) || !CJackClients::ServerAnswers())) {
        SetAside(std::move(rt), std::move(session));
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
    if (jack && CJackClients::IsGone(owner)) SetAside(std::move(rt), std::move(session));
    CJackClients::Release(owner);
    return closed;
}
