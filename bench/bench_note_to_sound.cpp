// The whole path as a user meets it, on a JACK server of the benchmark's own
// (dummy driver, 44100 Hz, 256-frame periods = 5.8 ms):
//
//   note to sound   a JACK client sends notes into the program's MIDI In at
//                   every phase of the period and records its audio; the
//                   frames from each key press (delivered a period later, as
//                   a hardware MIDI port delivers it) to its first sample, on
//                   JACK's frame clock, give median, p95 and max; the audio
//                   interface's own output latency, the same for everyone,
//                   comes on top. Then once more with every note-on at a
//                   period's first frame, counted from that frame (goal for
//                   both synthesizers: one period, 1 ms more at most). For
//                     - the built-in synthesizer, the real executable started
//                       with --midi-api=jack --audio-api=jack (default lead,
//                       and --lead=200);
//                     - the General MIDI synthesizer (square lead, program
//                       81, whose sample starts at once; and the piano), the
//                       performance object on the real devices (the
//                       instrument dialog is the only way to it in the
//                       executable);
//                     - the General MIDI engine alone as its own JACK client
//                       (libfluidsynth's own JACK audio and MIDI drivers),
//                       the same SoundFont and preset;
//                     - with --before=PATH, an earlier executable's built-in
//                       synthesizer.
//   underruns       60 s with 32 held notes, built-in (adaptive lead) and
//                   General MIDI: the engine's underruns, its final lead and
//                   JACK's xruns.
//   memory          resident memory after start, with each installed
//                   SoundFont (JACK's shared memory segment, which every JACK
//                   client maps, shown apart).
//   start           process start to the main window mapped on an X server
//                   of the benchmark's own (Xvfb), TimGM6mb, warm cache,
//                   median of 5.
//
//   bench_note_to_sound [--kanvoxer=PATH] [--before=PATH] [--notes=N]
//                       [--seconds=S] [--only=latency,underruns,memory,start]
//                       [--start-args=ARG,ARG...] [--display=:N]
//
//   --display puts the executable's window on that X server (painting the
//   keys as a user sees them) instead of offscreen.
#include <fluidsynth.h>
#include <jack/jack.h>
#include <signal.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/JackNoteProbe.h"
#include "midi/CCombinedMidiDevices.h"
#include "midi/NoteEvent.h"
#include "midi/device/CFluidSynthOut.h"
#include "midi/device/CRtMidiDevices.h"
#include "sound/CNullWaveOutDevice.h"
#include "sound/device/CRtAudioWaveOutDevice.h"
#include "performance/Performance.h"

