#pragma once
// A full disk, made small: `work` runs in a child process (fork) whose files
// cannot grow beyond `bytes`. A write past the limit fails with EFBIG ("File
// too large") as one on a full disk fails with ENOSPC; SIGXFSZ, which would
// end the child, is ignored. The test process itself keeps its limits.
//
// The child starts with what the test process holds at the fork (a view,
// files, a message recorder) but with the calling thread alone: a lock that
// another thread held at the fork stays held there. It ends without running
// destructors.
#include <QString>
#include <functional>

struct LimitedRun {
    bool finished = false;  // the child ran `work` to its end
    bool result = false;    // what `work` returned
    QString told;           // what `work` put into its argument
};

LimitedRun RunUnderFileSizeLimit(long long bytes, const std::function<bool(QString* told)>& work);

// The same limit on this process for as long as it lives, for work that
// runs threads of its own (ThreadSanitizer does not let a child forked from
// a threaded process start threads). Nothing else may write files
// meanwhile.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(long long bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
    bool IsSet() const { return m_bSet; }

private:
    long long m_nSaved = 0;
    void (*m_previousHandler)(int) = nullptr;
    bool m_bSet = false;
};
