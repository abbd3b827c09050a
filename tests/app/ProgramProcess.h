#pragma once
// The built program as a child process, with its own settings, data and
// runtime folders, on the offscreen platform with the null audio device.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

template <class Pred>
bool WaitUntil(Pred done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(20);
    }
    return true;
}

class ProgramProcess {
public:
    static inline const QString kProgram = QStringLiteral(KANVOXER_BINARY_DIR "/kanvoxer");

    ProgramProcess() {
        QFile::setPermissions(m_runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("QT_QPA_PLATFORM", "offscreen");
        m_env.insert("XDG_CONFIG_HOME", m_config.path());
        m_env.insert("XDG_DATA_HOME", m_data.path());
        m_env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        m_env.insert("USER", "kanvoxer-test");
        m_env.remove("KANVOXER_MIDI_API");
        m_env.remove("KANVOXER_AUDIO_API");
    }
    ~ProgramProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    bool Ready() const {
        return m_config.isValid() && m_data.isValid() && m_runtime.isValid() &&
               QFileInfo::exists(kProgram);
    }

    QProcessEnvironment& Environment() { return m_env; }
    QProcess& Process() { return m_process; }
    QString ConfigPath(const QString& name) const { return m_config.filePath(name); }
    QString RuntimePath(const QString& name) const { return m_runtime.filePath(name); }
    QString DataPath(const QString& name) const { return m_data.filePath(name); }

    // Starts the program with `args`; MIDI on ALSA and audio on the null
    // device unless `args` say otherwise.
    bool Start(const QStringList& args, bool withDeviceDefaults = true) {
        QStringList all = args;
        if (withDeviceDefaults) all = QStringList{"--midi-api=alsa", "--audio-api=null"} + args;
        m_process.setProcessEnvironment(m_env);
        m_process.start(kProgram, all);
        return m_process.waitForStarted(10000);
    }
    // Runs it to its end and gives its exit code; -1 when it crashed or hung.
    int Run(const QStringList& args, bool withDeviceDefaults = false) {
        if (!Start(args, withDeviceDefaults)) return -1;
        if (!m_process.waitForFinished(60000)) return -1;
        m_stdout = m_process.readAllStandardOutput();
        m_stderr = m_process.readAllStandardError();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    const QByteArray& StandardOutput() const { return m_stdout; }
    const QByteArray& StandardError() const { return m_stderr; }

    // The window is up once the single-instance socket answers.
    bool WindowIsUp() const {
        QLocalSocket socket;
        socket.connectToServer(RuntimePath(kSocket));
        return socket.waitForConnected(200);
    }
    static inline const QString kSocket = QStringLiteral("Kanvoxer20020719-kanvoxer-test.socket");
    static inline const QString kLock = QStringLiteral("Kanvoxer20020719-kanvoxer-test.lock");

private:
    QTemporaryDir m_config, m_data, m_runtime;
    QProcessEnvironment m_env;
    QProcess m_process;
    QByteArray m_stdout, m_stderr;
};
