#pragma once
// One output stream over RtAudio, as both synthesizers open theirs: the first
// API of a list that has an output device, the audio system's own words kept
// when none opens, and a watch on the running stream for its audio server
// going away (a JACK server shut down, PulseAudio restarted, an ALSA device
// unplugged), which is reported once through `onLost`.
//
// Threads:
// - the owner's thread (the UI thread) opens and closes;
// - RtAudio's callback thread runs the owner's callback, which calls
//   OnCallbackThread() first: RtAudio reports the errors of a running stream
//   on that thread, and this ties them to the stream. RtAudio's error
//   callback only copies the first error's text into a fixed buffer;
// - the watch thread (one per open stream, from Open to Close) wakes every
//   200 ms, looks for a recorded error or a JACK server that has shut down,
//   and calls `onLost` once. It takes only m_watchLock, to sleep.
//
// A JACK stream's client is opened for this object (CJackClients), which
// tells when its server has gone; RtAudio then leaves the stream alone. A
// JACK stream whose server has died is never closed: libjack would talk to
// a server that is no longer there. It is set aside for the life of the
// process.
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class RtAudio;
struct RtAudioSession;

class CRtAudioOutput {
public:
    // The callback as RtAudio calls it.
    using Callback = int (*)(void* output, void* input, unsigned int frames, double streamTime,
                             unsigned int status, void* user);
    struct Format {
        // At most this many: a device with fewer output channels gets as
        // many as it has (one for a mono device).
        unsigned int channels = 1;
        unsigned long sampleFormat = 0;  // RTAUDIO_SINT16, RTAUDIO_FLOAT32
        unsigned int rate = 44100;
        unsigned int periodFrames = 256;  // asked for; JACK imposes its own
        const char* streamName = "kanvoxer";
    };

    CRtAudioOutput();
    ~CRtAudioOutput();  // closes
    CRtAudioOutput(const CRtAudioOutput&) = delete;
    CRtAudioOutput& operator=(const CRtAudioOutput&) = delete;

    // Opens and starts a stream on the first of `apis` (RtAudio::Api values,
    // in the order to try) that has an output device. False when none does;
    // LastError() then holds what each API said, one line each.
    bool Open(const std::vector<int>& apis, const Format& format, Callback callback, void* user,
              std::function<void()> onLost);
    // Stops and closes the stream (sets it aside when its JACK server died).
    // False when RtAudio reported an error while closing.
    bool Close();

    bool IsOpen() const { return m_pRtAudio != nullptr; }
    // The RtAudio::Api that opened; 0 (UNSPECIFIED) while closed.
    int OpenedApi() const { return m_nOpenedApi; }
    // Frames per callback as the audio system granted them.
    unsigned int PeriodFrames() const { return m_nPeriodFrames; }
    // The interleaved channels of the callback's buffer; 0 while closed. Set
    // before the stream starts: the callback may read it.
    unsigned int Channels() const { return m_nChannels.load(std::memory_order_acquire); }
    // True once the audio system has taken the running stream away. Any thread.
    bool IsLost() const { return m_bLost.load(std::memory_order_acquire); }
    // The audio system's words for the failed Open or the lost stream.
    QString LastError() const;

    // Called first thing by the stream's callback. Wait-free.
    void OnCallbackThread();

    // RtAudio's names of the APIs: "pulse", "alsa", "jack".
    static QString ApiName(int api);

    // RtAudio's error callback, on the stream's callback thread: keeps the
    // first error's text. Wait-free, allocates nothing.
    void RecordError(const char* text, size_t length);

private:
    void StartWatch(std::function<void()> onLost);
    void StopWatch();
    void RunWatch(std::function<void()> onLost);
    bool LookForLoss();

    std::unique_ptr<RtAudio> m_pRtAudio;
    std::unique_ptr<RtAudioSession> m_pSession;  // what the open stream's callback reaches
    int m_nOpenedApi = 0;
    unsigned int m_nPeriodFrames = 0;
    std::atomic<unsigned int> m_nChannels{0};
    mutable std::mutex m_errorLock;  // m_strError (UI and watch threads)
    QString m_strError;

    // The first error RtAudio reported on the running stream: written once by
    // the callback thread (m_bErrorTaken claims it), published by m_bErrorReady.
    std::atomic<bool> m_bErrorTaken{false};
    std::atomic<bool> m_bErrorReady{false};
    char m_errorText[512] = {};
    std::atomic<bool> m_bLost{false};

    std::thread m_watch;
    std::mutex m_watchLock;
    std::condition_variable m_watchWake;
    bool m_bStopWatch = false;  // under m_watchLock
};
