#pragma once
// The capture device of the tests: it opens (or refuses to, with a given
// cause) and delivers exactly what the test pushes, on the test's thread,
// as a device's callback thread would.
#include <atomic>
#include <cstddef>
#include <vector>

#include "pitch/AudioCapture.h"

class CPushAudioCapture : public IAudioCapture {
public:
    explicit CPushAudioCapture(double sampleRate = 44100.0, QString refusal = QString());

    bool Open(IAudioCaptureSink* sink, QString* error) override;
    void Close() override;
    double SampleRate() const override { return m_dSampleRate; }
    QString Name() const override;
    // Fed by hand, it has no periods, unless a test makes it stand for a
    // stream that falls silent (before Open).
    bool DeliversEveryPeriod() const override { return m_bEveryPeriod; }
    void SetDeliversEveryPeriod(bool every) { m_bEveryPeriod = every; }

    // Delivers `samples` in blocks of `block` frames, as callbacks would.
    // Nothing while closed or lost.
    void Push(const std::vector<float>& samples, size_t block = 256);
    // The device goes away: the sink hears of it, nothing more is delivered.
    void Lose();
    bool IsOpen() const { return m_pSink.load() != nullptr; }

private:
    double m_dSampleRate;
    QString m_strRefusal;
    std::atomic<IAudioCaptureSink*> m_pSink{nullptr};
    std::atomic<bool> m_bLost{false};
    bool m_bEveryPeriod = false;
};
