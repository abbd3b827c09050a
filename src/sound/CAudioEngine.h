#pragma once
// The wave stream of the keyboard view and what renders into it. The stream
// is opened once when the view is created and runs, without pause, until the
// view is destroyed, whether or not the built-in source is selected (it then
// renders silence). The device plays a ring of four 64 KiB wave buffers and
// reads their bytes at the moment it plays them, so sound written into the
// ring just before the device reaches it is heard.
//
// How far ahead of the play position the ring is written, the lead, decides
// how soon a note is heard. Two ways of keeping it:
//
// Adaptive lead (the default). The lead starts at one device period: the
// device's callback (IWavePeriodClient::OnPeriod) renders the period it is
// about to play itself, from a snapshot of the sounding notes taken without
// waiting (IRenderSource::TakeNotes with a try-lock on the note lock; when
// the lock is busy the renderer goes on with the notes it took last), so a
// note that reaches the note maps sounds in the next period. The period
// renderer (CPeriodRenderer) lets every fade run on across periods and works
// in memory of its own: nothing on the callback allocates, frees, waits on a
// lock or prints. The lead grows only after an underrun: when the device
// reports an xrun that the callback's rendering may have caused (it took a
// quarter of a period or more lately; not in the stream's first second, the
// program's own start-up), or when the play position passes the written
// position. Then it doubles, once per stall however many periods the stall
// lasts (two periods first, up to 200 ms = 8820 frames), and the rendering
// moves to the render thread: the callback only posts a semaphore every
// period (and zeroes the period just played, so a late render leaves
// silence rather than a stale lap of the ring), and the thread renders up to
// the play position plus the lead. After each 30 s without the thread
// falling behind the lead halves; back at one period, the thread hands the
// rendering back to the callback. The status line shows the lead while it
// is longer than a period.
//
// Fixed lead (--lead=MS, KANVOXER_LEAD: 20..1000 ms). The render thread
// wakes every step (20 ms, or half a short lead), asks the source for the
// sound from the written position up to the play position plus the lead
// (IRenderSource::RenderBlock, every fade starting at the block's first
// frame) and copies it into the ring.
//
// When the device will not open, or its audio server goes away under the
// running stream, the user is told and the stream goes on with the null
// device (which plays into nothing at real-time pace), so the program runs
// on; ReopenDevice tries the real device again.
//
// Threads:
//   UI thread       starts, stops and reopens the stream, requeues played
//                   buffers (OnWaveDone), handles a lost device (OnDeviceLost)
//   device thread   the audio callback (or the null device's clock): OnPeriod,
//                   which in the adaptive lead's first stage renders the ring
//                   itself; it takes no lock (TakeNotes only tries one)
//   render thread   the fixed lead's steps, or the adaptive lead's passes once
//                   it has grown; takes the note lock (through the source) and
//                   m_wakeLock only to sleep
// Exactly one of the device thread and the render thread writes the ring at
// a time. The switch to the thread happens on the callback, which publishes
// the written position and then posts the semaphore the thread waits on; the
// switch back is asked for by the callback (HandingBack) and made by the
// thread between two passes, so the callback renders again only once the
// thread's last pass is over.
#include <semaphore.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/CPeriodRenderer.h"
#include "sound/RenderSource.h"
#include "sound/RingPosition.h"
#include "sound/WaveFormat.h"
#include "sound/WaveOutDevice.h"
#include "sound/WaveOutStream.h"

class CAudioEngine : public IWavePeriodClient {
public:
    static constexpr uint32_t WAVE_MAPPER = 0xFFFFFFFF;  // the system's default output
    // StartAudio's lead of 0: the lead adapts (see above).
    static constexpr uint32_t kAdaptiveLead = 0;
    static constexpr uint32_t kDefaultLeadMs = 200;  // the classic fixed lead
    static constexpr uint32_t kMinLeadMs = 20;
    static constexpr uint32_t kMaxLeadMs = 1000;
    // The adaptive lead grows to this at most: 8820 frames.
    static constexpr uint32_t kMaxAdaptiveLeadMs = 200;
    // A grown lead halves after this long without the render thread falling
    // behind: 1323000 frames.
    static constexpr uint32_t kQuietSecondsToShrink = 30;
    static constexpr uint32_t kStepMs = 20;

