#pragma once
// The microphone over RtAudio: PulseAudio (also PipeWire's Pulse server),
// ALSA or JACK, the same choice and order as the wave output's unless one is
// given; the device by name, or the API's default input.
//
// RtAudio's callback thread hands every block, mono float, straight to the
// sink and returns: no lock, no allocation, no print. With JACK the program
// shows up as the client "kanvoxer-input" with one port, "inport 0",
// connected to the chosen device's first capture port.
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

#include "pitch/AudioCapture.h"
#include "sound/AudioApi.h"

class RtAudio;
struct RtAudioSession;

class CRtAudioCapture : public IAudioCapture {
public:
    static constexpr const char* kStreamName = "kanvoxer-input";
    // Frames per callback asked for: 256 = 5.8 ms at 44.1 kHz (JACK keeps
    // its own period).
    static constexpr unsigned int kCallbackFrames = 256;

    // `device`: a name as InputDevices lists it (or a part of one, any
    // case); empty: the API's default input.
    explicit CRtAudioCapture(AudioApi api = AudioApi::Default, QString device = QString());
    ~CRtAudioCapture() override;
    CRtAudioCapture(const CRtAudioCapture&) = delete;
    CRtAudioCapture& operator=(const CRtAudioCapture&) = delete;

    bool Open(IAudioCaptureSink* sink, QString* error) override;
    void Close() override;
    double SampleRate() const override { return m_dSampleRate; }
    QString Name() const override { return m_strName; }

    // The inputs an API offers, by name; empty where it has none or does not
    // run here.
    static QStringList InputDevices(AudioApi api);
    // "PulseAudio", "ALSA", "JACK".
    static QString ApiDisplayName(AudioApi api);

private:
    static int Callback(void* output, void* input, unsigned int frames, double time,
                        unsigned int status, void* self);

    AudioApi m_api;
    QString m_strDevice;
    std::unique_ptr<RtAudio> m_pRtAudio;
    std::unique_ptr<RtAudioSession> m_pSession;  // what the open stream's callback reaches
    std::atomic<IAudioCaptureSink*> m_pSink{nullptr};
    double m_dSampleRate = 44100.0;
    QString m_strName;
};
