#pragma once
// A JACK server of one test's own (dummy driver, 44100 Hz, 256-frame periods),
// so that the test may stop it under the program without touching the
// shared server of the test run. While it is in use JACK_DEFAULT_SERVER names
// it; the destructor stops it and names the shared server again.
#include <sys/prctl.h>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "common/JackServer.h"

class PrivateJackServer {
public:
    // A fixed name per test: JACK keeps 8 server slots in its shared registry
    // and reclaims a dead server's slot only for a server of the same name.
    explicit PrivateJackServer(std::string name)
        : m_name(std::move(name)), m_shared(qgetenv("JACK_DEFAULT_SERVER")) {
        qputenv("JACK_DEFAULT_SERVER", QByteArray::fromStdString(m_name));
    }
    ~PrivateJackServer() {
        Stop();
        qputenv("JACK_DEFAULT_SERVER", m_shared);
    }
    PrivateJackServer(const PrivateJackServer&) = delete;
    PrivateJackServer& operator=(const PrivateJackServer&) = delete;

    // True once the server answers (within a generous 30 s). False also when
    // a server of that name runs already (left by a run that crashed): the
    // test would stop a server that is not its own in vain.
    bool Start() {
        std::string why;
        if (JackServerRunning(&why)) {
            std::fprintf(stderr, "a JACK server named %s runs already\n", m_name.c_str());
            return false;
        }
        // The server ends with the test's process, also when that crashes.
        m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        // Its output goes nowhere: a pipe nobody reads fills with the lines a
        // loaded server prints each cycle, and the server stops answering.
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("jackd"),
                        {QStringLiteral("-n"), QString::fromStdString(m_name), QStringLiteral("-S"),
                         QStringLiteral("-d"), QStringLiteral("dummy"), QStringLiteral("-r"),
                         QStringLiteral("44100"), QStringLiteral("-p"), QStringLiteral("256")});
        if (!m_process.waitForStarted(10000)) return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!JackServerRunning(&why)) {
            if (m_process.state() == QProcess::NotRunning ||
                std::chrono::steady_clock::now() > deadline)
                return false;
            // Polled: the server has no way to tell that it is ready.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // The server answers a moment before its driver's ports are there;
        // a stream opened then finds no output device.
        while (!HasPlaybackPorts()) {
            if (m_process.state() == QProcess::NotRunning ||
                std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return m_process.state() == QProcess::Running;
    }
    // Stops the server the way a user's would go away (SIGTERM), and waits
    // for the process to end.
    void Stop() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        m_process.waitForFinished(10000);
    }
    // Kills the server as a crash would (SIGKILL), and waits for the process.
    void Kill() {
        Signal(true);
        m_process.waitForFinished(10000);
    }
    // Stops (SIGTERM) or kills (SIGKILL) the server and returns at once,
    // while it may still be going; Stop or Kill waits for it.
    void Signal(bool kill) {
        if (m_process.state() == QProcess::NotRunning) return;
        if (kill)
            m_process.kill();
        else
            m_process.terminate();
    }
    const std::string& Name() const { return m_name; }

    // True once the dummy driver's playback ports are registered.
    static bool HasPlaybackPorts() {
        jack_status_t status;
        jack_client_t* c = jack_client_open("kvx-ports-probe", JackNoStartServer, &status);
        if (!c) return false;
        const bool there = jack_port_by_name(c, "system:playback_1") != nullptr;
        jack_client_close(c);
        return there;
    }

private:
    std::string m_name;
    QByteArray m_shared;
    QProcess m_process;
};
