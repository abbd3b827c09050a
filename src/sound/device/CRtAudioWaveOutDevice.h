#pragma once
// The wave-output device over RtAudio: PulseAudio (also PipeWire's Pulse
// server), ALSA or JACK, tried in that order unless one is chosen. The ring
// is mono; the stream has two channels where the device has them (JACK's
// system:playback_1 and _2, a pair of speakers), both with the same sound.
//
// RtAudio's callback thread plays the queued buffers: it first tells the
// period client (the engine, which may render this very period into the ring
// now), then copies each buffer's bytes at the moment they are played (the
// render thread writes ahead into them), counts the played frames and, when a
// buffer's last byte is played, marks it done and hands it to the notifier
// thread. An xrun that RtAudio reports goes to the period client. The
// callback neither blocks, allocates nor prints; the notifier thread makes
// the buffer-done notices, which may allocate while they queue to the UI
// thread. When the audio server goes away, the stream's watch (see
// CRtAudioOutput) posts the lost notice.
#include <semaphore.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "sound/AudioApi.h"
#include "sound/CWaveQueue.h"
#include "sound/WaveOutDevice.h"
#include "sound/device/CRtAudioOutput.h"

class CRtAudioWaveOutDevice : public IWaveOutDevice {
public:
    // The JACK client name, and the stream's name where the API shows one.
    static constexpr const char* kStreamName = "kanvoxer";

    explicit CRtAudioWaveOutDevice(AudioApi api = AudioApi::Default);
    ~CRtAudioWaveOutDevice() override;
    CRtAudioWaveOutDevice(const CRtAudioWaveOutDevice&) = delete;
    CRtAudioWaveOutDevice& operator=(const CRtAudioWaveOutDevice&) = delete;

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
    void SetPeriodClient(IWavePeriodClient* client) override { m_pPeriodClient = client; }
    QString LastError() const override { return m_output.LastError(); }
    bool IsLost() const override { return m_output.IsLost(); }

    // The API that opened (Pulse, Alsa or Jack); Default while closed.
    AudioApi OpenedApi() const { return m_openedApi; }
    bool IsOpen() const { return m_output.IsOpen(); }
    // Frames per period as the audio system granted them; 0 while closed.
    uint32_t PeriodFrames() const { return m_output.PeriodFrames(); }

private:
    static int Callback(void* outputBuffer, void* inputBuffer, unsigned int frames,
                        double streamTime, unsigned int status, void* self);
    void Play(uint8_t* out, uint32_t frames, bool xrun);
    // Takes up to `frames` frames of the queue into `out`: the ring's mono
    // bytes, each frame copied to every channel of the stream. Returns the
    // frames taken.
    uint32_t Take(uint8_t* out, uint32_t frames, uint32_t channels);
    void Halt();
    void Resume();
    void PushDone(WaveHeader* header);
    void RunNotifier();
    void StartNotifier();
    void StopNotifier();

    std::vector<int> m_apis;  // RtAudio::Api values, in the order to try
    CRtAudioOutput m_output;
    AudioApi m_openedApi = AudioApi::Default;
    IWaveNotify* m_pNotify = nullptr;
    IWavePeriodClient* m_pPeriodClient = nullptr;
    uint32_t m_nBlockAlign = 2;
    // The ring's bytes on their way to a stream of two channels, a piece of
    // the period at a time (the callback allocates nothing).
    std::array<uint8_t, 2048> m_mono{};

    CWaveQueue m_queue;  // UI thread queues, the callback plays
    std::atomic<bool> m_bPaused{false};
    // While halted the callback leaves the queue alone, so the UI thread may
    // empty it (reset, close). Not every API guarantees that its callback has
    // returned when the stream is stopped, hence a handshake of our own.
    std::atomic<bool> m_bHalted{false};
    std::atomic<int> m_nInCallback{0};
    // Counted by the callback (release) after it has copied the frames, read
    // by the render thread (acquire) before it writes the ring behind them.
    std::atomic<uint32_t> m_nPlayedFrames{0};
    // Bumped by the render thread after each write into the ring (release),
    // read by the callback (acquire) before it copies: the written bytes are
    // visible to the callback that plays them, a lead later.
    std::atomic<uint32_t> m_nDataWrites{0};

    // Played buffers on their way to the notifier thread: the callback is the
    // only writer, the notifier the only reader. Four buffers circulate, so
    // eight slots never fill.
    std::array<WaveHeader*, 8> m_done{};
    std::atomic<uint32_t> m_nDoneHead{0};
    std::atomic<uint32_t> m_nDoneTail{0};
    sem_t m_doneSignal;  // posted by the callback (wait-free), waited on by the notifier
    std::thread m_notifier;
    std::atomic<bool> m_bStopNotifier{false};
};
