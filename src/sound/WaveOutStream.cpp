#include "sound/WaveOutStream.h"

#include <cstring>

#include "base/MessageBox.h"
#include "sound/AudioOutputNotices.h"
#include "sound/WaveOutMessages.h"

WaveOutStream::WaveOutStream(IWaveOutDevice* device, const uint32_t& deviceId,
                             const WaveFormat& format)
    : m_pDevice(device), m_nDeviceId(deviceId), m_format(format) {}

void WaveOutStream::SetDevice(IWaveOutDevice* device) {
    if (!IsOpen()) m_pDevice = device;
}

bool WaveOutStream::QueryFormat() {
    if (m_pDevice && m_pDevice->QueryFormat(m_format)) return true;
    if (!m_bQuiet)
        ShowMessage(WaveOutMessageText(kMsgWaveFormatRefused), MessageIcon::Error,
                    WaveOutDetail({}, AudioApiHint()));
    return false;
}

bool WaveOutStream::Open(IWaveNotify* notify) {
    if (IsOpen()) return true;
    if (m_pDevice && m_pDevice->Open(m_format, notify)) {
        m_bOpen.store(true, std::memory_order_release);
        return true;
    }
    if (!m_bQuiet)
        AudioOutputNotices::Report(AudioSynth::BuiltIn, AudioProblem::OpenFailed,
                                   m_pDevice ? m_pDevice->LastError() : QString());
    return false;
}

bool WaveOutStream::Prime() {
    if (!m_pool.ok || !IsOpen()) return false;
    // Nothing may play while the ring is half queued: the four buffers must
    // follow each other without a gap from the first frame on.
    m_pDevice->Pause();
    for (uint32_t i = 0; i < kWaveBufferCount; ++i) {
        WaveHeader* h = m_pool.Header(i);
        h->data = m_pool.Block(i);
        std::memset(h->data, 0, kWaveBufferBytes);
        h->length = kWaveBufferBytes;
        h->flags.store(0);
        m_pDevice->Prepare(h);  // a failed prepare shows in the write
        if (!m_pDevice->Write(h)) return false;
    }
    return true;
}

void WaveOutStream::Restart() {
    if (IsOpen()) m_pDevice->Restart();
}

bool WaveOutStream::Requeue(WaveHeader* header) {
    if (m_pool.IndexOf(header) < 0 || !IsOpen()) return false;
    const uint32_t flags = header->flags.load(std::memory_order_acquire);
    // A notice for a buffer that a reset has already unprepared, or that has
    // been requeued since, is stale.
    if (!(flags & WHDR_PREPARED) || !(flags & WHDR_DONE)) return false;
    m_pDevice->Unprepare(header);
    header->flags.store(0);
    m_pDevice->Prepare(header);
    return m_pDevice->Write(header);
}

void WaveOutStream::Reset() {
    if (!m_pool.ok || !IsOpen()) return;
    m_pDevice->Reset();
    for (uint32_t i = 0; i < kWaveBufferCount; ++i) {
        WaveHeader* h = m_pool.Header(i);
        const uint32_t flags = h->flags.load(std::memory_order_acquire);
        if ((flags & WHDR_PREPARED) && (flags & WHDR_DONE)) m_pDevice->Unprepare(h);
    }
}

bool WaveOutStream::Close() {
    if (!IsOpen()) return true;
    const bool closed = m_pDevice->Close();
    m_bOpen.store(false, std::memory_order_release);
    if (!closed) ShowMessage(WaveOutMessageText(kMsgWaveCloseFailed), MessageIcon::Error);
    return closed;
}

uint32_t WaveOutStream::PlayedFrames() { return IsOpen() ? m_pDevice->PlayedFrames() : 0; }

void WaveOutStream::DataWritten() {
    if (IsOpen()) m_pDevice->DataWritten();
}
