#include "app/CQuitSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>

namespace {

// The pipe's write end, for the handler; -1 while no instance watches.
std::atomic<int> g_writeFd{-1};

// Runs on whichever thread the kernel picks, between any two instructions:
// only write(2), and errno kept for the code it interrupted.
extern "C" void OnQuitSignal(int signalNumber) {
    const int savedErrno = errno;
    const int fd = g_writeFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const char byte = char(signalNumber);
        // A full pipe already holds a request; nothing is lost.
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

CQuitSignals::CQuitSignals(QObject* parent) : QObject(parent) {
    if (g_writeFd.load() >= 0) return;  // another instance watches already
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    m_nReadFd = fds[0];
    g_writeFd.store(fds[1]);

    struct sigaction action {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // A system call the signal interrupts carries on.
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, &m_previousTerm) != 0 ||
        ::sigaction(SIGINT, &action, &m_previousInt) != 0) {
        ::sigaction(SIGTERM, &m_previousTerm, nullptr);
        ::close(g_writeFd.exchange(-1));
        ::close(m_nReadFd);
        m_nReadFd = -1;
        return;
    }
    m_bHandlersInstalled = true;
    m_pNotifier = new QSocketNotifier(m_nReadFd, QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CQuitSignals::OnReadable);
}

CQuitSignals::~CQuitSignals() {
    RestoreHandlers();
    delete m_pNotifier;
    m_pNotifier = nullptr;
    if (m_nReadFd >= 0) {
        ::close(g_writeFd.exchange(-1));
        ::close(m_nReadFd);
    }
}

void CQuitSignals::RestoreHandlers() {
    if (!m_bHandlersInstalled) return;
    m_bHandlersInstalled = false;
    ::sigaction(SIGTERM, &m_previousTerm, nullptr);
    ::sigaction(SIGINT, &m_previousInt, nullptr);
}

void CQuitSignals::OnReadable() {
    char bytes[16];
    const ssize_t n = ::read(m_nReadFd, bytes, sizeof bytes);
    if (n <= 0) return;
    // From now on a further signal ends the program at once.
    RestoreHandlers();
    emit quitRequested(int(static_cast<unsigned char>(bytes[0])));
}
