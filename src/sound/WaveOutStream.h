#pragma once
// The wave stream: one output device playing a ring of four 64 KiB buffers
// that go back to the device as soon as it has played each one, so it never
// runs dry. The buffers' contents are written by the render thread (through
// Pool()); this class only moves the headers, always on the UI thread.
#include <atomic>
#include <cstdint>

#include "sound/WaveBufferPool.h"
#include "sound/WaveFormat.h"
#include "sound/WaveOutDevice.h"

class WaveOutStream {
public:
    // `deviceId` and `format` are the owner's fields and must outlive the
    // stream. The device may be replaced while the stream is closed.
    WaveOutStream(IWaveOutDevice* device, const uint32_t& deviceId, const WaveFormat& format);
    WaveOutStream(const WaveOutStream&) = delete;
    WaveOutStream& operator=(const WaveOutStream&) = delete;

    void SetDevice(IWaveOutDevice* device);
    IWaveOutDevice* Device() const { return m_pDevice; }
    // The wave mapper (0xFFFFFFFF) in this program: the device layer plays on
    // its API's default output.
    uint32_t DeviceId() const { return m_nDeviceId; }

    // Message box 102 when the device refuses the format.
    bool QueryFormat();
    // Message box 103 when the device does not open, with the audio system's
    // reason and the --audio-api hint as its detail.
    bool Open(IWaveNotify* notify);
    // While quiet, a refused format or a failed open shows no box (a retry
    // of a device the user has already been told about).
    void SetQuiet(bool quiet) { m_bQuiet = quiet; }
    // Queues all four buffers, zero-filled, on the paused device: 131072
    // frames of silence. True only if all four were queued.
    bool Prime();
    void Restart();
    // For a buffer-done notice: puts a played buffer back at the end of the
    // queue, holding whatever the render thread has written into it since.
    // False (nothing done) unless the header is prepared and done.
    bool Requeue(WaveHeader* header);
    // Stops playing and unprepares the buffers the device returned.
    void Reset();
    // Message box 104 when the device reports an error; closed all the same.
    bool Close();
    // Frames the device has played, 0 while closed. Any thread.
    uint32_t PlayedFrames();
    // After the render thread has written into the ring: the device's playing
    // thread will see the new bytes.
    void DataWritten();

    bool IsOpen() const { return m_bOpen.load(std::memory_order_acquire); }
    WaveBufferPool& Pool() { return m_pool; }

private:
    IWaveOutDevice* m_pDevice;
    const uint32_t& m_nDeviceId;
    const WaveFormat& m_format;
    WaveBufferPool m_pool;
    std::atomic<bool> m_bOpen{false};  // the device handle; read by the render thread
    bool m_bQuiet = false;
};
