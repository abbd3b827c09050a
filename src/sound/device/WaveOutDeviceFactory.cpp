#include "sound/device/WaveOutDeviceFactory.h"

#include "sound/CNullWaveOutDevice.h"
#include "sound/device/CRtAudioWaveOutDevice.h"

std::unique_ptr<IWaveOutDevice> CreateWaveOutDevice(AudioApi api) {
    if (api == AudioApi::Null) return std::make_unique<CNullWaveOutDevice>();
    return std::make_unique<CRtAudioWaveOutDevice>(api);
}
