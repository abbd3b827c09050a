#pragma once
// Serves the pitch meter command (Ctrl+M, the 設定 menu, the toolbar): the
// meter window opens beside the main window, and closes again; the command
// is checked while it is open. The settings come from the profile; an input
// named on the command line is used and kept there.
#include <QString>
#include <functional>
#include <memory>

#include "pitch/AudioCapture.h"
#include "pitch/PitchMeterSettings.h"

class CMainFrame;
class KeyboardView;
class CPitchMeterWindow;

struct PitchMeterOptions {
    QString outputApi;    // --audio-api: the input's system unless one is chosen
    QString inputApi;     // --input-api; empty: as the profile says
    QString inputDevice;  // --input-device; empty: as the profile says
    bool open = false;    // --pitch-meter
    QString logPath;      // --pitch-log
    // Makes the input; empty: RtAudio's, on the settings' system and device.
    std::function<std::unique_ptr<IAudioCapture>(const PitchMeterSettings&)> input;
};

// Makes the window (owned by `frame`) and gives the command its handler.
CPitchMeterWindow* ConnectPitchMeter(CMainFrame& frame, KeyboardView& view,
                                     const PitchMeterOptions& options);
