#include "sound/CAudioEngine.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>

#include "base/MessageBox.h"
#include "sound/AudioOutputNotices.h"
#include "sound/CNullWaveOutDevice.h"
#include "sound/WaveOutMessages.h"

namespace {
// Signed distance from frame a to frame b on the wrapping frame count.
int32_t FramesFrom(uint32_t a, uint32_t b) { return static_cast<int32_t>(b - a); }

uint64_t MonotonicNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);  // the vDSO: no system call, no wait
    return uint64_t(t.tv_sec) * 1000000000ULL + uint64_t(t.tv_nsec);
}
}  // namespace

uint64_t (*CAudioEngine::m_pRenderClock)() = &MonotonicNs;

void CAudioEngine::SetRenderClock(uint64_t (*now)()) { m_pRenderClock = now ? now : &MonotonicNs; }

CAudioEngine::CAudioEngine(std::unique_ptr<IWaveOutDevice> device, IRenderSource* source,
                           IWaveNotify* notify)
    : m_pDevice(std::move(device)),
      m_pSource(source),
      m_pNotify(notify),
      m_waveOut(m_pDevice.get(), m_nWaveOutDevice, m_waveFormat),
      m_writtenPos(m_waveFormat),
      m_targetPos(m_waveFormat),
      m_nFixedLeadFrames(m_waveFormat.FramesForMilliseconds(kDefaultLeadMs)) {
    sem_init(&m_periodSignal, 0, 0);
    if (!m_pDevice) {
        m_pDevice = std::make_unique<CNullWaveOutDevice>();
        m_waveOut.SetDevice(m_pDevice.get());
        m_bOnNullDevice = true;
    }
}

CAudioEngine::~CAudioEngine() {
    StopAudio();
    sem_destroy(&m_periodSignal);
}

void CAudioEngine::StartAudio(uint32_t leadMs, RenderDriver driver) {
    if (m_bSynthRunning)
        return;  // the stream starts once; a second call must not orphan the render thread
    m_bSynthRunning = false;
    m_nSynthThreadId = 0;
    m_nWaveOutDevice = WAVE_MAPPER;
    m_driver = driver;
    m_bAdaptive = leadMs == kAdaptiveLead;
    if (!m_bAdaptive) {
        leadMs = std::clamp(leadMs, kMinLeadMs, kMaxLeadMs);
        m_nFixedLeadFrames = m_waveFormat.FramesForMilliseconds(leadMs);
        // Two steps at least within the lead, so that one late step does not
        // let the device overtake the written sound: 200 ms -> 20 ms steps,
        // 20 ms -> 10 ms steps.
        m_nStepMs = std::min(kStepMs, std::max<uint32_t>(leadMs / 2, 1));
    }
    StartStream();
}

void CAudioEngine::StartStream() {
    if (m_bSynthRunning) return;
    if (TryStart(false) || m_bOnNullDevice || !m_waveOut.Pool().ok) return;
    // The device would not play (the user has been told): go on with one that
    // plays into nothing, so that the rendering, the buffer notices and
    // everything that waits on them behave as with a sound card.
    SwitchToNullDevice();
}

void CAudioEngine::SwitchToNullDevice() {
    m_pRealDevice = std::move(m_pDevice);
    m_pDevice = std::make_unique<CNullWaveOutDevice>();
    m_waveOut.SetDevice(m_pDevice.get());
    m_bOnNullDevice = true;
    TryStart(false);
}

bool CAudioEngine::TryStart(bool quiet) {
    m_pDevice->SetPeriodClient(this);
    m_waveOut.SetQuiet(quiet);
    const bool started = m_waveOut.QueryFormat() && m_waveOut.Open(m_pNotify) && m_waveOut.Prime();
    m_waveOut.SetQuiet(false);
    if (!started) {
        m_waveOut.Reset();
        m_waveOut.Close();
        return false;
    }
    m_writtenPos.Set(0);
    m_nWrittenFrames.store(0, std::memory_order_release);
    m_nPlayedSeen = 0;
    m_nLeadFrames = 0;
    m_nPeriodFrames = 0;
    m_whoRenders = Renderer::Callback;
    m_nQuietFrames = 0;
    m_bWasBehind = false;
    m_bLeadChanged = false;
    m_bXrun = false;
    m_bRendered = false;
    m_nUnderruns = 0;
    m_nStreamFrames = 0;
    m_nRenderPeakNs = 0;
    while (sem_trywait(&m_periodSignal) == 0) {
    }
    m_bSynthRunning = true;
    // From here on the device's periods render (the adaptive lead) or are
    // watched for underruns (the fixed one).
    m_bPeriodsOn.store(m_driver != RenderDriver::Manual);
    m_waveOut.Restart();
    if (m_driver == RenderDriver::Thread && !m_synthThread.joinable()) {
        // The render thread. Fixed lead: every step renders the next stretch
        // of sound into the ring; it owns m_writtenPos, m_targetPos, m_block
        // and the ring's data blocks while it runs. Adaptive lead: it sleeps
        // on m_periodSignal until the lead has grown, then renders a pass for
        // every period the callback announces; it owns the period renderer
        // and the ring's data blocks from then on. Either way it takes the
        // render source's locks (the view's note lock) and m_wakeLock only to
        // sleep. Lives until StopAudio joins it.
        m_synthThread = std::thread(
            m_bAdaptive ? &CAudioEngine::RunAdaptiveThread : &CAudioEngine::RunFixedThread, this);
    }
    return true;
}

