#include "sound/CAudioEngine.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>

#include "sound/CNullWaveOutDevice.h"

CAudioEngine::CAudioEngine(std::unique_ptr<IWaveOutDevice> device, IRenderSource* source,
                           IWaveNotify* notify)
    : m_pDevice(std::move(device)),
      m_pSource(source),
      m_pNotify(notify),
      m_waveOut(m_pDevice.get(), m_nWaveOutDevice, m_waveFormat),
      m_writtenPos(m_waveFormat),
      m_targetPos(m_waveFormat),
      m_nLeadFrames(m_waveFormat.FramesForMilliseconds(kDefaultLeadMs)) {
    if (!m_pDevice) {
        m_pDevice = std::make_unique<CNullWaveOutDevice>();
        m_waveOut.SetDevice(m_pDevice.get());
        m_bOnNullDevice = true;
    }
}

CAudioEngine::~CAudioEngine() { StopAudio(); }

void CAudioEngine::StartAudio(uint32_t leadMs, RenderDriver driver) {
    if (m_bSynthRunning)
        return;  // the stream starts once; a second call must not orphan the render thread
    m_bSynthRunning = false;
    m_nSynthThreadId = 0;
    m_nWaveOutDevice = WAVE_MAPPER;
    m_driver = driver;
    leadMs = std::clamp(leadMs, kMinLeadMs, kMaxLeadMs);
    m_nLeadFrames = m_waveFormat.FramesForMilliseconds(leadMs);
    // Two steps at least within the lead, so that one late step does not let
    // the device overtake the written sound: 200 ms -> 20 ms steps,
    // 20 ms -> 10 ms steps.
    m_nStepMs = std::min(kStepMs, std::max<uint32_t>(leadMs / 2, 1));
    StartStream();
}

void CAudioEngine::StartStream() {
    if (m_bSynthRunning) return;
    if (TryStart() || m_bOnNullDevice || !m_waveOut.Pool().ok) return;
    // The device would not play (the user has been told): go on with one that
    // plays into nothing, so that the render thread, the buffer notices and
    // everything that waits on them behave as with a sound card.
    m_pDevice = std::make_unique<CNullWaveOutDevice>();
    m_waveOut.SetDevice(m_pDevice.get());
    m_bOnNullDevice = true;
    TryStart();
}

bool CAudioEngine::TryStart() {
    if (m_waveOut.QueryFormat() && m_waveOut.Open(m_pNotify) && m_waveOut.Prime()) {
        m_waveOut.Restart();
        m_writtenPos.Set(0);
        m_bSynthRunning = true;
        if (m_driver == RenderDriver::Thread && !m_synthThread.joinable()) {
            // The render thread: every step renders the next stretch of sound
            // into the ring. It owns m_writtenPos, m_targetPos, m_block and
            // the ring's data blocks while it runs; it takes the render
            // source's locks (the view's note lock, for the whole mixing of a
            // block) and m_wakeLock only to sleep. Lives until StopAudio joins it.
            m_synthThread = std::thread(&CAudioEngine::RunRenderThread, this);
        }
        return true;
    }
    m_waveOut.Reset();
    m_waveOut.Close();
    return false;
}

void CAudioEngine::RunRenderThread() {
    m_nSynthThreadId = static_cast<uint32_t>(::syscall(SYS_gettid));
    RaiseThreadPriority();
    const std::chrono::milliseconds step(m_nStepMs);
    auto next = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(m_wakeLock);
    while (m_bSynthRunning) {
        lock.unlock();
        RenderStep();
        lock.lock();
        // Steps keep to a fixed grid of the steady clock rather than sleeping
        // a step after each pass, so the time a pass takes does not add up.
        // After a stall of more than a step the grid starts again from now:
        // the next pass renders the whole gap in one block anyway.
        next += step;
        const auto now = std::chrono::steady_clock::now();
        if (next < now) next = now;
        m_wake.wait_until(lock, next, [this] { return !m_bSynthRunning; });
    }
    m_nSynthThreadId = 0;
}

void CAudioEngine::RaiseThreadPriority() {
    // Above normal, as far as the user may: a little more nice priority
    // keeps the thread ahead of the device when the machine is busy. A
    // real-time class is not asked for: a pass with many notes could then
    // starve the UI on a small machine. Most users may not raise priority at
    // all (RLIMIT_NICE); the thread then runs at normal priority.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, tid);
    if (errno == 0) (void)::setpriority(PRIO_PROCESS, tid, nice - 2);
}

void CAudioEngine::StopAudio() {
    {
        std::lock_guard<std::mutex> guard(m_wakeLock);
        m_bSynthRunning = false;
    }
    m_wake.notify_all();
    if (m_synthThread.joinable()) m_synthThread.join();
    m_nSynthThreadId = 0;
    m_waveOut.Reset();
    m_waveOut.Close();
}

void CAudioEngine::RenderStep() {
    const uint32_t played = m_waveOut.PlayedFrames();
    m_targetPos.Set(played + m_nLeadFrames);
    const int32_t n = m_writtenPos.BytesTo(m_targetPos);
    if (n > 0) {
        const auto bytes = static_cast<uint32_t>(n);
        bool haveBlock = true;
        try {
            if (m_block.size() < bytes) m_block.resize(bytes);
        } catch (const std::bad_alloc&) {
            haveBlock = false;
        }
        if (haveBlock) {
            if (m_pSource)
                m_pSource->RenderBlock(m_writtenPos, m_block.data(), bytes);
            else
                std::memset(m_block.data(), 0, bytes);
            m_waveOut.Pool().CopyIntoRing(m_writtenPos, m_block.data(), bytes);
        } else {
            m_waveOut.Pool().ClearRing(m_writtenPos, bytes);
        }
        m_waveOut.DataWritten();
    }
    m_writtenPos.Assign(m_targetPos);
}

void CAudioEngine::OnWaveDone(WaveHeader* header) { m_waveOut.Requeue(header); }
