// Start to window: the real executable started again and again, each time
// from the exec to
//   mapped   its main window mapped on the X server, and
//   painted  the keyboard's background colour (176, 192, 224) in that
//            window, so the first paint has reached the screen,
//   MIDI In  the program's MIDI In connected to the benchmark's keyboard (a
//            JACK MIDI port that the program finds as its first source),
// with median, p95 and the spread over the runs (the first run, which warms
// the file cache, is not counted). On a JACK server of the benchmark's own
// (dummy driver, 44100 Hz, 256-frame periods) a client of the benchmark
// offers the keyboard and counts the JACK clients the program opens: before
// its window is mapped, and within the second after it (what it opens once
// the window shows).
//
// Each configuration is a set of the program's arguments; by default
//   jack    --audio-api=jack --midi-api=jack --input-api=jack (both
//           streams and MIDI on JACK), and
//   null    --audio-api=null --midi-api=jack --input-api=null (the same
//           without audio streams),
// and with --before=PATH, the same for an earlier executable, for a table
// of before and after from one run on the same machine.
//
//   bench_start [--kanvoxer=PATH] [--before=PATH] [--runs=N] [--display=:N]
//               [--args=ARG,ARG...] [--verbose]
//
//   --display uses that X server instead of starting Xvfb; --args measures
//   that one set of arguments instead of the two above; --verbose prints
//   every run.
#include <jack/jack.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const char* const kServer = "kanvoxer-bench-start";
const char* const kCounterName = "kvx-bench-start";
bool g_bVerbose = false;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(std::ceil(p * double(v.size()))) - 1);
    return v[i];
}

// ---------------------------------------------------------------------------
// The JACK server, and a client of ours that counts the clients others open

