#pragma once
// Which audio system the wave stream plays on, as chosen on the command line
// (--audio-api=pulse|alsa|jack|null) or left to the default: PulseAudio
// (which PipeWire also serves), then ALSA, then JACK, the first that opens.
#include <QString>

enum class AudioApi { Default, Pulse, Alsa, Jack, Null };

// Accepts "pulse", "alsa", "jack", "null" and "default" (any case, spaces
// around ignored); false and `api` untouched for anything else.
bool ParseAudioApi(const QString& text, AudioApi* api);
QString AudioApiName(AudioApi api);