    // Thread: the render thread runs and the device's periods render (the
    // program). Device: no render thread; the device's periods render, grow
    // the lead and post as usual, and the caller runs RenderStep() for each
    // pass of the render thread (tests of the adaptive lead). Manual: nothing
    // renders by itself; the caller runs RenderStep() (tests and benchmarks).
    enum class RenderDriver { Thread, Device, Manual };

    // `source` and `notify` must outlive the engine; `source` may be null
    // (silence). `notify` receives device notices from device threads and
    // must bring each to the UI thread (OnWaveDone, OnDeviceLost there).
    CAudioEngine(std::unique_ptr<IWaveOutDevice> device, IRenderSource* source,
                 IWaveNotify* notify);
    ~CAudioEngine() override;  // stops the audio if it still runs
    CAudioEngine(const CAudioEngine&) = delete;
    CAudioEngine& operator=(const CAudioEngine&) = delete;

    // Once, at the view's creation: the lead (kAdaptiveLead, or a fixed
    // 20..1000 ms; 200 ms gives 8820 frames) and the start of the stream. If
    // the device refuses or does not open, the user is told (with the audio
    // system's reason and the --audio-api hint) and the stream falls back to
    // the null device.
    void StartAudio(uint32_t leadMs = kAdaptiveLead, RenderDriver driver = RenderDriver::Thread);
    // Query, open and prime the device, restart it and start the render
    // thread; on any failure the stream is reset and closed. Nothing while
    // the stream runs.
    void StartStream();
    // At the view's destruction: no period renders any more, the render
    // thread is joined (a step under way finishes first), then the device is
    // reset and closed.
    void StopAudio();
    // One pass of the render thread: the fixed lead's step (render from the
    // written position up to the play position plus the lead), or the
    // adaptive lead's pass (the same with the current lead, through the
    // period renderer).
    void RenderStep();
    // UI thread, for each buffer-done notice: the buffer goes back to the
    // device.
    void OnWaveDone(WaveHeader* header);
    // UI thread, for a lost notice: the user is told and the stream goes on
    // with the null device. A stale notice (the device plays) does nothing.
    void OnDeviceLost();
    // UI thread: after a fallback, the real device once more (the MIDI device
    // dialog was closed). Quietly back on the null device when it still does
    // not open. True when the real device plays.
    bool ReopenDevice();

    // The clock that times the callback's rendering, in nanoseconds; null
    // restores the monotonic clock. For tests, before the stream starts.
    static void SetRenderClock(uint64_t (*now)());

    // --- IWavePeriodClient (the device's playing thread) ---
    void OnPeriod(uint32_t played, uint32_t frames) override;
    void OnDeviceUnderrun() override;

    bool IsRunning() const { return m_bSynthRunning.load(std::memory_order_acquire); }
    // True while the stream plays on the null device instead of the real one.
    bool OnNullDevice() const { return m_bOnNullDevice; }
    bool IsAdaptive() const { return m_bAdaptive; }
    // The lead in frames: the fixed one, or the adaptive one now (one device
    // period while the callback renders). Any thread.
    uint32_t LeadFrames() const;
    // True while the adaptive lead is longer than one period (the render
    // thread keeps it). Any thread.
    bool LeadHasGrown() const {
        return m_whoRenders.load(std::memory_order_acquire) == Renderer::Thread;
    }
    // Underruns seen since the stream started: xruns the device reported and
    // periods whose frames were not all rendered in time. Any thread.
    uint32_t Underruns() const { return m_nUnderruns.load(std::memory_order_relaxed); }
    // Frames in the device's last period (0 before the first). Any thread.
    uint32_t PeriodFrames() const { return m_nPeriodFrames.load(std::memory_order_relaxed); }
    uint32_t StepMilliseconds() const { return m_nStepMs; }
    // What the status line adds to the built-in source's name: that it plays
    // into nothing, or the lead once it has grown ("（遅延 12 ms）"); empty
    // otherwise. UI thread.
    QString StatusMark() const;
    uint32_t SynthThreadId() const { return m_nSynthThreadId.load(); }
    const WaveFormat& Format() const { return m_waveFormat; }
    // The ring holds rendered sound up to this frame. Any thread.
    uint32_t WrittenFrames() const { return m_nWrittenFrames.load(std::memory_order_acquire); }
    // Read while the render thread is not running (or from it).
    const RingPosition& WrittenPos() const { return m_writtenPos; }
    const RingPosition& TargetPos() const { return m_targetPos; }
    WaveOutStream& Stream() { return m_waveOut; }
    IWaveOutDevice& Device() { return *m_pDevice; }

private:
    bool TryStart(bool quiet);
    void SwitchToNullDevice();
    void RunFixedThread();
    void RunAdaptiveThread();
    static void RaiseThreadPriority();
    void FixedStep();
    // One wake of the render thread: a pass, or the hand-back of the
    // rendering to the callback.
    void ThreadPass();
    void AdaptivePass();
    // Takes the notes (waiting for the lock or not) into the period renderer.
    void TakeNotes(bool wait);
    // Renders frames [from, to) through the period renderer into the ring
    // and publishes the written position. Allocates nothing.
    void RenderRange(uint32_t from, uint32_t to);

