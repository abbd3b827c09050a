#include "sound/CSteppedWaveOutDevice.h"

#include <array>
#include <cstring>
#include <utility>

CSteppedWaveOutDevice::~CSteppedWaveOutDevice() = default;

bool CSteppedWaveOutDevice::QueryFormat(const WaveFormat& format) {
    std::lock_guard<std::mutex> guard(m_lock);
    return !m_bRefuseFormat && IsStreamFormat(format);
}

bool CSteppedWaveOutDevice::Open(const WaveFormat& format, IWaveNotify* notify) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_bOpen || m_bOpenFails || !IsStreamFormat(format)) return false;
    m_pNotify = notify;
    m_nBlockAlign = format.m_nBlockAlign;
    m_bOpen = true;
    m_bLost = false;
    m_bPaused = false;
    m_nPlayedFrames.store(0);
    return true;
}

void CSteppedWaveOutDevice::Pause() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bPaused = true;
}

void CSteppedWaveOutDevice::Restart() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bPaused = false;
}

bool CSteppedWaveOutDevice::Prepare(WaveHeader* header) {
    return CWaveQueue::PrepareHeader(header);
}

bool CSteppedWaveOutDevice::Write(WaveHeader* header) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_bOpen || m_nWritesLeft == 0) return false;
    if (!m_queue.Write(header)) return false;
    if (m_nWritesLeft > 0) --m_nWritesLeft;
    return true;
}

bool CSteppedWaveOutDevice::Unprepare(WaveHeader* header) {
    return CWaveQueue::UnprepareHeader(header);
}

void CSteppedWaveOutDevice::Reset() {
    std::array<WaveHeader*, CWaveQueue::kCapacity> done{};
    size_t count = 0;
    IWaveNotify* notify;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_nResets;
        m_queue.Drain([&](WaveHeader* h) { done[count++] = h; });
        m_nPlayedFrames.store(0);
        notify = m_pNotify;
    }
    for (size_t i = 0; i < count; ++i)
        if (notify) notify->PostWaveOutDone(done[i]);
}

bool CSteppedWaveOutDevice::Close() {
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_nCloses;
    m_queue.Drain([](WaveHeader*) {});
    m_bOpen = false;
    m_pNotify = nullptr;
    return !m_bCloseFails;
}

uint32_t CSteppedWaveOutDevice::PlayedFrames() {
    return m_nPlayedFrames.load(std::memory_order_acquire);
}

void CSteppedWaveOutDevice::DataWritten() { m_nDataWrites.fetch_add(1, std::memory_order_release); }

void CSteppedWaveOutDevice::SetPeriodClient(IWavePeriodClient* client) {
    m_pPeriodClient.store(client);
}

QString CSteppedWaveOutDevice::LastError() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_strError;
}

void CSteppedWaveOutDevice::SetError(const QString& text) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_strError = text;
}

bool CSteppedWaveOutDevice::IsLost() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_bLost;
}

void CSteppedWaveOutDevice::Lose(const QString& reason) {
    IWaveNotify* notify;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bLost = true;
        m_strError = reason;
        notify = m_pNotify;
    }
    if (notify) notify->PostWaveOutLost();
}

void CSteppedWaveOutDevice::InjectUnderrun() { m_bUnderrunNext.store(true); }

uint32_t CSteppedWaveOutDevice::Advance(uint32_t frames) {
    std::array<WaveHeader*, CWaveQueue::kCapacity> done{};
    size_t count = 0;
    IWaveNotify* notify;
    uint32_t played = 0;
    bool playing;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        playing = m_bOpen && !m_bPaused && !m_bLost;
    }
    // As a sound card's callback: the period client first, then the copy.
    if (IWavePeriodClient* client = m_pPeriodClient.load(); client && playing && frames > 0) {
        if (m_bUnderrunNext.exchange(false)) client->OnDeviceUnderrun();
        client->OnPeriod(m_nPlayedFrames.load(std::memory_order_relaxed), frames);
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_bOpen || m_bPaused || m_bLost) return 0;
        (void)m_nDataWrites.load(std::memory_order_acquire);
        const uint32_t bytes = frames * m_nBlockAlign;
        uint8_t* out = nullptr;
        if (m_bCapture) {
            m_scratch.resize(bytes);
            out = m_scratch.data();
        }
        // A frame advance can finish at most every buffer in the queue once.
        const uint32_t taken = m_queue.Consume(out, bytes, [&](WaveHeader* h) {
            if (count < done.size()) done[count++] = h;
        });
        played = taken / m_nBlockAlign;
        if (m_bCapture) {
            const size_t at = m_captured.size();
            m_captured.resize(at + played);
            std::memcpy(m_captured.data() + at, out, played * sizeof(int16_t));
        }
        m_nPlayedFrames.fetch_add(played, std::memory_order_release);
        notify = m_pNotify;
    }
    for (size_t i = 0; i < count; ++i)
        if (notify) notify->PostWaveOutDone(done[i]);
    return played;
}

void CSteppedWaveOutDevice::SetRefuseFormat(bool refuse) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bRefuseFormat = refuse;
}

void CSteppedWaveOutDevice::SetOpenFails(bool fails) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bOpenFails = fails;
}

void CSteppedWaveOutDevice::SetCloseFails(bool fails) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bCloseFails = fails;
}

void CSteppedWaveOutDevice::SetWritesBeforeFailure(int n) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_nWritesLeft = n;
}

void CSteppedWaveOutDevice::SetCapture(bool capture) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bCapture = capture;
}

std::vector<int16_t> CSteppedWaveOutDevice::TakeCaptured() {
    std::lock_guard<std::mutex> guard(m_lock);
    return std::exchange(m_captured, {});
}

bool CSteppedWaveOutDevice::IsOpen() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_bOpen;
}

bool CSteppedWaveOutDevice::IsPaused() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_bPaused;
}

int CSteppedWaveOutDevice::ResetCount() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nResets;
}

int CSteppedWaveOutDevice::CloseCount() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nCloses;
}
