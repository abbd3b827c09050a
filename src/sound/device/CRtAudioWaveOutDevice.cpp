#include "sound/device/CRtAudioWaveOutDevice.h"

#include <RtAudio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

#include "sound/device/RtAudioApis.h"

namespace {

// Frames per callback we ask for: 256 frames = 5.8 ms, small against the
// render lead (even the short one of 20 ms); JACK plays at its own period.
constexpr unsigned int kCallbackFrames = 256;

}  // namespace

CRtAudioWaveOutDevice::CRtAudioWaveOutDevice(AudioApi api) : m_apis(RtAudioApisFor(api)) {
    sem_init(&m_doneSignal, 0, 0);
}

CRtAudioWaveOutDevice::~CRtAudioWaveOutDevice() {
    Close();
    sem_destroy(&m_doneSignal);
}

bool CRtAudioWaveOutDevice::QueryFormat(const WaveFormat& format) { return IsStreamFormat(format); }

bool CRtAudioWaveOutDevice::Open(const WaveFormat& format, IWaveNotify* notify) {
    if (m_output.IsOpen() || !IsStreamFormat(format)) return false;
    m_pNotify = notify;
    m_nBlockAlign = format.m_nBlockAlign;
    m_bPaused = false;
    m_nPlayedFrames = 0;
    StartNotifier();
    CRtAudioOutput::Format f;
    // Two where the device has them: sound in one ear is no sound for a
    // desktop program.
    f.channels = 2;
    f.sampleFormat = RTAUDIO_SINT16;
    f.rate = format.m_nSamplesPerSec;
    f.periodFrames = kCallbackFrames;
    f.streamName = kStreamName;
    // The stream's watch thread posts the lost notice; m_pNotify lives until
    // Close, which stops the watch first.
    if (m_output.Open(m_apis, f, &CRtAudioWaveOutDevice::Callback, this, [this] {
            if (m_pNotify) m_pNotify->PostWaveOutLost();
        })) {
        m_openedApi = AudioApiOfRtAudio(m_output.OpenedApi());
        return true;
    }
    StopNotifier();
    m_pNotify = nullptr;
    return false;
}

int CRtAudioWaveOutDevice::Callback(void* outputBuffer, void*, unsigned int frames, double,
                                    unsigned int status, void* self) {
    auto* device = static_cast<CRtAudioWaveOutDevice*>(self);
    device->m_output.OnCallbackThread();
    device->Play(static_cast<uint8_t*>(outputBuffer), frames,
                 (status & RTAUDIO_OUTPUT_UNDERFLOW) != 0);
    return 0;
}

void CRtAudioWaveOutDevice::Play(uint8_t* out, uint32_t frames, bool xrun) {
    const uint32_t channels = std::max(m_output.Channels(), 1u);
    const uint32_t bytes = frames * m_nBlockAlign * channels;
    uint32_t taken = 0;
    m_nInCallback.fetch_add(1);
    if (!m_bHalted.load() && !m_bPaused.load(std::memory_order_acquire)) {
        if (m_pPeriodClient) {
            if (xrun) m_pPeriodClient->OnDeviceUnderrun();
            m_pPeriodClient->OnPeriod(m_nPlayedFrames.load(std::memory_order_relaxed), frames);
        }
        (void)m_nDataWrites.load(std::memory_order_acquire);
        const uint32_t played = Take(out, frames, channels);
        taken = played * m_nBlockAlign * channels;
        m_nPlayedFrames.fetch_add(played, std::memory_order_release);
    }
    m_nInCallback.fetch_sub(1, std::memory_order_acq_rel);
    // Paused, halted or run dry: silence, and the play position stands still.
    if (taken < bytes) std::memset(out + taken, 0, bytes - taken);
}

uint32_t CRtAudioWaveOutDevice::Take(uint8_t* out, uint32_t frames, uint32_t channels) {
    auto done = [this](WaveHeader* h) { PushDone(h); };
    if (channels == 1) return m_queue.Consume(out, frames * m_nBlockAlign, done) / m_nBlockAlign;
    uint32_t taken = 0;
    while (taken < frames) {
        const uint32_t want =
            std::min<uint32_t>(frames - taken, uint32_t(m_mono.size()) / m_nBlockAlign);
        const uint32_t got =
            m_queue.Consume(m_mono.data(), want * m_nBlockAlign, done) / m_nBlockAlign;
        // 16-bit frames: 2 bytes each, repeated for every channel.
        uint8_t* to = out + size_t(taken) * m_nBlockAlign * channels;
        for (uint32_t k = 0; k < got; ++k)
            for (uint32_t c = 0; c < channels; ++c)
                std::memcpy(to + (size_t(k) * channels + c) * m_nBlockAlign,
                            m_mono.data() + size_t(k) * m_nBlockAlign, m_nBlockAlign);
        taken += got;
        if (got < want) break;
    }
    return taken;
}

