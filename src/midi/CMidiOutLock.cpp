#include "midi/CMidiOutLock.h"

#include <atomic>
#include <chrono>

uint64_t CMidiOutLock::CurrentThreadToken() {
    // std::thread::id values may be reused once a thread ends; a playback
    // thread that ended while its SysEx is in flight must not pass its hold on
    // to a new thread, so every thread gets a token of its own.
    static std::atomic<uint64_t> s_nNext{1};
    thread_local uint64_t t_nToken = s_nNext.fetch_add(1);
    return t_nToken;
}

CMidiOutLock::CMidiOutLock() : m_nUiThread(CurrentThreadToken()) {}

void CMidiOutLock::SetCompletionHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_completionHook = std::move(hook);
}

void CMidiOutLock::Lock() {
    const uint64_t me = CurrentThreadToken();
    std::unique_lock<std::mutex> lk(m_mutex);
    if (m_nDepth > 0 && m_nOwner != me) ++m_nWaiters;
    const bool waited = m_nDepth > 0 && m_nOwner != me;
    while (m_nDepth > 0 && m_nOwner != me) {
        if (me == m_nUiThread && m_completionHook) {
            // The hold may belong to a SysEx whose completion waits for this
            // very thread: finish what the device has reported done.
            std::function<void()> hook = m_completionHook;
            lk.unlock();
            hook();
            lk.lock();
            if (m_nDepth == 0 || m_nOwner == me) break;
            m_released.wait_for(lk, std::chrono::milliseconds(1));
        } else {
            m_released.wait(lk);
        }
    }
    if (waited) --m_nWaiters;
    m_nOwner = me;
    ++m_nDepth;
}

void CMidiOutLock::Unlock() {
    std::lock_guard<std::mutex> guard(m_mutex);
    Release();
}

void CMidiOutLock::ReleaseHold() {
    std::lock_guard<std::mutex> guard(m_mutex);
    Release();
}

void CMidiOutLock::Release() {
    if (m_nDepth == 0) return;
    if (--m_nDepth == 0) {
        m_nOwner = 0;
        m_released.notify_all();
    }
}

bool CMidiOutLock::IsHeldByOtherThread() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_nDepth > 0 && m_nOwner != CurrentThreadToken();
}

int CMidiOutLock::Waiters() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_nWaiters;
}

int CMidiOutLock::Depth() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_nDepth;
}
