#pragma once
// Records a take: the meter's input as FLAC (CFlacWriter) and its readings
// beside it (ReadingsFile), written by a thread of its own so that the
// capture never waits for the disk.
//
// Threads:
//   the device's thread  OnCapture: copies the block into the ring (lock-free,
//                        single producer) and returns: no allocation, no
//                        lock, no wait; what does not fit is dropped and
//                        counted. OnCaptureLost sets a flag.
//   the writer thread    "take writer", from Start to Stop: owns both files;
//                        reads the ring every 20 ms, writes silence in place
//                        of dropped samples (so the audio keeps the capture's
//                        time and the readings stay in step with it), takes
//                        m_pendingLock to fetch readings. Ends by itself on a
//                        write error or a lost input, the files finished.
//   the UI thread        Start, Stop, AddReadings, the state.
// The ring holds 2^19 samples: 11.9 s at 44.1 kHz, the longest the disk may
// stall before samples are dropped.
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "history/CFlacWriter.h"
#include "history/HistoryError.h"
#include "pitch/AudioCapture.h"
#include "pitch/CSampleRing.h"
#include "pitch/PitchReading.h"

class CTakeWriter : public IAudioCaptureSink {
public:
    static constexpr size_t kRingSamples = size_t(1) << 19;

    struct Take {
        QString audioPath;     // the FLAC file, made (its folder too) by Start
        QString readingsPath;  // beside it; empty: no readings kept
        int sampleRate = 44100;
        // The meter's time (PitchReading::timeMs) of the take's first
        // sample: readings are kept in the take's time.
        double readingsOriginMs = 0.0;
    };
    struct Result {
        uint64_t frames = 0;   // samples in the file, silence for dropped ones included
        uint64_t dropped = 0;  // samples the ring had no room for
        TakeError error;       // why the take ended early; Ok when stopped by Stop
    };

    CTakeWriter();
    ~CTakeWriter() override;
    CTakeWriter(const CTakeWriter&) = delete;
    CTakeWriter& operator=(const CTakeWriter&) = delete;

    // UI thread. Creates the files and starts the writer thread; from then on
    // OnCapture records. False with the cause in `error`: nothing recorded,
    // no file left.
    bool Start(const Take& take, TakeError* error);
    // UI thread. Stops recording, writes what the ring holds, finishes the
    // files and tells what they hold. Also after the writer stopped by
    // itself. Samples delivered after Stop began are not recorded.
    Result Stop();
    // Started and not yet stopped by Stop (the writer may have ended by
    // itself: see Ended()).
    bool IsStarted() const { return m_thread.joinable(); }
    // Any thread: the writer thread ended by itself (disk full, input lost);
    // the window calls Stop to learn why.
    bool Ended() const { return m_bEnded.load(std::memory_order_acquire); }
    // Any thread: samples written so far (for a running clock) and waiting.
    uint64_t FramesWritten() const { return m_nWritten.load(std::memory_order_relaxed); }
    size_t QueuedSamples() const { return m_ring.Available(); }

    // Any thread but the device's, between Start and Stop: readings to keep
    // with the take (PitchReading times are the meter's).
    void AddReadings(const std::vector<PitchReading>& readings);

    // The device's thread.
    void OnCapture(const float* samples, uint32_t frames) override;
    void OnCaptureLost() override;

private:
    void Run();
    // Writes what the ring and the readings queue hold. False on a write error.
    bool Drain();

    CSampleRing m_ring;
    std::atomic<bool> m_bAccepting{false};
    std::atomic<int> m_nInCapture{0};  // OnCapture calls under way
    std::atomic<bool> m_bInputLost{false};
    std::atomic<bool> m_bEnded{false};
    std::atomic<uint64_t> m_nWritten{0};
    std::thread m_thread;

    std::mutex m_wakeLock;  // guards m_bStop, with m_wake
    std::condition_variable m_wake;
    bool m_bStop = false;

    std::mutex m_pendingLock;  // guards m_pending
    std::vector<PitchReading> m_pending;

    // The writer thread's own while it runs.
    Take m_take;
    CFlacWriter m_flac;
    int m_nReadingsFd = -1;
    std::vector<float> m_chunk;
    std::vector<PitchReading> m_batch;
    QByteArray m_bytes;
    uint64_t m_nDropped = 0;
    TakeError m_error;
};
