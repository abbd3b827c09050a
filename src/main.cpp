// カンヴォクサ: a practice keyboard for singers.
#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QTranslator>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/CProfile.h"
#include "app/CQuitSignals.h"
#include "app/CTranslations.h"
#include "app/DeviceOptions.h"
#include "base/MessageBox.h"
#include "app/ui/Application.h"
#include "app/ui/CommandTable.h"
#include "app/ui/DialogCommands.h"
#include "app/ui/QuestionBox.h"
#include "midi/CCombinedMidiDevices.h"
#include "midi/device/CFluidSynthOut.h"
#include "midi/device/CRtMidiDevices.h"
#include "performance/Performance.h"
#include "app/ui/PitchMeterCommand.h"
#include "sound/AudioApi.h"
#include "sound/WaveOutMessages.h"
#include "sound/device/WaveOutDeviceFactory.h"
#include "keyboard/ui/KeyboardView.h"

namespace {

// The command line as given, before Qt has taken its own options off it.
QStringList RawArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc && argv[i]; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The language of this start (app/Language.h): --lang, else the profile,
// else the desktop. Read before the translators exist, so the options are
// parsed again afterwards for their messages in that language.
UiLanguage StartLanguage(const QStringList& arguments) {
    const DeviceOptions options = ParseDeviceOptions(arguments, nullptr);
    return ChooseLanguage(options.language, CProfile().ReadLanguage(),
                          QLocale::system().uiLanguages());
}

void Print(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Qt ends a start that reaches no display with a fatal message of several
// lines and abort() (a core dump). While the QApplication is being made, its
// messages are held back: a fatal one gives way to one line of ours and
// status 1; the others are let through once the application stands.
namespace displayless {

QString g_line;
QtMessageHandler g_previous = nullptr;
struct Held {
    QtMsgType type;
    QByteArray category;
    QString text;
};
std::vector<Held> g_held;

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        Print(stderr, g_line);
        std::_Exit(1);
    }
    g_held.push_back({type, context.category, text});
}

// Made before the QApplication, so in the language of the start through a
// translator of its own.
void Prepare(UiLanguage language) {
    static const char* const kNoDisplay =
        QT_TRANSLATE_NOOP("main",
                          "kanvoxer: 画面に接続できないため起動できません (DISPLAY も "
                          "WAYLAND_DISPLAY もありません)\n");
    static const char* const kDisplay =
        QT_TRANSLATE_NOOP("main", "kanvoxer: 画面 %1 に接続できないため起動できません\n");
    const QString x11 = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    const char* source = x11.isEmpty() && wayland.isEmpty() ? kNoDisplay : kDisplay;
    QTranslator translator;
    const QString file = CTranslations::ProgramTranslation(language);
    QString text = file.isEmpty() || !translator.load(file) ? QString::fromUtf8(source)
                                                            : translator.translate("main", source);
    if (text.isEmpty()) text = QString::fromUtf8(source);
    g_line = text.contains(QLatin1String("%1")) ? text.arg(x11.isEmpty() ? wayland : x11) : text;
    g_previous = qInstallMessageHandler(&Hold);
}

void LetThrough() {
    qInstallMessageHandler(g_previous);
    for (const Held& held : g_held) {
        const QMessageLogContext context(nullptr, 0, nullptr, held.category.constData());
        if (g_previous) g_previous(held.type, context, held.text);
    }
    g_held.clear();
}

}  // namespace displayless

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
    const UiLanguage language = StartLanguage(RawArguments(argc, argv));
    if (ClassifyCommandLine(argc, argv) != StartKind::Window) {
        QCoreApplication core(argc, argv);
        const CTranslations translations(core, language);
        return AnswerWithoutWindow(ParseDeviceOptions(core.arguments().mid(1), &ReadEnvironment));
    }

    displayless::Prepare(language);
    QApplication app(argc, argv);
    displayless::LetThrough();
    // Before any widget: every text is made in the chosen language.
    const CTranslations translations(app, language);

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
    Performance* thePerformance = nullptr;
    Application theApp([&]() -> std::unique_ptr<Performance> {
        // A desktop start has no terminal for what the environment got wrong.
        ReportEnvironmentProblems(options);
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
        auto markNoAudio = [gmName, &midiDevices, &thePerformance](bool noAudio) {
            Performance* performance = thePerformance;
            auto rename = [gmName, noAudio, devices = midiDevices.get(), performance] {
                devices->SetFirstName(noAudio ? gmName + NoAudioOutputMark() : gmName);
                if (!performance) return;
                performance->UpdateMidiOutText();
                performance->NotifyStatusChanged();
            };
            // Through the performance, a notice left when it is gone is dropped.
            if (performance)
                performance->PostToUiThread(rename);
            else
                QMetaObject::invokeMethod(qApp, rename, Qt::QueuedConnection);
        };
        midiDevices = std::make_unique<CCombinedMidiDevices>(
            systemMidi.get(), gmName,
            [gmApi, soundFont, markNoAudio]() -> std::unique_ptr<IMidiOutPort> {
                auto gm = CFluidSynthOut::Open(gmApi, soundFont);
                markNoAudio(gm->OnNullDevice());
                gm->SetAudioLostHandler([markNoAudio] { markNoAudio(true); });
                return gm;
            });
        // MIDI In and Out open once the window shows (below). MIDI Out is
        // device 0, whose name needs no list: the first paint has it.
        midiDevices->Hold(true);
        auto performance = std::make_unique<Performance>(midiDevices.get());
        thePerformance = performance.get();
        AudioApi audioApi = AudioApi::Default;
        ParseAudioApi(options.audioApi, &audioApi);  // the options hold known names only
        performance->SetWaveOutDevice(CreateWaveOutDevice(audioApi));
        if (options.leadMs > 0) performance->SetLeadMilliseconds(uint32_t(options.leadMs));
        return performance;
    });
    PitchMeterOptions meter;
    meter.outputApi = options.audioApi;
    meter.inputApi = options.inputApi;
    meter.inputDevice = options.inputDevice;
    meter.open = options.pitchMeter;
    meter.logPath = options.pitchLog;
    theApp.SetFrameSetup([meter](CMainFrame& frame, KeyboardView& view) {
        ConnectDialogCommands(frame, view);
        ConnectPitchMeter(frame, view, meter);
    });
    // The devices held at the view's creation: the system's MIDI ports
    // listed, MIDI In and Out opened, as the connect command opens them.
    theApp.SetAfterShow([&midiDevices](KeyboardView& view) {
        midiDevices->Hold(false);
        view.Perf().OnConnect();
    });
    QObject::connect(&quitSignals, &CQuitSignals::quitRequested, &theApp,
                     &Application::CloseOnRequest);
    if (!theApp.InitInstance(options.documentPath)) return theApp.ExitCode();
    // A request while the window came up (a message box ran events) has
    // closed it already; the event loop would not see it.
    if (theApp.QuitRequested()) return 0;
    const int result = app.exec();
    return result;
}
