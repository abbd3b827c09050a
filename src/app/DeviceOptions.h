#pragma once
// The command line: an optional document path, and the choices of MIDI and
// audio system where the defaults will not do.
//
//   kanvoxer [--midi-api=alsa|jack|all] [--audio-api=pulse|alsa|jack|null]
//            [--soundfont=PATH] [--lead=MS]
//            [--input-api=pulse|alsa|jack|null] [--input-device=NAME]
//            [--pitch-meter] [--pitch-log=PATH] [--lang=ja|en] [document.kvx]
//   kanvoxer --help | --version
//
// Each option may also come from the environment (KANVOXER_MIDI_API,
// KANVOXER_AUDIO_API, KANVOXER_SOUNDFONT, KANVOXER_LEAD, KANVOXER_INPUT_API,
// KANVOXER_INPUT_DEVICE); the command line wins, and an environment value
// that the command line overrides is not looked at.
//
// On the command line a bad value stops the start like an unknown option or
// a missing value (`error`: one line naming the option and what it takes;
// the program prints it and ends with status 2), since the user meant
// something the program would not do: "--lead=5", "--audio-api=foo", a
// --soundfont that names no readable SoundFont. A bad value in the
// environment keeps the default and is told in a message box at start
// (`environmentProblems`): a start from the desktop has no terminal.
//
// The options are one table in DeviceOptions.cpp (kOptions): name, value,
// environment variable, the line of --help and what the value sets. A new
// option is a new row there and its field here.
#include <QString>
#include <QStringList>
#include <functional>

struct DeviceOptions {
    QString midiApi;    // "alsa", "jack", "all"; empty: ALSA, then JACK
    QString audioApi;   // "pulse", "alsa", "jack", "null"; empty: the first that opens
    QString soundFont;  // empty: the installed General MIDI SoundFonts
    int leadMs = 0;     // 20..200 ms ahead of the play position; 0: the default
    // The pitch meter's input: given here, it is also kept in the profile.
    QString inputApi;         // "pulse", "alsa", "jack", "null"; empty: not given
    QString inputDevice;      // empty: not given
    bool pitchMeter = false;  // open the meter at start
    QString pitchLog;         // append the meter's readings to this CSV file
    // "ja" or "en"; empty: the profile's choice, else the desktop's
    // (app/Language.h). Any other value is an error: a start in a language
    // the user did not ask for would be no help.
    QString language;
    QString documentPath;  // the first argument that is not an option
    QStringList problems;  // one line per ignored argument or value
    // An unknown option, a missing value or a bad one, in one line: the
    // program prints it and ends with status 2 without opening a window.
    // Also in `problems`.
    QString error;
    // Environment values that were not used, one line each (also in
    // `problems`): ReportEnvironmentProblems tells them.
    QStringList environmentProblems;
    bool showHelp = false;     // -h, --help, -?
    bool showVersion = false;  // -v, --version
};

using EnvironmentReader = std::function<QString(const char* name)>;

// `arguments` without the program name, as QCoreApplication::arguments()
// gives them after Qt has taken its own (-platform and the like). A second
// path is reported and ignored: the program opens one document. After "--"
// every argument is a path.
DeviceOptions ParseDeviceOptions(const QStringList& arguments, const EnvironmentReader& env);

// The text of --help: usage, the options with their environment variables,
// and the document argument. The usage line names the program as it was
// started (QCoreApplication::arguments()).
QString DeviceOptionsHelp();
// The text of --version: "カンヴォクサ 1.65".
QString ProductVersionText();

// What a start with the raw command line (argv, before Qt has seen it) is
// for. Only StartKind::Window needs the window system: --help, --version and
// a bad option are answered on a terminal without a display too.
enum class StartKind {
    Window,          // the program itself
    Information,     // --help or --version: print, status 0
    BadCommandLine,  // an unknown option or a missing value: one line, status 2
};
StartKind ClassifyCommandLine(int argc, const char* const* argv);

// The process environment.
QString ReadEnvironment(const char* name);

// Tells `options.environmentProblems` in one message box, if there are any:
// "環境変数の値を使えないため、既定の値で起動します。" with one line each.
void ReportEnvironmentProblems(const DeviceOptions& options);

// Why `path` is no SoundFont the General MIDI synthesizer can load (no such
// file, not readable, not a RIFF "sfbk" file); empty when it is one.
QString SoundFontProblem(const QString& path);
