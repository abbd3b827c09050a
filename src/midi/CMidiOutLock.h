#pragma once
// The MIDI Out lock (the view's m_pMidiOutLock).
//
// Every call on the MIDI port's devices is made under it. It is recursive
// for the thread that holds it, like a critical section, with one addition
// that a system-exclusive send needs: the send takes the lock and keeps it
// (a "hold") until the long-message-done notice has been handled on the UI
// thread, so between the start of a SysEx and its completion no other
// thread reaches MIDI Out, while the sender itself goes on sending.
// The hold is released by ReleaseHold(), which may run on any thread (the
// sender may be a playback thread; the completion runs on the UI thread).
//
// The UI thread must never wait for a completion that only it can handle:
// while the UI thread waits for the lock, it runs the completion hook, which
// finishes every SysEx that the device has already reported done.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

class CMidiOutLock {
public:
    CMidiOutLock();  // the constructing thread is taken as the UI thread

    void Lock();
    void Unlock();
    // Takes the lock and marks the acquisition as a SysEx hold: it is given
    // back by ReleaseHold() on any thread instead of Unlock().
    void LockForHold() { Lock(); }
    void ReleaseHold();

    // Run by the UI thread while it waits for the lock (see above).
    void SetCompletionHook(std::function<void()> hook);

    // For tests and diagnostics.
    bool IsHeldByOtherThread() const;
    int Depth() const;
    // Threads waiting in Lock() now.
    int Waiters() const;

    static uint64_t CurrentThreadToken();

private:
    void Release();

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    uint64_t m_nOwner = 0;  // token of the holding thread, 0 when free
    int m_nDepth = 0;       // plain locks and holds together
    int m_nWaiters = 0;     // threads waiting in Lock()
    uint64_t m_nUiThread;
    std::function<void()> m_completionHook;
};

// Scoped Lock/Unlock.
class CMidiOutLockGuard {
public:
    explicit CMidiOutLockGuard(CMidiOutLock* lock) : m_pLock(lock) { m_pLock->Lock(); }
    ~CMidiOutLockGuard() { m_pLock->Unlock(); }
    CMidiOutLockGuard(const CMidiOutLockGuard&) = delete;
    CMidiOutLockGuard& operator=(const CMidiOutLockGuard&) = delete;

private:
    CMidiOutLock* m_pLock;
};
