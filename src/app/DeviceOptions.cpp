#include "app/DeviceOptions.h"

#include <QtGlobal>

namespace {

const QStringList kMidiApis = {QStringLiteral("alsa"), QStringLiteral("jack"),
                               QStringLiteral("all")};
const QStringList kAudioApis = {QStringLiteral("pulse"), QStringLiteral("alsa"),
                                QStringLiteral("jack"), QStringLiteral("null"),
                                QStringLiteral("default")};
constexpr int kMinLeadMs = 20;
constexpr int kMaxLeadMs = 200;

// Applies one setting, from the command line or the environment.
void Apply(DeviceOptions& o, const QString& name, const QString& rawValue, const QString& from) {
    const QString value = rawValue.trimmed();
    const QString lower = value.toLower();
    if (name == QLatin1String("midi-api")) {
        if (kMidiApis.contains(lower))
            o.midiApi = lower;
        else
            o.problems << QStringLiteral("%1: unknown MIDI system '%2' (alsa, jack, all)")
                              .arg(from, value);
    } else if (name == QLatin1String("audio-api")) {
        if (kAudioApis.contains(lower))
            o.audioApi = lower == QLatin1String("default") ? QString() : lower;
        else
            o.problems << QStringLiteral("%1: unknown audio system '%2' (pulse, alsa, jack, null)")
                              .arg(from, value);
    } else if (name == QLatin1String("input-api")) {
        if (kAudioApis.contains(lower))
            o.inputApi = lower == QLatin1String("default") ? QString() : lower;
        else
            o.problems << QStringLiteral("%1: unknown audio system '%2' (pulse, alsa, jack, null)")
                              .arg(from, value);
    } else if (name == QLatin1String("input-device")) {
        o.inputDevice = value;
    } else if (name == QLatin1String("pitch-log")) {
        if (value.isEmpty())
            o.problems << QStringLiteral("%1: a file name is needed").arg(from);
        else
            o.pitchLog = value;
    } else if (name == QLatin1String("soundfont")) {
        o.soundFont = value;
    } else if (name == QLatin1String("lead")) {
        bool ok = false;
        const int ms = value.toInt(&ok);
        if (ok && ms >= kMinLeadMs && ms <= kMaxLeadMs)
            o.leadMs = ms;
        else
            o.problems << QStringLiteral("%1: the lead must be %2 to %3 ms, not '%4'")
                              .arg(from)
                              .arg(kMinLeadMs)
                              .arg(kMaxLeadMs)
                              .arg(value);
    }
}

}  // namespace

DeviceOptions ParseDeviceOptions(const QStringList& arguments, const EnvironmentReader& env) {
    DeviceOptions o;
    const struct {
        const char* variable;
        const char* option;
    } kEnvironment[] = {{"KANVOXER_MIDI_API", "midi-api"},
                        {"KANVOXER_AUDIO_API", "audio-api"},
                        {"KANVOXER_SOUNDFONT", "soundfont"},
                        {"KANVOXER_LEAD", "lead"},
                        {"KANVOXER_INPUT_API", "input-api"},
                        {"KANVOXER_INPUT_DEVICE", "input-device"}};
    if (env) {
        for (const auto& e : kEnvironment) {
            const QString value = env(e.variable);
            if (!value.isEmpty())
                Apply(o, QLatin1String(e.option), value, QLatin1String(e.variable));
        }
    }

    bool onlyPaths = false;  // after "--" every argument is a path
    for (const QString& arg : arguments) {
        if (!onlyPaths && arg == QLatin1String("--")) {
            onlyPaths = true;
            continue;
        }
        if (!onlyPaths && arg.startsWith(QLatin1String("--"))) {
            const qsizetype eq = arg.indexOf(QLatin1Char('='));
            const QString name = arg.mid(2, eq < 0 ? -1 : eq - 2);
            static const QStringList kKnown = {
                QStringLiteral("midi-api"),  QStringLiteral("audio-api"),
                QStringLiteral("soundfont"), QStringLiteral("lead"),
                QStringLiteral("input-api"), QStringLiteral("input-device"),
                QStringLiteral("pitch-log")};
            // The one option without a value.
            if (arg == QLatin1String("--pitch-meter")) {
                o.pitchMeter = true;
                continue;
            }
            if (!kKnown.contains(name) || eq < 0) {
                o.problems << QStringLiteral("unknown option '%1'").arg(arg);
                continue;
            }
            Apply(o, name, arg.mid(eq + 1), QLatin1String("--") + name);
            continue;
        }
        if (o.documentPath.isEmpty())
            o.documentPath = arg;
        else
            o.problems << QStringLiteral("only one document is opened; '%1' is ignored").arg(arg);
    }
    return o;
}

QString ReadEnvironment(const char* name) { return qEnvironmentVariable(name); }
