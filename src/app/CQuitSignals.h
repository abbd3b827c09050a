#pragma once
// SIGTERM (the session ends, `kill`) and SIGINT (Ctrl+C in the terminal) ask
// the program to close as the window's close box does: the profile stored,
// sounding notes off, the devices closed, exit status 0.
//
// A signal handler may do only async-signal-safe things, so it just writes
// the signal's number into a pipe; a QSocketNotifier on the pipe's other end
// turns that into quitRequested on the thread that made this object, the UI
// thread. Once the first request has been read, both signals get back the
// handling they had before (at the start: the default action, ending the
// process), so that a second Ctrl+C ends a program whose closing hangs.
//
// One instance per process; a second one watches nothing.
#include <QObject>
#include <csignal>

class QSocketNotifier;

class CQuitSignals : public QObject {
    Q_OBJECT
public:
    explicit CQuitSignals(QObject* parent = nullptr);
    // The handlers that were there before come back; the pipe is closed.
    ~CQuitSignals() override;

    // False when the pipe or the handlers could not be set up.
    bool IsWatching() const { return m_pNotifier != nullptr; }

signals:
    void quitRequested(int signalNumber);

private:
    void OnReadable();
    void RestoreHandlers();

    int m_nReadFd = -1;
    QSocketNotifier* m_pNotifier = nullptr;
    bool m_bHandlersInstalled = false;
    struct sigaction m_previousTerm {};
    struct sigaction m_previousInt {};
};