namespace {

using Clock = std::chrono::steady_clock;
const char* const kServer = "kanvoxer-bench";
const char* const kTimGm6mb = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr uint8_t kSquareLead = 80;  // GM program 81
constexpr uint8_t kPiano = 0;

struct Options {
    QString kanvoxer;
    QString before;
    int notes = 40;
    int seconds = 60;
    std::set<std::string> only;
    QStringList startArgs;  // the program's arguments for the start figure
    QString display;        // an X server for the program's window; none: offscreen
    bool Wants(const char* part) const { return only.empty() || only.count(part); }
};

// Runs the Qt queue (the in-process performance's notices) until `done`;
// false after `seconds`.
bool WaitFor(const std::function<bool()>& done, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool PortExists(jack_client_t* c, const std::string& name) {
    return jack_port_by_name(c, name.c_str()) != nullptr;
}

// ---------------------------------------------------------------------------
// The JACK server and the program

class Server {
public:
    bool Start() {
        qputenv("JACK_DEFAULT_SERVER", kServer);
        qputenv("JACK_NO_START_SERVER", "1");
        // Unread, its complaints under load (a timed-out client each period)
        // would fill the pipe and stop the server.
        m_jackd.setStandardOutputFile(QProcess::nullDevice());
        m_jackd.setStandardErrorFile(QProcess::nullDevice());
        m_jackd.start("jackd", {"-n", kServer, "-S", "-d", "dummy", "-r", "44100", "-p", "256"});
        if (!m_jackd.waitForStarted(10000)) return false;
        for (int i = 0; i < 300; ++i) {
            jack_status_t status;
            if (jack_client_t* c =
                    jack_client_open("kvx-bench-probe", JackNoStartServer, &status)) {
                jack_client_close(c);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    ~Server() {
        m_jackd.terminate();
        m_jackd.waitForFinished(10000);
    }

private:
    QProcess m_jackd;
};

// The real executable, with folders of its own (settings, data, the
// single-instance socket), so nothing of the machine's leaks in.
class Program {
public:
    bool Start(const QString& path, const QStringList& args, const QString& display = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
        env.insert("XDG_DATA_HOME", m_dir.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", m_dir.path());
        if (display.isEmpty()) {
            env.insert("QT_QPA_PLATFORM", "offscreen");
        } else {
            env.insert("QT_QPA_PLATFORM", "xcb");
            env.insert("DISPLAY", display);
        }
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(path, args);
        return m_process.waitForStarted(10000);
    }
    ~Program() { Stop(); }
    void Stop() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    qint64 Pid() const { return m_process.processId(); }
    bool Running() const { return m_process.state() == QProcess::Running; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// ---------------------------------------------------------------------------
// Note to sound

struct Latency {
    std::string what;
    std::vector<double> ms;  // one per note heard
    int missed = 0;
    int xruns = 0;
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const size_t i =
        std::min(v.size() - 1, size_t(std::ceil(p * double(v.size()))) - (p > 0 ? 1 : 0));
    return v[i];
}

void Print(const Latency& l) {
    std::printf("  %-44s median %6.2f  p95 %6.2f  max %6.2f ms  (%zu notes", l.what.c_str(),
                Percentile(l.ms, 0.5), Percentile(l.ms, 0.95),
                l.ms.empty() ? NAN : *std::max_element(l.ms.begin(), l.ms.end()), l.ms.size());
    if (l.missed) std::printf(", %d not heard", l.missed);
    if (l.xruns) std::printf(", %d xruns", l.xruns);
    std::printf(")\n");
    std::fflush(stdout);
}

// Where in the period the notes come, and what their times count from.
enum class Phases {
    // Each at another phase of the period (97 frames on, modulo the period),
    // timed from the key press (see JackNoteProbe).
    All,
    // Each note-on at a period's first frame, timed from that frame: a
    // receiver that answers in the next period takes one period.
    PeriodStart,
};

// Plays `notes` notes, 0.4 s apart (a 200 ms lead must fit).
Latency Measure(JackNoteProbe& probe, const std::string& what, int notes, uint8_t key,
                float threshold, Phases phases = Phases::All) {
    const uint32_t rate = probe.Rate(), period = probe.Period();
    std::vector<JackNoteProbe::Shot> shots;
    // Both whole periods, so that a press at a period's first frame is
    // delivered at the next one's.
    const uint32_t first = (rate / 2) / period * period;
    const uint32_t spacing = (rate * 2 / 5) / period * period;
    for (int i = 0; i < notes; ++i) {
        const uint32_t phase = phases == Phases::All ? (uint32_t(i) * 97) % period : 0;
        const uint32_t on = first + uint32_t(i) * spacing + phase;
        shots.push_back({on, on + rate / 10, key, on + rate / 4});
    }
    const int xruns = probe.Xruns();
    probe.Start(shots, first + uint32_t(notes) * spacing + rate / 2);
    WaitFor([&] { return probe.Done(); }, 3.0 * notes + 30);
    Latency l;
    l.what = what;
    // The note-on itself reaches the graph a period after the press.
    const int64_t from = phases == Phases::PeriodStart ? int64_t(period) : 0;
    for (int64_t f : probe.Latencies(threshold)) {
        if (f < 0)
            ++l.missed;
        else
            l.ms.push_back(double(f - from) * 1000.0 / rate);
    }
    l.xruns = probe.Xruns() - xruns;
    return l;
}

// The real executable's built-in synthesizer.
QString g_display;  // Options::display, for the program's window

Latency BuiltIn(JackNoteProbe& probe, const QString& path, const QStringList& extra,
                const std::string& what, int notes, Phases phases = Phases::All) {
    // The last run's client must be gone, or this one's would get another name.
    WaitFor([&] { return !PortExists(probe.Client(), "kanvoxer:outport 0"); }, 30);
    Program program;
    QStringList args = {"--midi-api=jack", "--audio-api=jack"};
    args << extra;
    if (!program.Start(path, args, g_display)) return {what + " (did not start)", {}, notes, 0};
    // Ready when its stream's port is there and its MIDI In reads the probe.
    if (!WaitFor(
            [&] {
                return PortExists(probe.Client(), "kanvoxer:outport 0") && probe.MidiReaders() > 0;
            },
            30)) {
        return {what + " (no JACK ports)", {}, notes, 0};
    }
    probe.ListenTo("kanvoxer", false);
    WaitFor([] { return false; }, 0.5);  // let the start settle
    return Measure(probe, what, notes, 69, 0.0f, phases);
}

// The General MIDI synthesizer as the program plays it: MIDI In on JACK,
// dispatch, MIDI Out device 0 with its JACK stream.
Latency GeneralMidi(JackNoteProbe& probe, uint8_t program, const std::string& what, int notes,
                    Phases phases = Phases::All) {
    CRtMidiDevices system({RtMidi::UNIX_JACK});
    CCombinedMidiDevices devices(&system, CFluidSynthOut::DisplayName(), [] {
        return CFluidSynthOut::Open(CFluidSynthOut::AudioApi::Jack, kTimGm6mb);
    });
    Performance perf(&devices, std::make_unique<CNullWaveOutDevice>());
    perf.Create();
    // What the instrument dialog does for a General MIDI program.
    perf.m_bSynth = 0;
    perf.m_nProgram = program;
    perf.m_midiPort.SendShort(NoteEvent::ProgramChange(program));
    Latency l;
    if (!WaitFor(
            [&] {
                return PortExists(probe.Client(), "kanvoxer-gm:outport 0") &&
                       probe.MidiReaders() > 0;
            },
            30)) {
        l = {what + " (no JACK ports)", {}, notes, 0};
    } else {
        probe.ListenTo("kanvoxer-gm", false);
        WaitFor([] { return false; }, 0.5);
        l = Measure(probe, what, notes, 69, 1e-4f, phases);
    }
    perf.Destroy();
    return l;
}

// The engine alone: libfluidsynth's own JACK drivers, one client for audio
// and MIDI, the same SoundFont and preset, effects off as in the program.
Latency EngineAlone(JackNoteProbe& probe, uint8_t program, const std::string& what, int notes) {
    fluid_settings_t* s = new_fluid_settings();
    fluid_settings_setstr(s, "audio.driver", "jack");
    fluid_settings_setstr(s, "audio.jack.id", "fluid-alone");
    fluid_settings_setint(s, "audio.jack.autoconnect", 0);
    fluid_settings_setstr(s, "midi.driver", "jack");
    fluid_settings_setstr(s, "midi.jack.id", "fluid-alone");
    fluid_settings_setnum(s, "synth.sample-rate", 44100);
    fluid_settings_setint(s, "synth.reverb.active", 0);
    fluid_settings_setint(s, "synth.chorus.active", 0);
    fluid_synth_t* synth = new_fluid_synth(s);
    fluid_synth_sfload(synth, kTimGm6mb, 1);
    fluid_synth_program_change(synth, 0, program);
    fluid_audio_driver_t* audio = new_fluid_audio_driver(s, synth);
    fluid_midi_driver_t* midi = new_fluid_midi_driver(s, fluid_synth_handle_midi_event, synth);
    Latency l;
    if (!audio || !midi || !probe.PlayInto("fluid-alone") || !probe.ListenTo("fluid-alone")) {
        l = {what + " (the engine's JACK drivers did not open)", {}, notes, 0};
    } else {
        WaitFor([] { return false; }, 0.5);
        l = Measure(probe, what, notes, 69, 1e-4f);
    }
    if (midi) delete_fluid_midi_driver(midi);
    if (audio) delete_fluid_audio_driver(audio);
    delete_fluid_synth(synth);
    delete_fluid_settings(s);
    return l;
}

// ---------------------------------------------------------------------------
// Underruns with 32 held notes

void Underruns(JackNoteProbe& probe, bool builtIn, int seconds) {
    CRtMidiDevices system({RtMidi::UNIX_JACK});
    CCombinedMidiDevices devices(&system, CFluidSynthOut::DisplayName(), [] {
        return CFluidSynthOut::Open(CFluidSynthOut::AudioApi::Jack, kTimGm6mb);
    });
    Performance perf(&devices, std::make_unique<CRtAudioWaveOutDevice>(AudioApi::Jack));
    perf.Create();
    if (!builtIn) {
        perf.m_bSynth = 0;
        perf.m_midiPort.SendShort(NoteEvent::ProgramChange(19));  // church organ: it holds
    }
    const int xruns = probe.Xruns();
    for (int k = 0; k < 32; ++k)
        perf.DispatchNoteEvent(NoteEvent::Make(0x90, uint8_t(36 + k), 100));
    WaitFor([] { return false; }, seconds);
    for (int k = 0; k < 32; ++k)
        perf.DispatchNoteEvent(NoteEvent::Make(0x80, uint8_t(36 + k), 100));
    if (builtIn)
        std::printf(
            "  built-in, 32 notes, %d s: %u underruns, lead at the end %u frames (%.1f ms), "
            "%d JACK xruns\n",
            seconds, perf.Audio().Underruns(), perf.Audio().LeadFrames(),
            perf.Audio().LeadFrames() / 44.1, probe.Xruns() - xruns);
    else
        std::printf("  General MIDI (organ), 32 notes, %d s: %d JACK xruns\n", seconds,
                    probe.Xruns() - xruns);
    std::fflush(stdout);
    perf.Destroy();
}

// ---------------------------------------------------------------------------
// Memory

struct Resident {
    long rssKb = -1;
    long jackKb = 0;  // of it, JACK's shared memory
};

Resident ResidentOf(qint64 pid) {
    Resident r;
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly)) return r;
    bool jack = false;
    long total = 0;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const int space = line.indexOf(' ');
        if (space > 0 && line.left(space).contains('-') && !line.left(space).contains(':')) {
            jack = line.contains("/dev/shm/jack");  // a mapping's first line
        } else if (line.startsWith("Rss:")) {
            const long kb = line.mid(4).trimmed().split(' ').first().toLong();
            total += kb;
            if (jack) r.jackKb += kb;
        }
    }
    r.rssKb = total;
    return r;
}

void Memory(JackNoteProbe& probe, const QString& path, const std::string& label) {
    std::set<QString> fonts;
    for (const QString& f : QDir("/usr/share/sounds/sf2").entryList({"*.sf2"}, QDir::Files))
        fonts.insert(QFileInfo("/usr/share/sounds/sf2/" + f).canonicalFilePath());
    for (const QString& font : fonts) {
        WaitFor([&] { return !PortExists(probe.Client(), "kanvoxer:outport 0"); }, 30);
        Program program;
        program.Start(path, {"--midi-api=jack", "--audio-api=jack", "--soundfont=" + font});
        WaitFor(
            [&] {
                return PortExists(probe.Client(), "kanvoxer:outport 0") &&
                       PortExists(probe.Client(), "kanvoxer-gm:outport 0");
            },
            30);
        WaitFor([] { return false; }, 2.0);  // what start-up loads, loaded
        const Resident r = ResidentOf(program.Pid());
        std::printf(
            "  %-10s %-16s resident %6.1f MB, of it JACK's shared memory %5.1f MB: "
            "%6.1f MB of its own\n",
            label.c_str(), QFileInfo(font).fileName().toUtf8().constData(), r.rssKb / 1024.0,
            r.jackKb / 1024.0, (r.rssKb - r.jackKb) / 1024.0);
        std::fflush(stdout);
    }
}

// ---------------------------------------------------------------------------
// Start to window, on an X server of the benchmark's own

void StartToWindow(const QString& path, const std::string& label, const QStringList& args) {
    const QString display = ":47";
    QProcess xvfb;
    xvfb.start("Xvfb", {display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    xvfb.waitForStarted(10000);
    xcb_connection_t* x = nullptr;
    for (int i = 0; i < 200; ++i) {
        x = xcb_connect(display.toLatin1().constData(), nullptr);
        if (!xcb_connection_has_error(x)) break;
        xcb_disconnect(x);
        x = nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!x) {
        std::printf("  %s: Xvfb did not start\n", label.c_str());
        return;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);
    std::vector<double> ms;
    for (int run = 0; run < 6; ++run) {  // the first warms the file cache
        Program program;
        const auto t0 = Clock::now();
        program.Start(path, args, display);
        double took = NAN;
        while (Clock::now() - t0 < std::chrono::seconds(30)) {
            xcb_generic_event_t* e = xcb_poll_for_event(x);
            if (!e) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            const bool mapped = (e->response_type & 0x7F) == XCB_MAP_NOTIFY;
            free(e);
            if (mapped) {
                took = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                break;
            }
        }
        program.Stop();
        // Whatever the program's end maps or unmaps is not the next start.
        while (xcb_generic_event_t* e = xcb_poll_for_event(x)) free(e);
        if (run > 0) ms.push_back(took);
    }
    xcb_disconnect(x);
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    std::string list;
    for (double v : ms) list += std::to_string(int(std::lround(v))) + " ";
    std::printf("  %-10s start to window (%s): median %.0f ms (%s)\n", label.c_str(),
                args.join(' ').toUtf8().constData(), Percentile(ms, 0.5), list.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options o;
    o.kanvoxer = QStringLiteral(KANVOXER_BINARY_DIR "/kanvoxer");
    for (const QString& a : app.arguments().mid(1)) {
        if (a.startsWith("--kanvoxer="))
            o.kanvoxer = a.mid(11);
        else if (a.startsWith("--before="))
            o.before = a.mid(9);
        else if (a.startsWith("--notes="))
            o.notes = a.mid(8).toInt();
        else if (a.startsWith("--seconds="))
            o.seconds = a.mid(10).toInt();
        else if (a.startsWith("--display="))
            o.display = a.mid(10);
        else if (a.startsWith("--start-args="))
            o.startArgs = a.mid(13).split(',', Qt::SkipEmptyParts);
        else if (a.startsWith("--only="))
            for (const QString& part : a.mid(7).split(',')) o.only.insert(part.toStdString());
        else {
            std::fprintf(stderr,
                         "usage: %s [--kanvoxer=PATH] [--before=PATH] [--notes=N] "
                         "[--seconds=S] [--only=latency,underruns,memory,start] "
                         "[--start-args=ARG,...] [--display=:N]\n",
                         argv[0]);
            return 2;
        }
    }
    g_display = o.display;
    Server server;
    if (!server.Start()) {
        std::fprintf(stderr, "the benchmark's JACK server did not start\n");
        return 1;
    }
    JackNoteProbe probe;
    if (!probe.Open("kvx-bench")) {
        std::fprintf(stderr, "the probe's JACK client did not open\n");
        return 1;
    }
    std::printf("JACK dummy driver, %u Hz, %u-frame periods (%.1f ms)\n", probe.Rate(),
                probe.Period(), probe.Period() * 1000.0 / probe.Rate());

    if (o.Wants("latency")) {
        std::printf("note to sound, %d notes each, all phases of the period:\n", o.notes);
        Print(BuiltIn(probe, o.kanvoxer, {}, "built-in, default lead", o.notes));
        Print(BuiltIn(probe, o.kanvoxer, {"--lead=200"}, "built-in, --lead=200", o.notes));
        if (!o.before.isEmpty())
            Print(BuiltIn(probe, o.before, {}, "built-in, before (default lead)", o.notes));
        Print(GeneralMidi(probe, kSquareLead, "General MIDI, square lead (81)", o.notes));
        Print(EngineAlone(probe, kSquareLead, "engine alone, square lead (81)", o.notes));
        Print(GeneralMidi(probe, kPiano, "General MIDI, piano (1)", o.notes));
        Print(EngineAlone(probe, kPiano, "engine alone, piano (1)", o.notes));
        // Goal: both one period (5.8 ms) and at most 1 ms more.
        std::printf("note-ons at a period's first frame, from the note-on's frame:\n");
        Print(
            BuiltIn(probe, o.kanvoxer, {}, "built-in, default lead", o.notes, Phases::PeriodStart));
        Print(GeneralMidi(probe, kSquareLead, "General MIDI, square lead (81)", o.notes,
                          Phases::PeriodStart));
    }
    if (o.Wants("underruns")) {
        std::printf("underruns:\n");
        Underruns(probe, true, o.seconds);
        Underruns(probe, false, o.seconds);
    }
    if (o.Wants("memory")) {
        std::printf("resident memory after start:\n");
        Memory(probe, o.kanvoxer, "now");
        if (!o.before.isEmpty()) Memory(probe, o.before, "before");
    }
    if (o.Wants("start")) {
        const QStringList args = o.startArgs.isEmpty()
                                     ? QStringList{"--midi-api=jack", "--audio-api=jack",
                                                   QString("--soundfont=") + kTimGm6mb}
                                     : o.startArgs;
        StartToWindow(o.kanvoxer, "now", args);
        if (!o.before.isEmpty()) StartToWindow(o.before, "before", args);
    }
    return 0;
}
