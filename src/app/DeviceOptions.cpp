#include "app/DeviceOptions.h"

#include <unistd.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <cerrno>

#include "app/Language.h"
#include "base/MessageBox.h"
#include "app/ProductVersion.h"

namespace {

constexpr int kMinLeadMs = 20;
constexpr int kMaxLeadMs = 200;

// Sets what one option stands for, from the command line or the environment
// (`from` names which, for the report of a bad value).
using ApplyOption = void (*)(DeviceOptions& o, const QString& value, const QString& from);

struct OptionRow {
    const char* name;         // --name=VALUE
    const char* valueName;    // shown in --help; nullptr: a switch without a value
    const char* environment;  // the variable that sets it too; nullptr: none
    const char* description;  // the line of --help
    ApplyOption apply;
};

// A value that cannot be used: on the command line (`from` is "--name") it
// stops the start, the first such value being the one told; from the
// environment it keeps the default and is told at start.
void Refuse(DeviceOptions& o, const QString& from, const QString& text) {
    o.problems << text;
    if (!from.startsWith(QLatin1String("--")))
        o.environmentProblems << text;
    else if (o.error.isEmpty())
        o.error = text;
}

void ApplyMidiApi(DeviceOptions& o, const QString& value, const QString& from) {
    const QString lower = value.toLower();
    if (lower == QLatin1String("alsa") || lower == QLatin1String("jack") ||
        lower == QLatin1String("all"))
        o.midiApi = lower;
    else
        Refuse(o, from,
               QCoreApplication::translate(
                   "DeviceOptions", "%1: MIDI のシステム '%2' は使えません (alsa, jack, all)")
                   .arg(from, value));
}

// For the output's system and the pitch meter's input alike.
template <QString DeviceOptions::*field>
void ApplyAudioApi(DeviceOptions& o, const QString& value, const QString& from) {
    const QString lower = value.toLower();
    static const QStringList kKnown = {QStringLiteral("pulse"), QStringLiteral("alsa"),
                                       QStringLiteral("jack"), QStringLiteral("null")};
    if (kKnown.contains(lower))
        o.*field = lower;
    else if (lower == QLatin1String("default"))
        (o.*field).clear();
    else
        Refuse(
            o, from,
            QCoreApplication::translate(
                "DeviceOptions", "%1: 音声のシステム '%2' は使えません (pulse, alsa, jack, null)")
                .arg(from, value));
}

void ApplyPitchLog(DeviceOptions& o, const QString& value, const QString& from) {
    if (value.isEmpty())
        Refuse(
            o, from,
            QCoreApplication::translate("DeviceOptions", "%1: 記録するファイルの名前がありません")
                .arg(from));
    else
        o.pitchLog = value;
}

void ApplySoundFont(DeviceOptions& o, const QString& value, const QString& from) {
    const QString problem = SoundFontProblem(value);
    if (problem.isEmpty())
        o.soundFont = value;
    else
        Refuse(o, from,
               QCoreApplication::translate("DeviceOptions", "%1: SoundFont '%2' は使えません (%3)")
                   .arg(from, value, problem));
}

// For an option that is a text taken as it is (a path, a device name).
template <QString DeviceOptions::*field>
void SetText(DeviceOptions& o, const QString& value, const QString&) {
    o.*field = value;
}

// For a switch: on when given on the command line, or in the environment as
// anything but "0", "no", "false" or "off".
template <bool DeviceOptions::*field>
void SetSwitch(DeviceOptions& o, const QString& value, const QString&) {
    static const QStringList kOff = {QStringLiteral("0"), QStringLiteral("no"),
                                     QStringLiteral("false"), QStringLiteral("off")};
    o.*field = !kOff.contains(value.toLower());
}

void ApplyLanguage(DeviceOptions& o, const QString& value, const QString& from) {
    UiLanguage language = UiLanguage::Japanese;
    if (ParseLanguage(value, &language)) {
        o.language = LanguageCode(language);
        return;
    }
    Refuse(o, from,
           QCoreApplication::translate("DeviceOptions", "%1: 言語 '%2' は使えません (ja, en)")
               .arg(from, value));
}

void ApplyLead(DeviceOptions& o, const QString& value, const QString& from) {
    bool ok = false;
    const int ms = value.toInt(&ok);
    if (ok && ms >= kMinLeadMs && ms <= kMaxLeadMs)
        o.leadMs = ms;
    else
        Refuse(o, from,
               QCoreApplication::translate("DeviceOptions",
                                           "%1: 先読みは %2 から %3 ミリ秒です ('%4' は使えません)")
                   .arg(from)
                   .arg(kMinLeadMs)
                   .arg(kMaxLeadMs)
                   .arg(value));
}

// One row per option, in the order of --help. An option that takes its
// value as it is, or a switch, needs only its row and its field:
//   {"input-device", "NAME", "KANVOXER_INPUT_DEVICE", QT_TRANSLATE_NOOP(...),
//    &SetText<&DeviceOptions::inputDevice>},
const OptionRow kOptions[] = {
    {"midi-api", "alsa|jack|all", "KANVOXER_MIDI_API",
     QT_TRANSLATE_NOOP("DeviceOptions",
                       "MIDI 機器を探すシステム。省略すると ALSA と JACK の両方から探します。"),
     &ApplyMidiApi},
    {"audio-api", "pulse|alsa|jack|null", "KANVOXER_AUDIO_API",
     QT_TRANSLATE_NOOP(
         "DeviceOptions",
         "音を出すシステム。省略すると開けるものを順に試します。null は音を出しません。"),
     &ApplyAudioApi<&DeviceOptions::audioApi>},
    {"soundfont", "PATH", "KANVOXER_SOUNDFONT",
     QT_TRANSLATE_NOOP(
         "DeviceOptions",
         "General MIDI 音源に使う SoundFont (.sf2)。省略するとインストール済みのものを使います。"),
     &ApplySoundFont},
    {"lead", "MS", "KANVOXER_LEAD",
     QT_TRANSLATE_NOOP("DeviceOptions",
                       "オリジナル音源が先に用意しておく音の長さを固定します (20〜200 ミリ秒)。"
                       "省略すると次の周期から鳴らし、音が途切れたときだけ長くします。"),
     &ApplyLead},
    {"input-api", "pulse|alsa|jack|null", "KANVOXER_INPUT_API",
     QT_TRANSLATE_NOOP("DeviceOptions",
                       "音程メーターが声を聞くシステム。省略すると設定のまま、"
                       "設定がなければ音を出すシステムと同じです。指定は設定に残ります。"),
     &ApplyAudioApi<&DeviceOptions::inputApi>},
    {"input-device", "NAME", "KANVOXER_INPUT_DEVICE",
     QT_TRANSLATE_NOOP("DeviceOptions",
                       "音程メーターの入力デバイスの名前 (一部でも可)。省略すると設定のまま、"
                       "設定がなければ既定の入力です。指定は設定に残ります。"),
     &SetText<&DeviceOptions::inputDevice>},
    {"pitch-meter", nullptr, nullptr,
     QT_TRANSLATE_NOOP("DeviceOptions", "起動時に音程メーターを開きます。"),
     &SetSwitch<&DeviceOptions::pitchMeter>},
    {"pitch-log", "PATH", nullptr,
     QT_TRANSLATE_NOOP("DeviceOptions",
                       "音程メーターが聞いている間、測った音程をこの CSV ファイルに書き足します。"),
     &ApplyPitchLog},
    {"lang", "ja|en", nullptr,
     QT_TRANSLATE_NOOP("DeviceOptions",
                       "表示の言語 (日本語 ja、英語 en)。省略すると設定のまま、"
                       "設定がなければデスクトップの言語です。"),
     &ApplyLanguage},
};

// Qt's own options, which QApplication takes off the command line, so that
// a start that has not made it yet (--help without a display) does not call
// them unknown. Not in --help.
const char* const kQtOptionsWithValue[] = {"platform",
                                           "platformpluginpath",
                                           "platformtheme",
                                           "plugin",
                                           "qwindowgeometry",
                                           "geometry",
                                           "qwindowtitle",
                                           "title",
                                           "qwindowicon",
                                           "icon",
                                           "session",
                                           "display",
                                           "name",
                                           "style",
                                           "stylesheet",
                                           "qmljsdebugger"};
const char* const kQtSwitches[] = {"reverse", "widgetcount", "nograb",
                                   "dograb",  "testability", "sync"};

const QStringList kHelpNames = {QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")};
const QStringList kVersionNames = {QStringLiteral("v"), QStringLiteral("version")};

// The parser with every option of the table, and --help and --version.
void SetUpParser(QCommandLineParser& parser) {
    // "-help" is read as --help, not as -h -e -l -p.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QCoreApplication::translate("DeviceOptions", "カンヴォクサ: 歌の練習のためのキーボード"));
    for (const OptionRow& row : kOptions) {
        QString description = QCoreApplication::translate("DeviceOptions", row.description);
        if (row.environment)
            description += QCoreApplication::translate("DeviceOptions", " (環境変数 %1)")
                               .arg(QLatin1String(row.environment));
        if (row.valueName)
            parser.addOption(QCommandLineOption(QLatin1String(row.name), description,
                                                QLatin1String(row.valueName)));
        else
            parser.addOption(QCommandLineOption(QLatin1String(row.name), description));
    }
    parser.addOption(QCommandLineOption(
        kHelpNames,
        QCoreApplication::translate("DeviceOptions", "この説明を表示して終わります。")));
    parser.addOption(QCommandLineOption(
        kVersionNames,
        QCoreApplication::translate("DeviceOptions", "バージョンを表示して終わります。")));
    for (const char* name : kQtOptionsWithValue) {
        QCommandLineOption option(QLatin1String(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kQtSwitches) {
        QCommandLineOption option{QLatin1String(name), QString()};
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(
        QStringLiteral("document.kvx"),
        QCoreApplication::translate(
            "DeviceOptions",
            "起動時に開くメモリ情報ファイル。省略すると新しい「無題」で始まります。"),
        QStringLiteral("[document.kvx]"));
}

}  // namespace

DeviceOptions ParseDeviceOptions(const QStringList& arguments, const EnvironmentReader& env) {
    DeviceOptions o;
    QCommandLineParser parser;
    SetUpParser(parser);
    // The parser expects the program name in front.
    if (!parser.parse(QStringList{QStringLiteral("kanvoxer")} + arguments)) {
        o.error = parser.errorText().simplified();
        o.problems << o.error;
        return o;
    }
    o.showHelp = parser.isSet(kHelpNames.front());
    o.showVersion = parser.isSet(kVersionNames.front());

    for (const OptionRow& row : kOptions) {
        const QString name = QLatin1String(row.name);
        if (!parser.isSet(name)) {
            // Only what the command line leaves open comes from the
            // environment.
            if (!env || !row.environment) continue;
            const QString value = env(row.environment).trimmed();
            if (!value.isEmpty()) row.apply(o, value, QLatin1String(row.environment));
            continue;
        }
        const QString from = QStringLiteral("--") + name;
        if (!row.valueName) {
            row.apply(o, QString(), from);
            continue;
        }
        // Given twice, the last one counts.
        for (const QString& value : parser.values(name)) row.apply(o, value.trimmed(), from);
    }

    const QStringList paths = parser.positionalArguments();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (i == 0)
            o.documentPath = paths[i];
        else
            o.problems << QCoreApplication::translate("DeviceOptions",
                                                      "開く文書は一つだけです。'%1' は開きません。")
                              .arg(paths[i]);
    }
    return o;
}

QString DeviceOptionsHelp() {
    QCommandLineParser parser;
    SetUpParser(parser);
    return parser.helpText();
}

QString ProductVersionText() { return kProductVersion; }

StartKind ClassifyCommandLine(int argc, const char* const* argv) {
    QStringList arguments;
    for (int i = 1; i < argc && argv[i]; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const DeviceOptions o = ParseDeviceOptions(arguments, nullptr);
    if (!o.error.isEmpty()) return StartKind::BadCommandLine;
    if (o.showHelp || o.showVersion) return StartKind::Information;
    return StartKind::Window;
}

QString ReadEnvironment(const char* name) { return qEnvironmentVariable(name); }

void ReportEnvironmentProblems(const DeviceOptions& options) {
    if (options.environmentProblems.isEmpty()) return;
    ShowMessage(QCoreApplication::translate("DeviceOptions",
                                            "環境変数の値を使えないため、既定の値で起動します。"),
                MessageIcon::Exclamation, options.environmentProblems.join(QLatin1Char('\n')));
}

QString SoundFontProblem(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return QCoreApplication::translate("DeviceOptions", "ファイルがありません");
    if (!info.isFile())
        return QCoreApplication::translate("DeviceOptions", "ファイルではありません");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (::access(QFile::encodeName(path).constData(), R_OK) != 0 && errno == EACCES)
            return QCoreApplication::translate("DeviceOptions", "読む権限がありません");
        return file.errorString();
    }
    // A SoundFont 2 (and 3) file is a RIFF file of form "sfbk".
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "sfbk")
        return QCoreApplication::translate("DeviceOptions", "SoundFont (.sf2) ではありません");
    return QString();
}