void CAudioEngine::RunFixedThread() {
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

void CAudioEngine::RunAdaptiveThread() {
    m_nSynthThreadId = static_cast<uint32_t>(::syscall(SYS_gettid));
    RaiseThreadPriority();
    for (;;) {
        while (sem_wait(&m_periodSignal) != 0 && errno == EINTR) {
        }
        if (!m_bSynthRunning) break;
        ThreadPass();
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
    // No period renders from here on, and none is still rendering.
    m_bPeriodsOn.store(false);
    while (m_nInPeriod.load() != 0) std::this_thread::yield();
    {
        std::lock_guard<std::mutex> guard(m_wakeLock);
        m_bSynthRunning = false;
    }
    m_wake.notify_all();
    sem_post(&m_periodSignal);
    if (m_synthThread.joinable()) m_synthThread.join();
    m_nSynthThreadId = 0;
    m_waveOut.Reset();
    m_waveOut.Close();
}

void CAudioEngine::OnDeviceLost() {
    if (!m_bSynthRunning || m_bOnNullDevice || !m_pDevice->IsLost()) return;
    const QString reason = m_pDevice->LastError();
    StopAudio();
    SwitchToNullDevice();
    AudioOutputNotices::Report(AudioSynth::BuiltIn, AudioProblem::Lost, reason);
}

bool CAudioEngine::ReopenDevice() {
    if (!m_bOnNullDevice || !m_pRealDevice) return false;
    const bool wasRunning = m_bSynthRunning;
    StopAudio();
    m_pDevice = std::move(m_pRealDevice);
    m_waveOut.SetDevice(m_pDevice.get());
    m_bOnNullDevice = false;
    if (wasRunning && TryStart(true)) return true;
    m_pRealDevice = std::move(m_pDevice);
    m_pDevice = std::make_unique<CNullWaveOutDevice>();
    m_waveOut.SetDevice(m_pDevice.get());
    m_bOnNullDevice = true;
    if (wasRunning) TryStart(false);
    return false;
}

uint32_t CAudioEngine::LeadFrames() const {
    if (!m_bAdaptive) return m_nFixedLeadFrames;
    return m_whoRenders.load(std::memory_order_acquire) == Renderer::Callback
               ? m_nPeriodFrames.load(std::memory_order_relaxed)
               : m_nLeadFrames.load(std::memory_order_relaxed);
}

QString CAudioEngine::StatusMark() const {
    if (m_bOnNullDevice) return NoAudioOutputMark();
    if (!m_bAdaptive || !LeadHasGrown()) return {};
    const uint32_t ms =
        (LeadFrames() * 1000 + m_waveFormat.m_nSamplesPerSec / 2) / m_waveFormat.m_nSamplesPerSec;
    return QCoreApplication::translate("CAudioEngine", "（遅延 %1 ms）").arg(ms);
}

// ---------------------------------------------------------------------------
// The device's periods

void CAudioEngine::OnDeviceUnderrun() {
    // The stream's first second is the program's start-up, and audio systems
    // report xruns while a client is being set up (JACK reports every xrun
    // of its whole graph to every client): those do not grow the lead.
    if (m_nStreamFrames.load(std::memory_order_relaxed) < m_waveFormat.m_nSamplesPerSec) return;
    m_bXrun.store(true, std::memory_order_relaxed);
}

void CAudioEngine::OnPeriod(uint32_t played, uint32_t frames) {
    // Counted before the flag is read, so that StopAudio, which clears the
    // flag and then waits for the count to reach 0, never leaves a period
    // rendering behind it.
    m_nInPeriod.fetch_add(1);
    if (!m_bPeriodsOn.load()) {
        m_nInPeriod.fetch_sub(1);
        return;
    }
    m_nPeriodFrames.store(frames, std::memory_order_relaxed);
    if (const uint32_t sofar = m_nStreamFrames.load(std::memory_order_relaxed);
        sofar < m_waveFormat.m_nSamplesPerSec)
        m_nStreamFrames.store(sofar + frames, std::memory_order_relaxed);
    const bool xrun = m_bXrun.exchange(false, std::memory_order_relaxed);
    const uint32_t written = m_nWrittenFrames.load(std::memory_order_acquire);
    // The frames about to play are not all rendered: they play what an
    // earlier lap of the ring left (or the silence put there below).
    const bool behind =
        m_bRendered.load(std::memory_order_relaxed) && FramesFrom(written, played + frames) > 0;

    if (!m_bAdaptive) {
        if (xrun || behind) m_nUnderruns.fetch_add(1, std::memory_order_relaxed);
    } else if (m_whoRenders.load(std::memory_order_acquire) == Renderer::Callback) {
        if (xrun) m_nUnderruns.fetch_add(1, std::memory_order_relaxed);
        // An xrun grows the lead only when this callback's rendering may
        // have caused it: when it took a quarter of a period or more lately.
        // Otherwise the machine or the audio server missed the deadline
        // (JACK reports every xrun of its graph to every client, and a
        // server without real-time priority misses some on a busy machine),
        // which no lead of ours can prevent.
        const uint64_t periodNs = uint64_t(frames) * 1000000000ULL / m_waveFormat.m_nSamplesPerSec;
        if (!xrun || 4 * m_nRenderPeakNs < periodNs) {
            // The lead of one period: this period, rendered now from the
            // notes as they are now.
            const uint64_t start = m_pRenderClock();
            TakeNotes(false);
            RenderRange(written, played + frames);
            const uint64_t took = m_pRenderClock() - start;
            m_nRenderPeakNs = std::max(took, m_nRenderPeakNs - m_nRenderPeakNs / 8);
        } else {
            // A period was missed: two periods of lead from now on, rendered
            // by the render thread. This period and the next are rendered
            // here, so the thread has a whole period for its first pass.
            const uint32_t lead =
                std::min(2 * frames, m_waveFormat.FramesForMilliseconds(kMaxAdaptiveLeadMs));
            TakeNotes(false);
            RenderRange(written, played + lead);
            m_nLeadFrames.store(lead, std::memory_order_relaxed);
            m_bLeadChanged.store(true, std::memory_order_relaxed);
            m_nPlayedSeen = played;
            m_nQuietFrames = 0;
            m_bWasBehind = false;
            m_whoRenders.store(Renderer::Thread, std::memory_order_release);
            sem_post(&m_periodSignal);
        }
    } else {
        // The render thread keeps the lead. What the device played last
        // period is cleared behind it: should the thread ever fall behind,
        // the device plays silence, never a stale lap of the ring.
        const int32_t gone = FramesFrom(m_nPlayedSeen, played);
        if (gone > 0 && uint32_t(gone) <= kWaveBufferCount * kWaveBufferBytes / 4) {
            RingPosition from(m_waveFormat);
            from.Set(m_nPlayedSeen);
            m_waveOut.Pool().ClearRing(from, uint32_t(gone) * m_waveFormat.m_nBlockAlign);
        }
        m_nPlayedSeen = played;
        if (xrun) m_nUnderruns.fetch_add(1, std::memory_order_relaxed);
        // Here the callback only posts and clears: an xrun is not of its
        // making, but the thread falling behind is. One stall makes the
        // thread fall behind for as many periods as it lasts: the lead
        // doubles once for it.
        const uint32_t most = m_waveFormat.FramesForMilliseconds(kMaxAdaptiveLeadMs);
        const uint32_t lead = m_nLeadFrames.load(std::memory_order_relaxed);
        if (behind) {
            m_nUnderruns.fetch_add(1, std::memory_order_relaxed);
            m_nQuietFrames = 0;
            if (!m_bWasBehind) {
                m_nLeadFrames.store(std::min(2 * lead, most), std::memory_order_relaxed);
                m_bLeadChanged.store(true, std::memory_order_relaxed);
                // A hand-back not yet made is called off: the thread keeps
                // the rendering.
                Renderer asked = Renderer::HandingBack;
                m_whoRenders.compare_exchange_strong(asked, Renderer::Thread);
            }
        } else if (m_whoRenders.load(std::memory_order_relaxed) == Renderer::Thread &&
                   (m_nQuietFrames += frames) >=
                       kQuietSecondsToShrink * m_waveFormat.m_nSamplesPerSec) {
            // Quiet for 30 s: half the lead (8820 -> 4410 frames), never less
            // than a period; at one period the callback renders again.
            m_nQuietFrames = 0;
            const uint32_t halved = std::max(lead / 2, frames);
            m_nLeadFrames.store(halved, std::memory_order_relaxed);
            m_bLeadChanged.store(true, std::memory_order_relaxed);
            if (halved <= frames) {
                m_nRenderPeakNs = 0;
                m_whoRenders.store(Renderer::HandingBack, std::memory_order_relaxed);
            }
        }
        m_bWasBehind = behind;
        sem_post(&m_periodSignal);
    }
    m_nInPeriod.fetch_sub(1);
}

void CAudioEngine::TakeNotes(bool wait) {
    if (m_pSource && m_pSource->TakeNotes(&m_snapshot, wait)) m_renderer.Apply(m_snapshot);
}

void CAudioEngine::RenderRange(uint32_t from, uint32_t to) {
    int32_t left = FramesFrom(from, to);
    if (left <= 0) return;
    // Never more than a quarter of the ring (0.74 s) at once: after a stall
    // of the clock the rest is lost anyway.
    const auto most = int32_t(kWaveBufferCount * kWaveBufferBytes / 4 / m_waveFormat.m_nBlockAlign);
    if (left > most) {
        from = to - uint32_t(most);
        left = most;
    }
    const uint32_t align = m_waveFormat.m_nBlockAlign;
    const uint32_t pieceFrames =
        std::min<uint32_t>(CPeriodRenderer::kMaxFrames, sizeof m_scratch / align);
    RingPosition at(m_waveFormat);
    while (left > 0) {
        const uint32_t n = std::min<uint32_t>(uint32_t(left), pieceFrames);
        at.Set(from);
        if (m_pSource)
            m_renderer.Render(from, m_scratch, n * align, m_waveFormat);
        else
            std::memset(m_scratch, 0, n * align);
        m_waveOut.Pool().CopyIntoRing(at, m_scratch, n * align);
        from += n;
        left -= int32_t(n);
    }
    m_waveOut.DataWritten();
    m_nWrittenFrames.store(from, std::memory_order_release);
    m_bRendered.store(true, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// The render thread's passes

void CAudioEngine::RenderStep() {
    if (!m_bAdaptive)
        FixedStep();
    else if (m_driver == RenderDriver::Manual)
        AdaptivePass();
    else
        ThreadPass();
}

void CAudioEngine::ThreadPass() {
    Renderer who = m_whoRenders.load(std::memory_order_acquire);
    if (who == Renderer::HandingBack &&
        m_whoRenders.compare_exchange_strong(who, Renderer::Callback, std::memory_order_acq_rel)) {
        // The last pass is over: from its next period on the callback
        // renders, from the written position this thread published.
        m_bLeadChanged.store(false, std::memory_order_relaxed);
        if (m_pNotify) m_pNotify->PostLeadChanged();
        return;
    }
    if (who == Renderer::Callback) return;
    AdaptivePass();
}

void CAudioEngine::AdaptivePass() {
    const uint32_t played = m_waveOut.PlayedFrames();
    const uint32_t period = std::max<uint32_t>(m_nPeriodFrames.load(std::memory_order_relaxed), 1);
    const uint32_t lead = std::max(m_nLeadFrames.load(std::memory_order_relaxed), period);
    uint32_t from = m_nWrittenFrames.load(std::memory_order_acquire);
    // Late: the period playing now is lost already; go on after it rather
    // than write where the device reads.
    if (m_bRendered.load(std::memory_order_relaxed) && FramesFrom(from, played + period) > 0)
        from = played + period;
    const uint32_t target = played + lead;
    if (FramesFrom(from, target) > 0) {
        TakeNotes(true);
        RenderRange(from, target);
    }
    if (m_bLeadChanged.exchange(false, std::memory_order_relaxed) && m_pNotify)
        m_pNotify->PostLeadChanged();
}

void CAudioEngine::FixedStep() {
    const uint32_t played = m_waveOut.PlayedFrames();
    m_targetPos.Set(played + m_nFixedLeadFrames);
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
    m_nWrittenFrames.store(m_writtenPos.Frames(), std::memory_order_release);
    m_bRendered.store(true, std::memory_order_relaxed);
}

void CAudioEngine::OnWaveDone(WaveHeader* header) { m_waveOut.Requeue(header); }
