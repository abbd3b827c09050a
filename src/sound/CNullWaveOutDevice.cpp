#include "sound/CNullWaveOutDevice.h"

#include <chrono>

namespace {
// The clock ticks every 10 ms and plays what the elapsed time is worth
// (about 441 frames), counting in nanoseconds so that no fraction of a frame
// is lost: over a minute the count stays within a frame of 60 x 44100.
constexpr std::chrono::milliseconds kTick{10};
}  // namespace

CNullWaveOutDevice::~CNullWaveOutDevice() { StopClock(); }

bool CNullWaveOutDevice::QueryFormat(const WaveFormat& format) {
    return m_player.QueryFormat(format);
}

bool CNullWaveOutDevice::Open(const WaveFormat& format, IWaveNotify* notify) {
    if (!m_player.Open(format, notify)) return false;
    {
        std::lock_guard<std::mutex> guard(m_clockLock);
        m_bStopClock = false;
    }
    // The null device's clock thread: plays the queued buffers at real-time
    // pace and posts their buffer-done notices. Owns nothing but its time
    // keeping; takes m_clockLock to sleep and the player's lock to play.
    // Lives from Open to Close.
    m_clock = std::thread(&CNullWaveOutDevice::RunClock, this, format.m_nSamplesPerSec);
    return true;
}

void CNullWaveOutDevice::RunClock(uint32_t rate) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    auto next = last + kTick;
    long long owedNs = 0;  // elapsed time x rate not yet played, in frame-nanoseconds
    std::unique_lock<std::mutex> lock(m_clockLock);
    while (!m_clockWake.wait_until(lock, next, [this] { return m_bStopClock; })) {
        const auto now = Clock::now();
        owedNs += std::chrono::duration_cast<std::chrono::nanoseconds>(now - last).count() *
                  static_cast<long long>(rate);
        last = now;
        const auto frames = static_cast<uint32_t>(owedNs / 1000000000LL);
        owedNs -= frames * 1000000000LL;
        lock.unlock();
        m_player.Advance(frames);
        lock.lock();
        next += kTick;
        if (next < now)  // after a stall, go on from now rather than tick in a burst
            next = now + kTick;
    }
}

void CNullWaveOutDevice::StopClock() {
    {
        std::lock_guard<std::mutex> guard(m_clockLock);
        m_bStopClock = true;
    }
    m_clockWake.notify_all();
    if (m_clock.joinable()) m_clock.join();
}

void CNullWaveOutDevice::Pause() { m_player.Pause(); }

void CNullWaveOutDevice::Restart() { m_player.Restart(); }

bool CNullWaveOutDevice::Prepare(WaveHeader* header) { return m_player.Prepare(header); }

bool CNullWaveOutDevice::Write(WaveHeader* header) { return m_player.Write(header); }

bool CNullWaveOutDevice::Unprepare(WaveHeader* header) { return m_player.Unprepare(header); }

void CNullWaveOutDevice::Reset() { m_player.Reset(); }

bool CNullWaveOutDevice::Close() {
    StopClock();
    return m_player.Close();
}

uint32_t CNullWaveOutDevice::PlayedFrames() { return m_player.PlayedFrames(); }
