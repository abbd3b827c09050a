#pragma once
// Fails a test that hangs instead of letting it hang: armed with a limit and
// the step under way, it prints the stack of every thread of the process and
// ends the program when the limit passes before the next Arm or Disarm.
//
// The stacks come from gdb attached to the process (gdb -p; tools/setup.sh
// installs it), else from the kernel's view of each thread (its name, the
// wait channel and the system call it sits in).
#include <dirent.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

class Watchdog {
public:
    Watchdog() : m_thread([this] { Watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_bQuit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // From now on `what` must be over within `limit`.
    void Arm(std::chrono::seconds limit, std::string what) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_deadline = std::chrono::steady_clock::now() + limit;
            m_limit = limit;
            m_what = std::move(what);
            m_bArmed = true;
        }
        m_wake.notify_all();
    }
    void Disarm() {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_bArmed = false;
        }
        m_wake.notify_all();
    }

    // Every thread's stack, on stderr.
    static void PrintStacks() {
        const pid_t self = getpid();
        // A process may only be traced by its ancestors where the kernel's
        // Yama module says so; this lets the debugger, our child, attach.
        prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
        const pid_t child = fork();
        if (child == 0) {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            const std::string pid = std::to_string(self);
            execlp("gdb", "gdb", "-nx", "-batch", "-p", pid.c_str(), "-ex", "set pagination off",
                   "-ex", "thread apply all bt", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = -1;
        if (child > 0) waitpid(child, &status, 0);
        if (child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
        std::fprintf(stderr, "watchdog: gdb gave no stacks; the kernel's view of each thread:\n");
        if (DIR* tasks = opendir("/proc/self/task")) {
            while (dirent* e = readdir(tasks)) {
                if (e->d_name[0] == '.') continue;
                const std::string dir = std::string("/proc/self/task/") + e->d_name + "/";
                std::fprintf(stderr, "  thread %s %s: waits in %s, system call %s\n", e->d_name,
                             Line(dir + "comm").c_str(), Line(dir + "wchan").c_str(),
                             Line(dir + "syscall").c_str());
            }
            closedir(tasks);
        }
    }

private:
    static std::string Line(const std::string& path) {
        std::ifstream in(path);
        std::string line;
        std::getline(in, line);
        return line;
    }

    // The watching thread: sleeps until the deadline of what is armed; owns
    // nothing, takes m_lock.
    void Watch() {
        std::unique_lock<std::mutex> lock(m_lock);
        while (!m_bQuit) {
            if (!m_bArmed) {
                m_wake.wait(lock);
                continue;
            }
            const auto deadline = m_deadline;
            if (m_wake.wait_until(lock, deadline) == std::cv_status::no_timeout || !m_bArmed ||
                m_deadline != deadline)
                continue;
            std::fprintf(stderr, "\nwatchdog: %s did not finish within %lld s; every thread:\n",
                         m_what.c_str(), static_cast<long long>(m_limit.count()));
            std::fflush(stderr);
            PrintStacks();
            std::fprintf(stderr, "watchdog: %s hangs: the test fails\n", m_what.c_str());
            std::fflush(stderr);
            std::_Exit(1);
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_bArmed = false;  // the fields below under m_lock
    bool m_bQuit = false;
    std::chrono::steady_clock::time_point m_deadline;
    std::chrono::seconds m_limit{0};
    std::string m_what;
    std::thread m_thread;
};