    std::unique_ptr<IWaveOutDevice> m_pDevice;      // plays now
    std::unique_ptr<IWaveOutDevice> m_pRealDevice;  // set aside while the null device plays
    IRenderSource* m_pSource;
    IWaveNotify* m_pNotify;
    RenderDriver m_driver = RenderDriver::Thread;
    bool m_bOnNullDevice = false;
    bool m_bAdaptive = true;

    WaveFormat m_waveFormat;
    uint32_t m_nWaveOutDevice = WAVE_MAPPER;
    WaveOutStream m_waveOut;
    RingPosition m_writtenPos;    // fixed lead: the ring holds rendered sound up to here
    RingPosition m_targetPos;     // fixed lead: the end of the block the current step fills
    uint32_t m_nFixedLeadFrames;  // 8820 frames = 200 ms
    uint32_t m_nStepMs = kStepMs;
    std::vector<uint8_t> m_block;  // the fixed step's rendered bytes, kept between steps

    // --- the adaptive lead ---
    // Who renders the adaptive lead's ring. HandingBack: the callback has
    // asked for the rendering back; the thread still owns it until it
    // answers between two passes (or the callback calls it off).
    enum class Renderer { Callback, Thread, HandingBack };
    CPeriodRenderer m_renderer;  // owned by whichever renders (see above)
    NoteSnapshot m_snapshot;     // the renderer's copy of the view's notes
    alignas(64) uint8_t m_scratch[CPeriodRenderer::kMaxFrames * 4];  // one rendered piece
    std::atomic<uint32_t> m_nWrittenFrames{0};
    std::atomic<uint32_t> m_nLeadFrames{0};  // once grown
    std::atomic<Renderer> m_whoRenders{Renderer::Callback};
    std::atomic<bool> m_bLeadChanged{false};  // for the render thread to tell the UI
    std::atomic<bool> m_bXrun{false};
    std::atomic<uint32_t> m_nUnderruns{0};
    std::atomic<uint32_t> m_nPeriodFrames{0};
    std::atomic<uint32_t> m_nStreamFrames{0};  // played since the start, counted up to a second
    uint64_t m_nRenderPeakNs =
        0;  // device thread: the callback's rendering lately, a decaying peak
    static uint64_t (*m_pRenderClock)();
    std::atomic<bool> m_bRendered{false};  // something was rendered since the start
    uint32_t m_nPlayedSeen = 0;            // device thread: where the last period began
    uint32_t m_nQuietFrames = 0;  // device thread: played since the thread last fell behind
    bool m_bWasBehind = false;    // device thread: the last period was not all rendered
    std::atomic<bool> m_bPeriodsOn{false};
    std::atomic<int> m_nInPeriod{0};
    sem_t m_periodSignal;  // posted by the callback (wait-free), waited on by the render thread

    std::atomic<bool> m_bSynthRunning{false};   // the stream runs; the render thread goes on
    std::atomic<uint32_t> m_nSynthThreadId{0};  // the render thread's id; 0 when there is none
    std::thread m_synthThread;
    std::mutex m_wakeLock;  // only for the render thread's sleep, so a stop need not wait it out
    std::condition_variable m_wake;
};
