#pragma once
// The microphone, as the pitch meter sees it: a mono stream of float
// samples at one rate, delivered in small blocks on a thread of the
// device's own. Two implementations: RtAudio's input (pitch/device), and
// CPushAudioCapture, which tests feed by hand.
#include <QString>
#include <cstdint>

class IAudioCaptureSink {
public:
    virtual ~IAudioCaptureSink() = default;
    // The device's thread, for every block captured: copy and return. No
    // lock, no allocation, no print, no Qt signal.
    virtual void OnCapture(const float* samples, uint32_t frames) = 0;
    // The device stopped delivering for good (unplugged, server gone).
    // Any thread; the same rules.
    virtual void OnCaptureLost() = 0;
};

class IAudioCapture {
public:
    virtual ~IAudioCapture() = default;
    // Starts delivering to `sink`. False with the cause in `error` (the
    // audio system's words where it gave some).
    virtual bool Open(IAudioCaptureSink* sink, QString* error) = 0;
    // Stops delivering; when it returns, the sink is no longer called.
    virtual void Close() = 0;
    virtual double SampleRate() const = 0;
    // The input as the user knows it: "JACK: system", "PulseAudio: ...".
    virtual QString Name() const = 0;
    // Whether a block comes every period while the stream runs, so that a
    // second without one means the device is gone though it never said so.
    // A device that delivers only when fed says when it is lost instead.
    virtual bool DeliversEveryPeriod() const { return true; }
};
