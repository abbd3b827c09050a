#pragma once
// The command line: an optional document path, and the choices of MIDI and
// audio system where the defaults will not do.
//
//   kanvoxer [--midi-api=alsa|jack|all] [--audio-api=pulse|alsa|jack|null]
//            [--soundfont=PATH] [--lead=MS]
//            [--input-api=pulse|alsa|jack|null] [--input-device=NAME]
//            [--pitch-meter] [--pitch-log=PATH] [document.kvx]
//
// Each option may also come from the environment (KANVOXER_MIDI_API,
// KANVOXER_AUDIO_API, KANVOXER_SOUNDFONT, KANVOXER_LEAD, KANVOXER_INPUT_API,
// KANVOXER_INPUT_DEVICE); the command line wins. A value the program does
// not know is reported and the default kept.
#include <QString>
#include <QStringList>
#include <functional>

struct DeviceOptions {
    QString midiApi;    // "alsa", "jack", "all"; empty: ALSA, then JACK
    QString audioApi;   // "pulse", "alsa", "jack", "null"; empty: the first that opens
    QString soundFont;  // empty: the installed General MIDI SoundFonts
    int leadMs = 0;     // 20..200 ms ahead of the play position; 0: the default
    // The pitch meter's input: given here, it is also kept in the profile.
    QString inputApi;     // "pulse", "alsa", "jack", "null"; empty: not given
    QString inputDevice;  // empty: not given
    bool pitchMeter = false;  // open the meter at start
    QString pitchLog;         // append the meter's readings to this CSV file
    QString documentPath;  // the first argument that is not an option
    QStringList problems;  // one line per ignored argument or value
};

using EnvironmentReader = std::function<QString(const char* name)>;

// `arguments` without the program name, as QCoreApplication::arguments()
// gives them after Qt has taken its own (-platform and the like). A second
// path is reported and ignored: the program opens one document.
DeviceOptions ParseDeviceOptions(const QStringList& arguments, const EnvironmentReader& env);

// The process environment.
QString ReadEnvironment(const char* name);