class Server {
public:
    ~Server() {
        if (m_pCounter) {
            jack_deactivate(m_pCounter);
            jack_client_close(m_pCounter);
        }
        m_jackd.terminate();
        m_jackd.waitForFinished(10000);
    }
    bool Start() {
        qputenv("JACK_DEFAULT_SERVER", kServer);
        qputenv("JACK_NO_START_SERVER", "1");
        // libjack's complaints while the server is still on its way.
        jack_set_error_function([](const char*) {});
        // Unread, its complaints under load (a timed-out client each period)
        // would fill the pipe and stop the server.
        m_jackd.setStandardOutputFile(QProcess::nullDevice());
        m_jackd.setStandardErrorFile(QProcess::nullDevice());
        m_jackd.start("jackd", {"-n", kServer, "-S", "-d", "dummy", "-r", "44100", "-p", "256"});
        if (!m_jackd.waitForStarted(10000)) return false;
        for (int i = 0; i < 300 && !m_pCounter; ++i) {
            jack_status_t status;
            m_pCounter = jack_client_open(kCounterName, JackNoStartServer, &status);
            if (!m_pCounter) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!m_pCounter) return false;
        jack_set_client_registration_callback(m_pCounter, &Server::Registered, this);
        jack_set_port_connect_callback(m_pCounter, &Server::Connected, this);
        m_pKeyboard =
            jack_port_register(m_pCounter, "keyboard", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        if (!m_pKeyboard || jack_activate(m_pCounter) != 0) return false;
        // The server answers a moment before its driver's ports are there.
        for (int i = 0; i < 200; ++i) {
            if (jack_port_by_name(m_pCounter, "system:playback_1")) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    int Opened() const { return m_nOpened.load(); }
    // When the keyboard was last connected to another client's port.
    Clock::time_point ConnectedAt() const {
        return Clock::time_point(Clock::duration(m_nConnectedAt.load()));
    }

private:
    // JACK's notification thread of our client: one count per client that
    // another process registers.
    static void Registered(const char* name, int registered, void* self) {
        if (registered && std::string(name) != kCounterName)
            static_cast<Server*>(self)->m_nOpened.fetch_add(1);
    }
    // Also JACK's notification thread.
    static void Connected(jack_port_id_t a, jack_port_id_t b, int connected, void* self) {
        auto* me = static_cast<Server*>(self);
        const jack_port_t* keyboard = me->m_pKeyboard;
        if (connected && (jack_port_by_id(me->m_pCounter, a) == keyboard ||
                          jack_port_by_id(me->m_pCounter, b) == keyboard))
            me->m_nConnectedAt.store(Clock::now().time_since_epoch().count());
    }
    QProcess m_jackd;
    jack_client_t* m_pCounter = nullptr;
    jack_port_t* m_pKeyboard = nullptr;
    std::atomic<int> m_nOpened{0};
    std::atomic<Clock::rep> m_nConnectedAt{0};
};

// ---------------------------------------------------------------------------
// The X server and what shows on it

class Display {
public:
    ~Display() {
        if (m_pX) xcb_disconnect(m_pX);
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            m_xvfb.waitForFinished(5000);
        }
    }
    // `given` empty: an Xvfb of our own.
    bool Open(const QString& given) {
        m_strName = given;
        if (m_strName.isEmpty()) {
            m_strName = QStringLiteral(":48");
            m_xvfb.setStandardOutputFile(QProcess::nullDevice());
            m_xvfb.setStandardErrorFile(QProcess::nullDevice());
            m_xvfb.start("Xvfb", {m_strName, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
            if (!m_xvfb.waitForStarted(10000)) return false;
        }
        for (int i = 0; i < 200; ++i) {
            m_pX = xcb_connect(m_strName.toLatin1().constData(), nullptr);
            if (!xcb_connection_has_error(m_pX)) break;
            xcb_disconnect(m_pX);
            m_pX = nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!m_pX) return false;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_pX)).data;
        if (screen->root_depth != 24) {
            std::fprintf(stderr, "the X server's depth is %d, 24 is needed\n", screen->root_depth);
            return false;
        }
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_pX, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_pX);
        return true;
    }
    const QString& Name() const { return m_strName; }

    // The next top-level window mapped, or 0 when none is before `deadline`.
    xcb_window_t WaitForMap(Clock::time_point deadline) {
        while (Clock::now() < deadline) {
            xcb_generic_event_t* e = xcb_poll_for_event(m_pX);
            if (!e) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            xcb_window_t window = 0;
            if ((e->response_type & 0x7F) == XCB_MAP_NOTIFY)
                window = reinterpret_cast<xcb_map_notify_event_t*>(e)->window;
            free(e);
            if (window) return window;
        }
        return 0;
    }

    // True once the window shows the keyboard's background (176, 192, 224)
    // anywhere in its top 200 rows: a 24-bit server hands pixels as B, G, R, x.
    bool ShowsBackground(xcb_window_t window) {
        xcb_get_geometry_reply_t* g =
            xcb_get_geometry_reply(m_pX, xcb_get_geometry(m_pX, window), nullptr);
        if (!g) return false;
        const uint16_t width = g->width, height = std::min<uint16_t>(g->height, 200);
        free(g);
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            m_pX, xcb_get_image(m_pX, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u),
            nullptr);
        if (!image) return false;
        const uint8_t* p = xcb_get_image_data(image);
        const int bytes = xcb_get_image_data_length(image);
        bool found = false;
        for (int i = 0; i + 3 < bytes && !found; i += 4)
            found = p[i] == 224 && p[i + 1] == 192 && p[i + 2] == 176;
        free(image);
        return found;
    }

    // Drops whatever the last run's end mapped or unmapped.
    void Drain() {
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_pX)) free(e);
    }

private:
    QProcess m_xvfb;
    QString m_strName;
    xcb_connection_t* m_pX = nullptr;
};

// ---------------------------------------------------------------------------
// One start

struct Run {
    double mappedMs = NAN;
    double paintedMs = NAN;
    double midiInMs = NAN;
    double exitMs = NAN;  // from SIGTERM to the program's end
    int clientsBeforeMap = 0;
    int clientsAfterMap = 0;  // within the second after the map
};

