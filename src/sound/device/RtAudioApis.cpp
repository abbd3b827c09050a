#include "sound/device/RtAudioApis.h"

#include <RtAudio.h>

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
