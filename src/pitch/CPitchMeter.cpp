#include "pitch/CPitchMeter.h"

#include <pthread.h>

#include <QCoreApplication>
#include <cerrno>
#include <chrono>
#include <ctime>

#include "base/WholeFile.h"
#include "pitch/CPitchTracker.h"
#include "pitch/CTargetSource.h"
#include "pitch/PitchTarget.h"

namespace {

uint64_t SteadyMilliseconds() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Waits for the semaphore at most `ms` milliseconds (of the steady clock: a
// change of the wall clock neither stalls nor hurries the tracker).
void WaitFor(sem_t* s, long ms) {
    timespec until;
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_nsec += ms * 1000000L;
    until.tv_sec += until.tv_nsec / 1000000000L;
    until.tv_nsec %= 1000000000L;
    while (sem_clockwait(s, CLOCK_MONOTONIC, &until) != 0 && errno == EINTR) {
    }
}

constexpr size_t kChunk = 4096;  // samples read from the ring at a time

}  // namespace

CPitchMeter::CPitchMeter(std::shared_ptr<const CTargetSource> targets)
    : m_pTargets(std::move(targets)) {
    sem_init(&m_signal, 0, 0);
}

CPitchMeter::~CPitchMeter() {
    Stop();
    sem_destroy(&m_signal);
}

bool CPitchMeter::Start(std::unique_ptr<IAudioCapture> device, QString* error) {
    Stop();
    if (!device) {
        m_nState = int(State::NoInput);
        if (error) *error = QString();
        return false;
    }
    m_ring.Clear();
    m_nBlocks = 0;
    m_nProcessed = 0;
    m_bDeviceLost = false;
    m_bStop = false;
    while (sem_trywait(&m_signal) == 0) {
    }
    {
        std::lock_guard<std::mutex> guard(m_pendingLock);
        m_pending.clear();
        m_strLogError.clear();
    }

    // The log first, so that its error is told even if the device is fine.
    m_pLog.reset();
    if (!m_strLogPath.isEmpty()) {
        // Unbuffered: every append goes to the system at once, and one that
        // falls short is cut back whole (AppendWhole).
        auto log = std::make_unique<QFile>(m_strLogPath);
        QString reason;
        if (!log->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            reason = log->errorString();
        else if (log->size() > 0 || AppendWhole(*log, PitchCsvHeader(), &reason))
            m_pLog = std::move(log);
        if (!m_pLog) {
            std::lock_guard<std::mutex> guard(m_pendingLock);
            m_strLogError = reason;
        }
    }

    QString cause;
    if (!device->Open(this, &cause)) {
        m_pLog.reset();
        m_nState = int(State::NoInput);
        if (error) *error = cause;
        return false;
    }
    m_pDevice = std::move(device);
    m_strInputName = m_pDevice->Name();
    m_dSampleRate = m_pDevice->SampleRate();
    m_bWatchSilence = m_pDevice->DeliversEveryPeriod();
    m_pTracker = std::make_unique<CPitchTracker>(m_dSampleRate);
    m_nState = int(State::Listening);
    // The tracker thread ("pitch tracker"): owns the tracker and the log
    // file; reads the ring and the target source; takes m_pendingLock only
    // to hand readings on. Lives until Stop, or until the device is lost.
    m_thread = std::thread([this] {
        pthread_setname_np(pthread_self(), "pitch tracker");
        Run();
    });
    return true;
}

void CPitchMeter::Stop() {
    // The device first: after Close its thread no longer calls in.
    if (m_pDevice) m_pDevice->Close();
    if (m_thread.joinable()) {
        m_bStop = true;
        sem_post(&m_signal);
        m_thread.join();
    }
    m_pDevice.reset();
    m_pTracker.reset();
    m_pLog.reset();
    if (GetState() == State::Listening) m_nState = int(State::Off);
}

QString CPitchMeter::TakeLogError() {
    std::lock_guard<std::mutex> guard(m_pendingLock);
    return std::exchange(m_strLogError, QString());
}

void CPitchMeter::TakeReadings(std::vector<PitchReading>& out) {
    std::lock_guard<std::mutex> guard(m_pendingLock);
    out.insert(out.end(), m_pending.begin(), m_pending.end());
    m_pending.clear();
}

void CPitchMeter::OnCapture(const float* samples, uint32_t frames) {
    m_ring.Write(samples, frames);
    m_nBlocks.fetch_add(1, std::memory_order_relaxed);
    sem_post(&m_signal);
}

void CPitchMeter::OnCaptureLost() {
    m_bDeviceLost = true;
    sem_post(&m_signal);
}

void CPitchMeter::Run() {
    std::vector<float> chunk(kChunk);
    uint64_t blocks = 0;
    uint64_t quietSince = SteadyMilliseconds();
    while (!m_bStop) {
        WaitFor(&m_signal, 100);
        if (m_bStop) break;
        for (;;) {
            const size_t n = m_ring.Read(chunk.data(), kChunk);
            if (n > 0) {
                Track(chunk.data(), n);
                continue;
            }
            // Samples the ring had no room for: silence in their place,
            // after the samples that came before them, so that the readings
            // keep the sound's time.
            uint64_t dropped = m_ring.TakeGap();
            if (dropped == 0) break;
            std::fill(chunk.begin(), chunk.end(), 0.0f);
            while (dropped > 0) {
                const size_t silence = size_t(std::min<uint64_t>(dropped, kChunk));
                Track(chunk.data(), silence);
                dropped -= silence;
            }
        }
        const uint64_t now = SteadyMilliseconds();
        const uint64_t seen = m_nBlocks.load(std::memory_order_relaxed);
        if (seen != blocks) {
            blocks = seen;
            quietSince = now;
        }
        if (m_bDeviceLost || (m_bWatchSilence && now - quietSince > kLostAfterMs)) {
            m_nState = int(State::Lost);
            return;
        }
    }
}

void CPitchMeter::Track(const float* samples, size_t count) {
    std::vector<PitchFrame>& frames = m_frames;
    std::vector<PitchReading>& readings = m_readings;
    frames.clear();
    readings.clear();
    m_pTracker->Process(samples, count, frames);
    Publish(frames, readings);
    // Counted once their readings are out, so that whoever sees the count
    // also finds the readings (release: pairs with ProcessedSamples).
    m_nProcessed.fetch_add(count, std::memory_order_release);
}

void CPitchMeter::Publish(const std::vector<PitchFrame>& frames,
                          std::vector<PitchReading>& readings) {
    if (frames.empty()) return;
    const PitchInputs inputs = m_pTargets->Inputs();
    const PlayedNote played = m_pTargets->Played();
    const uint32_t now = m_pTargets->Now();
    const uint32_t hold = m_nHoldMs.load();
    for (const PitchFrame& f : frames) {
        if (f.time < 0.0) continue;  // the silence before the first sample
        PitchReading r;
        r.timeMs = f.time * 1000.0;
        r.frequency = f.voiced ? f.frequency : 0.0;
        r.confidence = f.confidence;
        const PitchTarget t = FindTarget(r.frequency, inputs, played, now, hold);
        if (t.valid) {
            r.targetNote = t.note;
            r.targetFrequency = t.frequency;
            r.played = t.played;
            r.octave = t.octave;
            r.cents = t.cents;
        }
        readings.push_back(r);
    }
    WriteLog(readings);
    std::lock_guard<std::mutex> guard(m_pendingLock);
    m_pending.insert(m_pending.end(), readings.begin(), readings.end());
    if (m_pending.size() > kMaxPending)
        m_pending.erase(m_pending.begin(),
                        m_pending.begin() + std::ptrdiff_t(m_pending.size() - kMaxPending));
}

void CPitchMeter::WriteLog(const std::vector<PitchReading>& readings) {
    if (!m_pLog || readings.empty()) return;
    QByteArray rows;
    for (const PitchReading& r : readings) rows += PitchCsvRow(r);
    // At once: a crash or a pulled plug loses no more than this. Rows that
    // do not all fit (a full disk) leave none of them, and the log stops.
    QString reason;
    if (!AppendWhole(*m_pLog, rows, &reason)) {
        std::lock_guard<std::mutex> guard(m_pendingLock);
        m_strLogError = reason;
        m_pLog.reset();
    }
}
