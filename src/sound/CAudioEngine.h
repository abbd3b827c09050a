#pragma once
// The wave stream of the keyboard view and its render thread. The stream is
// opened once when the view is created and runs, without pause, until the
// view is destroyed, whether or not the built-in source is selected (it then
// renders silence). Every step (20 ms) the render thread asks the render
// source for the sound up to a fixed lead (200 ms by default) ahead of what
// the device has played and writes it into the ring of wave buffers, which the
// device reads as it plays.
//
// Threads: the UI thread starts and stops the stream and requeues played
// buffers (OnWaveDone); the render thread alone, while it runs, reads the play
// position and writes m_writtenPos, m_targetPos and the ring's data blocks. No
// lock guards the ring: the UI thread touches only the headers, the render
// thread only the data.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/RenderSource.h"
#include "sound/RingPosition.h"
#include "sound/WaveFormat.h"
#include "sound/WaveOutDevice.h"
#include "sound/WaveOutStream.h"

class CAudioEngine {
public:
    static constexpr uint32_t WAVE_MAPPER = 0xFFFFFFFF;  // the system's default output
    static constexpr uint32_t kDefaultLeadMs = 200;
    static constexpr uint32_t kMinLeadMs = 20;
    static constexpr uint32_t kMaxLeadMs = 1000;
    static constexpr uint32_t kStepMs = 20;

    // Thread: the render thread steps on its own. Manual: no thread; the
    // caller runs RenderStep() (tests and benchmarks, with a stepped device).
    enum class RenderDriver { Thread, Manual };

    // `source` and `notify` must outlive the engine; `source` may be null
    // (silence). `notify` receives buffer-done notices from device threads and
    // must bring each to the UI thread, where it calls OnWaveDone.
    CAudioEngine(std::unique_ptr<IWaveOutDevice> device, IRenderSource* source,
                 IWaveNotify* notify);
    ~CAudioEngine();  // stops the audio if it still runs
    CAudioEngine(const CAudioEngine&) = delete;
    CAudioEngine& operator=(const CAudioEngine&) = delete;

    // Once, at the view's creation: sets the lead (20..1000 ms; 200 gives
    // 8820 frames) and starts the stream. If the device refuses or does not
    // open, the user is told and the stream falls back to the null device, so
    // the program runs on and the built-in source sounds nowhere.
    void StartAudio(uint32_t leadMs = kDefaultLeadMs, RenderDriver driver = RenderDriver::Thread);
    // Query, open and prime the device, restart it and start the render
    // thread; on any failure the stream is reset and closed. Nothing while
    // the stream runs.
    void StartStream();
    // At the view's destruction: the render thread is joined (a step under
    // way finishes first), then the device is reset and closed.
    void StopAudio();
    // One pass of the render thread: render from m_writtenPos up to the play
    // position plus the lead, into the ring.
    void RenderStep();
    // UI thread, for each buffer-done notice: the buffer goes back to the
    // device.
    void OnWaveDone(WaveHeader* header);

    bool IsRunning() const { return m_bSynthRunning.load(std::memory_order_acquire); }
    // True once the stream has fallen back to the null device.
    bool OnNullDevice() const { return m_bOnNullDevice; }
    uint32_t LeadFrames() const { return m_nLeadFrames; }
    uint32_t StepMilliseconds() const { return m_nStepMs; }
    uint32_t SynthThreadId() const { return m_nSynthThreadId.load(); }
    const WaveFormat& Format() const { return m_waveFormat; }
    // Read while the render thread is not running (or from it).
    const RingPosition& WrittenPos() const { return m_writtenPos; }
    const RingPosition& TargetPos() const { return m_targetPos; }
    WaveOutStream& Stream() { return m_waveOut; }
    IWaveOutDevice& Device() { return *m_pDevice; }

private:
    bool TryStart();
    void RunRenderThread();
    static void RaiseThreadPriority();

    std::unique_ptr<IWaveOutDevice> m_pDevice;
    IRenderSource* m_pSource;
    IWaveNotify* m_pNotify;
    RenderDriver m_driver = RenderDriver::Thread;
    bool m_bOnNullDevice = false;

    WaveFormat m_waveFormat;
    uint32_t m_nWaveOutDevice = WAVE_MAPPER;
    WaveOutStream m_waveOut;
    RingPosition m_writtenPos;  // the ring holds rendered sound up to here
    RingPosition m_targetPos;   // the end of the block the current step fills
    uint32_t m_nLeadFrames;     // 8820 frames = 200 ms
    uint32_t m_nStepMs = kStepMs;
    std::vector<uint8_t> m_block;  // the step's rendered bytes, kept between steps

    std::atomic<bool> m_bSynthRunning{false};   // the stream runs; the render thread goes on
    std::atomic<uint32_t> m_nSynthThreadId{0};  // the render thread's id; 0 when there is none
    std::thread m_synthThread;
    std::mutex m_wakeLock;  // only for the render thread's sleep, so a stop need not wait it out
    std::condition_variable m_wake;
};
