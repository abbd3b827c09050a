#pragma once
// The wave-output device for the chosen audio API: the RtAudio device, or
// the null device for "null".
#include <memory>

#include "sound/AudioApi.h"
#include "sound/WaveOutDevice.h"

std::unique_ptr<IWaveOutDevice> CreateWaveOutDevice(AudioApi api);