Run StartOnce(const QString& path, const QStringList& args, Display& display, Server& server) {
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    env.insert("XDG_RUNTIME_DIR", dir.path());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", display.Name());
    env.remove("KANVOXER_MIDI_API");
    env.remove("KANVOXER_AUDIO_API");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QProcess::nullDevice());

    Run run;
    display.Drain();
    const int opened0 = server.Opened();
    const auto t0 = Clock::now();
    program.start(path, args);
    const xcb_window_t window = display.WaitForMap(t0 + std::chrono::seconds(30));
    if (window) {
        const auto mapped = Clock::now();
        run.mappedMs = Ms(mapped - t0);
        run.clientsBeforeMap = server.Opened() - opened0;
        while (Clock::now() - mapped < std::chrono::seconds(10)) {
            if (display.ShowsBackground(window)) {
                run.paintedMs = Ms(Clock::now() - t0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        std::this_thread::sleep_until(mapped + std::chrono::seconds(1));
        run.clientsAfterMap = server.Opened() - opened0 - run.clientsBeforeMap;
        if (server.ConnectedAt() > t0) run.midiInMs = Ms(server.ConnectedAt() - t0);
    }
    const auto stop = Clock::now();
    program.terminate();
    if (!program.waitForFinished(10000)) {
        std::printf("  the program did not end within 10 s of SIGTERM: killed\n");
        program.kill();
        program.waitForFinished(5000);
    }
    run.exitMs = Ms(Clock::now() - stop);
    // Its clients gone from the server before the next start.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return run;
}

void Measure(const QString& path, const std::string& label, const QStringList& args, int runs,
             Display& display, Server& server) {
    std::vector<double> mapped, painted, midiIn;
    std::vector<int> before, after;
    for (int i = 0; i <= runs; ++i) {
        const Run r = StartOnce(path, args, display, server);
        if (g_bVerbose)
            std::printf(
                "  run %2d: mapped %6.0f  painted %6.0f  MIDI In %6.0f ms, clients %d + %d, end "
                "%.0f ms\n",
                i, r.mappedMs, r.paintedMs, r.midiInMs, r.clientsBeforeMap, r.clientsAfterMap,
                r.exitMs);
        if (i == 0) continue;  // warms the file cache
        mapped.push_back(r.mappedMs);
        painted.push_back(r.paintedMs);
        midiIn.push_back(r.midiInMs);
        before.push_back(r.clientsBeforeMap);
        after.push_back(r.clientsAfterMap);
    }
    const auto clients = [](const std::vector<int>& v) {
        const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        return *lo == *hi ? std::to_string(*lo) : std::to_string(*lo) + "-" + std::to_string(*hi);
    };
    std::printf("%-8s %-60s\n", label.c_str(), args.join(' ').toUtf8().constData());
    for (const auto& [what, v] : {std::pair{"mapped ", &mapped}, std::pair{"painted", &painted},
                                  std::pair{"MIDI In", &midiIn}}) {
        if (std::any_of(v->begin(), v->end(), [](double x) { return std::isnan(x); })) {
            std::printf("         %s  not in every run\n", what);
            continue;
        }
        std::printf("         %s  median %5.0f  p95 %5.0f  min %5.0f  max %5.0f ms\n", what,
                    Percentile(*v, 0.5), Percentile(*v, 0.95),
                    *std::min_element(v->begin(), v->end()),
                    *std::max_element(v->begin(), v->end()));
    }
    std::printf("         JACK clients opened: %s before the map, %s in the second after\n",
                clients(before).c_str(), clients(after).c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString kanvoxer = QStringLiteral(KANVOXER_BINARY_DIR "/kanvoxer");
    QString before, given;
    int runs = 15;
    std::vector<std::pair<std::string, QStringList>> configs = {
        {"jack", {"--audio-api=jack", "--midi-api=jack", "--input-api=jack"}},
        {"null", {"--audio-api=null", "--midi-api=jack", "--input-api=null"}},
    };
    for (const QString& a : app.arguments().mid(1)) {
        if (a.startsWith("--kanvoxer=")) {
            kanvoxer = a.mid(11);
        } else if (a.startsWith("--before=")) {
            before = a.mid(9);
        } else if (a.startsWith("--runs=")) {
            runs = std::max(1, a.mid(7).toInt());
        } else if (a.startsWith("--display=")) {
            given = a.mid(10);
        } else if (a == "--verbose") {
            g_bVerbose = true;
        } else if (a.startsWith("--args=")) {
            configs = {{"given", a.mid(7).split(',', Qt::SkipEmptyParts)}};
        } else {
            std::fprintf(stderr,
                         "usage: %s [--kanvoxer=PATH] [--before=PATH] [--runs=N] [--display=:N] "
                         "[--args=ARG,ARG...] [--verbose]\n",
                         argv[0]);
            return 2;
        }
    }
    Server server;
    if (!server.Start()) {
        std::fprintf(stderr, "the benchmark's JACK server did not start\n");
        return 1;
    }
    Display display;
    if (!display.Open(given)) {
        std::fprintf(stderr, "no X server at %s\n", qUtf8Printable(display.Name()));
        return 1;
    }
    std::printf("start to window, %d runs each after one that warms the cache (X server %s)\n",
                runs, qUtf8Printable(display.Name()));
    for (const auto& [label, args] : configs) {
        if (!before.isEmpty()) Measure(before, "before/" + label, args, runs, display, server);
        Measure(kanvoxer, (before.isEmpty() ? "" : "now/") + label, args, runs, display, server);
    }
    return 0;
}
