#include "app/ui/PitchMeterCommand.h"

#include <QTimer>

#include "app/CProfile.h"
#include "app/CommandIds.h"
#include "app/ui/CMainFrame.h"
#include "pitch/device/CRtAudioCapture.h"
#include "pitch/ui/CPitchMeterSettingsDialog.h"
#include "pitch/ui/CPitchMeterWindow.h"
#include "sound/AudioApi.h"
#include "keyboard/ui/KeyboardView.h"

namespace {

// The system the input uses: the one chosen for it, else the output's.
AudioApi InputApi(const QString& chosen, const QString& output) {
    AudioApi api = AudioApi::Default;
    ParseAudioApi(chosen.isEmpty() ? output : chosen, &api);
    return api;
}

}  // namespace

CPitchMeterWindow* ConnectPitchMeter(CMainFrame& frame, KeyboardView& view,
                                     const PitchMeterOptions& options) {
    PitchMeterSettings settings = CProfile().ReadPitchMeterSettings();
    if (!options.inputApi.isEmpty() || !options.inputDevice.isEmpty()) {
        if (!options.inputApi.isEmpty()) settings.inputApi = options.inputApi;
        if (!options.inputDevice.isEmpty()) settings.inputDevice = options.inputDevice;
        CProfile().WritePitchMeterSettings(settings);
    }
    const QString output = options.outputApi;
    CPitchMeterWindow::DeviceFactory input = options.input;
    if (!input)
        input = [output](const PitchMeterSettings& s) -> std::unique_ptr<IAudioCapture> {
            const AudioApi api = InputApi(s.inputApi, output);
            if (api == AudioApi::Null) return nullptr;  // no input, on purpose
            return std::make_unique<CRtAudioCapture>(api, s.inputDevice);
        };
    auto* window = new CPitchMeterWindow(view.Perf().TargetSource(), std::move(input), &frame);
    window->SetSettings(settings);
    window->SetLogPath(options.logPath);
    window->SetSettingsDialog([window, output](PitchMeterSettings& s) {
        return CPitchMeterSettingsDialog::Edit(
            s,
            [output](const QString& api) {
                return CRtAudioCapture::InputDevices(InputApi(api, output));
            },
            window);
    });
    QObject::connect(window, &CPitchMeterWindow::settingsChanged,
                     [](const PitchMeterSettings& s) { CProfile().WritePitchMeterSettings(s); });
    CMainFrame* f = &frame;
    QObject::connect(window, &CPitchMeterWindow::visibilityChanged, f,
                     [f] { f->UpdateCommandStates(); });
    frame.SetCommandHandler(CommandId::PitchMeter, [window] {
        if (window->isVisible() && !window->isMinimized()) {
            window->close();
            return;
        }
        window->showNormal();
        window->raise();
        window->activateWindow();
    });
    frame.SetCommandCheck(CommandId::PitchMeter,
                          [window] { return window->isVisible() && !window->isMinimized(); });
    // After start-up, once the main window is up.
    if (options.open) QTimer::singleShot(0, window, [f] { f->RunCommand(CommandId::PitchMeter); });
    return window;
}
