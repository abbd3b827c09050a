/*
 * Test capture device: Open stores the sink unless a refusal was given, Push hands the pushed
 * samples to that sink in blocks, the last one possibly shorter, and Lose tells the sink once and
 * stops all further delivery.
 */
#include "pitch/CPushAudioCapture.h"

#include <algorithm>

CPushAudioCapture::CPushAudioCapture(double sampleRate, QString refusal)
    : m_dSampleRate(sampleRate), m_strRefusal(std::move(refusal)) {}

bool CPushAudioCapture::Open(IAudioCaptureSink* sink, QString* error) {
    if (!m_strRefusal.isEmpty()) {
        if (error) *error = m_strRefusal;
        return false;
    }
    m_bLost = false;
    m_pSink = sink;
    return true;
}

void CPushAudioCapture::Close() { m_pSink = nullptr; }

QString CPushAudioCapture::Name() const { return QStringLiteral("test input"); }

void CPushAudioCapture::Push(const std::vector<float>& samples, size_t block) {
    for (size_t i = 0; i < samples.size(); i += block) {
        // Read again for every block, so a Close or Lose during delivery stops the remaining
        // blocks.
        IAudioCaptureSink* sink = m_pSink.load();
        if (!sink || m_bLost) return;
        sink->OnCapture(samples.data() + i, uint32_t(std::min(block, samples.size() - i)));
    }
}

void CPushAudioCapture::Lose() {
    m_bLost = true;
    if (IAudioCaptureSink* sink = m_pSink.load()) sink->OnCaptureLost();
}
