/*
 * Runs `work` in a forked child whose soft RLIMIT_FSIZE is lowered to `bytes`, with SIGXFSZ
 * ignored, and passes back what it returned and told through a pipe. The child writes one result
 * byte, '1' or '0', then the UTF-8 text, and ends with _exit. The parent reads to end of file,
 * reaps the child and fills LimitedRun. ScopedFileSizeLimit instead lowers the limit on this
 * process, keeping the old soft limit and SIGXFSZ handler so that its destructor can put both
 * back.
 */
#include "common/FileSizeLimit.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <cerrno>
#include <csignal>

LimitedRun RunUnderFileSizeLimit(long long bytes, const std::function<bool(QString* told)>& work) {
    LimitedRun run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return run;
    const pid_t child = fork();
    if (child < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return run;
    }
    if (child == 0) {
        close(pipeFds[0]);
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = rlim_t(bytes);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
        QString told;
        const bool result = work(&told);
        // One byte for the result, then the text; a pipe has no size limit.
        const QByteArray answer = QByteArray(1, result ? '1' : '0') + told.toUtf8();
        for (qsizetype at = 0; at < answer.size();) {
            const ssize_t n =
                write(pipeFds[1], answer.constData() + at, size_t(answer.size() - at));
            if (n <= 0) _exit(3);
            at += n;
        }
        _exit(0);
    }
    // The parent's write end must be closed, or the read below would never see end of file.
    close(pipeFds[1]);
    QByteArray answer;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        answer.append(buffer, n);
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Exit 2 (no limit), exit 3 (pipe write failed), a crash, or an empty answer all leave
    // finished, result and told at their defaults.
    run.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !answer.isEmpty();
    if (run.finished) {
        run.result = answer[0] == '1';
        run.told = QString::fromUtf8(answer.mid(1));
    }
    return run;
}

ScopedFileSizeLimit::ScopedFileSizeLimit(long long bytes) {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
    m_nSaved = (long long)limit.rlim_cur;
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = rlim_t(bytes);
    m_bSet = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(m_nSaved);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_previousHandler);
}
