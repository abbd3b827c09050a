#pragma once
// A wave device that plays into nothing at real-time pace: its own clock
// takes the queued buffers at 44100 frames per second and hands them back, so
// the stream, the render thread and the buffer-done notices run as they would
// on a sound card. Used when no real device opens, so the program keeps going
// (and the built-in source sounds nowhere).
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "sound/CSteppedWaveOutDevice.h"

class CNullWaveOutDevice : public IWaveOutDevice {
public:
    CNullWaveOutDevice() = default;
    ~CNullWaveOutDevice() override;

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
    void DataWritten() override { m_player.DataWritten(); }
    // The clock thread calls the period client at every tick, as a sound
    // card's callback would.
    void SetPeriodClient(IWavePeriodClient* client) override { m_player.SetPeriodClient(client); }

private:
    void RunClock(uint32_t rate);
    void StopClock();

    CSteppedWaveOutDevice m_player;  // the queue and the counting; the clock drives it
    std::thread m_clock;
    std::mutex m_clockLock;
    std::condition_variable m_clockWake;
    bool m_bStopClock = false;  // under m_clockLock
};