void CRtAudioWaveOutDevice::Halt() {
    // Sequentially consistent on both sides: either the callback sees the
    // halt, or this sees the callback inside and waits for it to leave.
    m_bHalted.store(true);
    while (m_nInCallback.load() != 0) std::this_thread::yield();
}

void CRtAudioWaveOutDevice::Resume() { m_bHalted.store(false); }

void CRtAudioWaveOutDevice::PushDone(WaveHeader* header) {
    const uint32_t tail = m_nDoneTail.load(std::memory_order_relaxed);
    m_done[tail % m_done.size()] = header;
    m_nDoneTail.store(tail + 1, std::memory_order_release);
    sem_post(&m_doneSignal);
}

void CRtAudioWaveOutDevice::StartNotifier() {
    m_bStopNotifier = false;
    // The notifier thread: turns played buffers into buffer-done notices, so
    // that the callback need not call into the notice machinery (which
    // allocates). Owns nothing; reads the done ring; takes no lock of ours.
    // Lives from Open to Close.
    m_notifier = std::thread(&CRtAudioWaveOutDevice::RunNotifier, this);
}

void CRtAudioWaveOutDevice::StopNotifier() {
    if (!m_notifier.joinable()) return;
    m_bStopNotifier = true;
    sem_post(&m_doneSignal);
    m_notifier.join();
}

void CRtAudioWaveOutDevice::RunNotifier() {
    for (;;) {
        while (sem_wait(&m_doneSignal) != 0 && errno == EINTR) {
        }
        uint32_t head = m_nDoneHead.load(std::memory_order_relaxed);
        while (head != m_nDoneTail.load(std::memory_order_acquire)) {
            WaveHeader* h = m_done[head % m_done.size()];
            m_nDoneHead.store(++head, std::memory_order_release);
            if (m_pNotify) m_pNotify->PostWaveOutDone(h);
        }
        if (m_bStopNotifier) return;
    }
}

void CRtAudioWaveOutDevice::Pause() { m_bPaused.store(true, std::memory_order_release); }

void CRtAudioWaveOutDevice::Restart() { m_bPaused.store(false, std::memory_order_release); }

bool CRtAudioWaveOutDevice::Prepare(WaveHeader* header) {
    return CWaveQueue::PrepareHeader(header);
}

bool CRtAudioWaveOutDevice::Write(WaveHeader* header) {
    return m_output.IsOpen() && m_queue.Write(header);
}

bool CRtAudioWaveOutDevice::Unprepare(WaveHeader* header) {
    return CWaveQueue::UnprepareHeader(header);
}

void CRtAudioWaveOutDevice::Reset() {
    if (!m_output.IsOpen()) return;
    // The stream itself keeps running (silence while the queue is empty), so
    // a JACK connection made to our port survives a reset.
    Halt();
    std::array<WaveHeader*, CWaveQueue::kCapacity> returned{};
    size_t count = 0;
    m_queue.Drain([&](WaveHeader* h) { returned[count++] = h; });
    m_nPlayedFrames = 0;
    Resume();
    for (size_t i = 0; i < count; ++i)
        if (m_pNotify) m_pNotify->PostWaveOutDone(returned[i]);
}

bool CRtAudioWaveOutDevice::Close() {
    Halt();
    // The stream's watch stops first: no lost notice is posted after this.
    const bool closed = m_output.Close();
    StopNotifier();
    m_queue.Drain([](WaveHeader*) {});
    m_pNotify = nullptr;
    m_openedApi = AudioApi::Default;
    Resume();
    return closed;
}

uint32_t CRtAudioWaveOutDevice::PlayedFrames() {
    return m_nPlayedFrames.load(std::memory_order_acquire);
}

void CRtAudioWaveOutDevice::DataWritten() { m_nDataWrites.fetch_add(1, std::memory_order_release); }
