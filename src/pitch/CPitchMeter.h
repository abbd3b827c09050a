#pragma once
// The pitch meter's engine: it listens to a capture device, tracks the
// voice's pitch and holds it against the target note, and hands the
// readings to the window (and, if asked, appends them to a CSV log).
//
// Threads:
//   the device's thread  calls OnCapture: copies the block into the sample
//                        ring and wakes the tracker thread (sem_post, which
//                        never waits); nothing else.
//   the tracker thread   "pitch tracker", from Start to Stop: owns the
//                        tracker and the log file; reads the ring, the
//                        target source (atomics) and the hold time (atomic);
//                        takes m_pendingLock only to append readings. Never
//                        touches a widget.
//   the UI thread        Start, Stop, TakeReadings (m_pendingLock), the
//                        settings.
// A device that delivers nothing for a second, or reports itself gone, is
// lost: the tracker thread ends, the state says Lost, and the window (which
// polls the state) says so and calls Stop. Nothing else in the program stops.
#include <semaphore.h>

#include <QFile>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "pitch/AudioCapture.h"
#include "pitch/CSampleRing.h"
#include "pitch/PitchFrame.h"
#include "pitch/PitchReading.h"

class CTargetSource;

class CPitchMeter : public IAudioCaptureSink {
public:
    enum class State { Off, Listening, NoInput, Lost };
    static constexpr uint32_t kDefaultHoldMs = 2000;
    static constexpr uint32_t kLostAfterMs = 1000;
    // Readings kept for a window that does not fetch them: a minute.
    static constexpr size_t kMaxPending = 400 * 60;

    explicit CPitchMeter(std::shared_ptr<const CTargetSource> targets);
    ~CPitchMeter() override;
    CPitchMeter(const CPitchMeter&) = delete;
    CPitchMeter& operator=(const CPitchMeter&) = delete;

    // UI thread. Opens `device` and starts listening. False: the state is
    // NoInput and `error` holds the cause; the device is closed again.
    bool Start(std::unique_ptr<IAudioCapture> device, QString* error);
    // UI thread. Stops listening and closes the device (also after a loss).
    void Stop();

    State GetState() const { return State(m_nState.load()); }
    QString InputName() const { return m_strInputName; }  // UI thread
    double SampleRate() const { return m_dSampleRate; }   // UI thread

    // Any thread: the time a released note stays the target.
    void SetHoldMilliseconds(uint32_t ms) { m_nHoldMs = ms; }
    uint32_t HoldMilliseconds() const { return m_nHoldMs; }

    // UI thread, before Start: append every reading to the CSV file at
    // `path` while listening (a header first if the file is new or empty).
    // Empty: no log.
    void SetLogPath(const QString& path) { m_strLogPath = path; }
    QString LogPath() const { return m_strLogPath; }
    // UI thread: why the log stopped (could not be opened or written), once;
    // empty when all is well. A batch of rows that cannot all be written
    // leaves none of them: the log ends with a whole row.
    QString TakeLogError();

    // Any thread: the readings since the last call, oldest first.
    void TakeReadings(std::vector<PitchReading>& out);
    // Samples of sound the tracker has processed since Start.
    // Their readings are in TakeReadings by the time they are counted here.
    uint64_t ProcessedSamples() const { return m_nProcessed.load(std::memory_order_acquire); }

    // The device's thread.
    void OnCapture(const float* samples, uint32_t frames) override;
    void OnCaptureLost() override;

private:
    void Run();
    void Track(const float* samples, size_t count);
    // The tracker's frames as readings against their targets: logged and
    // queued for TakeReadings. `readings` is scratch.
    void Publish(const std::vector<PitchFrame>& frames, std::vector<PitchReading>& readings);
    void WriteLog(const std::vector<PitchReading>& readings);

    std::shared_ptr<const CTargetSource> m_pTargets;
    std::unique_ptr<IAudioCapture> m_pDevice;
    QString m_strInputName;
    double m_dSampleRate = 44100.0;
    QString m_strLogPath;

    CSampleRing m_ring;
    sem_t m_signal;  // posted by the device's thread, waited on by the tracker thread
    std::atomic<uint64_t> m_nBlocks{0};  // blocks captured, for the watchdog
    std::atomic<bool> m_bDeviceLost{false};
    bool m_bWatchSilence = true;  // set by Start, before the thread
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nState{int(State::Off)};
    std::atomic<uint32_t> m_nHoldMs{kDefaultHoldMs};
    std::atomic<uint64_t> m_nProcessed{0};
    std::thread m_thread;

    // The tracker thread's own while it runs.
    std::unique_ptr<class CPitchTracker> m_pTracker;
    std::unique_ptr<QFile> m_pLog;
    std::vector<PitchFrame> m_frames;
    std::vector<PitchReading> m_readings;

    std::mutex m_pendingLock;  // guards m_pending and m_strLogError
    std::vector<PitchReading> m_pending;
    QString m_strLogError;
};
