#include "sound/AudioApi.h"

namespace {
struct Named {
    const char* name;
    AudioApi api;
};
constexpr Named kApis[] = {{"default", AudioApi::Default},
                           {"pulse", AudioApi::Pulse},
                           {"alsa", AudioApi::Alsa},
                           {"jack", AudioApi::Jack},
                           {"null", AudioApi::Null}};
}  // namespace

bool ParseAudioApi(const QString& text, AudioApi* api) {
    const QString key = text.trimmed().toLower();
    for (const Named& n : kApis)
        if (key == QLatin1String(n.name)) {
            *api = n.api;
            return true;
        }
    return false;
}

QString AudioApiName(AudioApi api) {
    for (const Named& n : kApis)
        if (n.api == api) return QLatin1String(n.name);
    return {};
}
