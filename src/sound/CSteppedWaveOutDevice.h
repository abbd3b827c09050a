#pragma once
// A wave device whose clock is the caller's: frames are played only when
// Advance(n) is called, which makes the stream and the render step
// deterministic in tests and benchmarks. It can keep what it "played", and it
// can be told to refuse or fail like a real device.
#include <cstdint>
#include <mutex>
#include <vector>

#include "sound/CWaveQueue.h"
#include "sound/WaveOutDevice.h"

class CSteppedWaveOutDevice : public IWaveOutDevice {
public:
    CSteppedWaveOutDevice() = default;
    ~CSteppedWaveOutDevice() override;

    bool QueryFormat(const WaveFormat& format) override;
    bool Open(const WaveFormat& format, IWaveNotify* notify) override;
    void Pause() override;
    void Restart() override;
    bool Prepare(WaveHeader* header) override;
    bool Write(WaveHeader* header) override;
    bool Unprepare(WaveHeader* header) override;
    void Reset() override;
    bool Close() override;
    uint32_t PlayedFrames() override;
    void DataWritten() override;
    void SetPeriodClient(IWavePeriodClient* client) override;
    QString LastError() const override;
    bool IsLost() const override;

    // Plays one period: tells the period client (on the calling thread,
    // outside the device's lock), then plays up to `frames` frames from the
    // queue, fewer when it runs dry, none while paused or closed. Buffer-done
    // notices are posted on the calling thread after the device's lock is
    // let go, so a notice handler may queue the buffer again at once; it
    // plays from the next Advance on. Returns the frames played.
    uint32_t Advance(uint32_t frames);

    // --- test controls (any thread) ---
    void SetRefuseFormat(bool refuse);
    void SetOpenFails(bool fails);
    void SetCloseFails(bool fails);
    // The next `n` writes succeed, later ones fail; -1: no write fails.
    void SetWritesBeforeFailure(int n);
    // The next Advance reports an xrun to the period client first.
    void InjectUnderrun();
    // What LastError() gives after a refused open.
    void SetError(const QString& text);
    // The audio server goes away: the device stops playing, LastError() says
    // `reason`, and the lost notice is posted on the calling thread.
    void Lose(const QString& reason);
    // Keeps every played sample (16-bit mono) from now on.
    void SetCapture(bool capture);
    std::vector<int16_t> TakeCaptured();

    bool IsOpen() const;
    bool IsPaused() const;
    int ResetCount() const;
    int CloseCount() const;

private:
    mutable std::mutex m_lock;
    CWaveQueue m_queue;
    IWaveNotify* m_pNotify = nullptr;
    std::atomic<IWavePeriodClient*> m_pPeriodClient{nullptr};
    std::atomic<bool> m_bUnderrunNext{false};
    QString m_strError;
    bool m_bLost = false;
    uint32_t m_nBlockAlign = 2;
    bool m_bOpen = false;
    bool m_bPaused = false;
    bool m_bRefuseFormat = false;
    bool m_bOpenFails = false;
    bool m_bCloseFails = false;
    int m_nWritesLeft = -1;
    bool m_bCapture = false;
    std::vector<int16_t> m_captured;
    std::vector<uint8_t> m_scratch;
    int m_nResets = 0;
    int m_nCloses = 0;
    // Counted by the playing side (release), read by the render thread (acquire).
    std::atomic<uint32_t> m_nPlayedFrames{0};
    // Bumped by the render thread after each write into the ring (release);
    // acquired before played bytes are copied, so a captured sample is never
    // read from under the render thread.
    std::atomic<uint32_t> m_nDataWrites{0};
};
