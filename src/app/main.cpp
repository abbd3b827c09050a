// カンヴォクサ: a practice keyboard for singers.
#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/CProfile.h"
#include "app/CQuitSignals.h"
#include "app/CTranslations.h"
#include "app/DeviceOptions.h"
#include "app/MessageBox.h"
#include "app/ui/CRuziZidApp.h"
#include "app/ui/CommandTable.h"
#include "app/ui/DialogCommands.h"
#include "app/ui/QuestionBox.h"
#include "midi/CCombinedMidiDevices.h"
#include "midi/device/CFluidSynthOut.h"
#include "midi/device/CRtMidiDevices.h"
#include "pitch/ui/PitchMeterCommand.h"
#include "sound/AudioApi.h"
#include "sound/WaveOutMessages.h"
#include "sound/device/WaveOutDeviceFactory.h"
#include "view/ui/CRuziZidView.h"

namespace {

// The language of this start (app/Language.h): --lang, else the profile,
// else the desktop. Read before the translators exist, so the options are
// parsed again afterwards for their messages in that language.
UiLanguage StartLanguage(const QCoreApplication& app) {
    const DeviceOptions options = ParseDeviceOptions(app.arguments().mid(1), nullptr);
    return ChooseLanguage(options.language, CProfile().ReadLanguage(),
                          QLocale::system().uiLanguages());
}

void Print(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// --help, --version and a bad option: answered without a window system, so
// that they work on a terminal without a display.
int AnswerWithoutWindow(const DeviceOptions& options) {
    if (!options.error.isEmpty()) {
        Print(stderr, QStringLiteral("kanvoxer: %1 %2\n")
                          .arg(options.error,
                               QCoreApplication::translate(
                                   "DeviceOptions", "(--help でオプションの一覧を表示します)")));
        return 2;
    }
    if (options.showVersion && !options.showHelp)
        Print(stdout, ProductVersionText() + QLatin1Char('\n'));
    else
        Print(stdout, DeviceOptionsHelp());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (ClassifyCommandLine(argc, argv) != StartKind::Window) {
        QCoreApplication core(argc, argv);
        const CTranslations translations(core, StartLanguage(core));
        return AnswerWithoutWindow(ParseDeviceOptions(core.arguments().mid(1), &ReadEnvironment));
    }

    QApplication app(argc, argv);
    // Before any widget: every text is made in the chosen language.
    const CTranslations translations(app, StartLanguage(app));

    const DeviceOptions options = ParseDeviceOptions(app.arguments().mid(1), &ReadEnvironment);
    if (options.showHelp || options.showVersion || !options.error.isEmpty())
        return AnswerWithoutWindow(options);
    for (const QString& problem : options.problems)
        qWarning("kanvoxer: %s", qUtf8Printable(problem));

    SetMessageHandler(&ShowMessageBox);
    SetQuestionHandler(&ShowQuestionBox);
    // From here on SIGTERM and SIGINT close the window in order; until the
    // event loop runs they wait in the pipe.
    CQuitSignals quitSignals;

    // The devices are made only once the guard has let this start through.
    // MIDI Out device 0 is the program's own General MIDI synthesizer, so
    // that it sounds on a machine without MIDI hardware; the system's ports
    // follow.
    std::unique_ptr<CRtMidiDevices> systemMidi;
    std::unique_ptr<CCombinedMidiDevices> midiDevices;
    CRuziZidView* theView = nullptr;
    CRuziZidApp theApp([&]() -> CRuziZidView* {
        systemMidi = std::make_unique<CRtMidiDevices>(
            options.midiApi.isEmpty() ? std::vector<RtMidi::Api>{}
                                      : CRtMidiDevices::ApisFromName(options.midiApi));
        const CFluidSynthOut::AudioApi gmApi = CFluidSynthOut::AudioApiFromName(options.audioApi);
        const QString soundFont = options.soundFont;
        // Without any SoundFont the synthesizer still opens (the built-in
        // source needs an open MIDI Out), and the status line says that it
        // has no instruments.
        QString gmName = CFluidSynthOut::DisplayName();
        const QStringList fonts = CFluidSynthOut::SoundFontCandidates(soundFont);
        if (std::none_of(fonts.begin(), fonts.end(),
                         [](const QString& f) { return QFileInfo(f).isFile(); }))
            gmName += QCoreApplication::translate("CFluidSynthOut", "（音色ファイルなし）");
        // Device 0's name carries a mark while its sound goes nowhere (its
        // audio did not open, or was lost later). Any thread: the name and
        // the status line change on the UI thread.
        auto markNoAudio = [gmName, &midiDevices, &theView](bool noAudio) {
            CRuziZidView* view = theView;
            // With the view as the context, a notice left when it is gone is dropped.
            QMetaObject::invokeMethod(
                view ? static_cast<QObject*>(view) : qApp,
                [gmName, noAudio, devices = midiDevices.get(), view] {
                    devices->SetFirstName(noAudio ? gmName + NoAudioOutputMark() : gmName);
                    if (!view) return;
                    view->UpdateMidiOutText();
                    view->DrawView();
                },
                Qt::QueuedConnection);
        };
        midiDevices = std::make_unique<CCombinedMidiDevices>(
            systemMidi.get(), gmName,
            [gmApi, soundFont, markNoAudio](IMidiNotify* notify) -> std::unique_ptr<IMidiOutPort> {
                auto gm = CFluidSynthOut::Open(notify, gmApi, soundFont);
                markNoAudio(gm->OnNullDevice());
                gm->SetAudioLostHandler([markNoAudio] { markNoAudio(true); });
                return gm;
            });
        auto* view = new CRuziZidView(midiDevices.get());
        theView = view;
        AudioApi audioApi = AudioApi::Default;
        ParseAudioApi(options.audioApi, &audioApi);  // unknown names were reported above
        view->SetWaveOutDevice(CreateWaveOutDevice(audioApi));
        if (options.leadMs > 0) view->m_nLeadMilliseconds = uint32_t(options.leadMs);
        return view;
    });
    PitchMeterOptions meter;
    meter.outputApi = options.audioApi;
    meter.inputApi = options.inputApi;
    meter.inputDevice = options.inputDevice;
    meter.open = options.pitchMeter;
    meter.logPath = options.pitchLog;
    theApp.SetFrameSetup([meter](CMainFrame& frame, CRuziZidView& view) {
        ConnectDialogCommands(frame, view);
        ConnectPitchMeter(frame, view, meter);
    });
    QObject::connect(&quitSignals, &CQuitSignals::quitRequested, &theApp,
                     &CRuziZidApp::CloseOnRequest);
    if (!theApp.InitInstance(options.documentPath)) return theApp.ExitCode();
    // A request while the window came up (a message box ran events) has
    // closed it already; the event loop would not see it.
    if (theApp.QuitRequested()) return 0;
    const int result = app.exec();
    return result;
}
