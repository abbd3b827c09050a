#include "sound/device/CRtAudioOutput.h"

#include <RtAudio.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <optional>

#include "sound/device/CJackClients.h"
#include "sound/device/RtAudioApis.h"

namespace {

// The stream whose callback runs on this thread: RtAudio's error callback
// carries no pointer of ours, and it runs on the stream's callback thread.
thread_local CRtAudioOutput* t_pStream = nullptr;

void StreamError(RtAudioError::Type, const std::string& text) {
    if (t_pStream) t_pStream->RecordError(text.data(), text.size());
}

bool IsCompiled(int api) {
    std::vector<RtAudio::Api> compiled;
    RtAudio::getCompiledApi(compiled);
    return std::find(compiled.begin(), compiled.end(), RtAudio::Api(api)) != compiled.end();
}

constexpr std::chrono::milliseconds kWatchInterval{200};

}  // namespace

CRtAudioOutput::CRtAudioOutput() = default;

CRtAudioOutput::~CRtAudioOutput() { Close(); }

QString CRtAudioOutput::ApiName(int api) {
    switch (api) {
        case RtAudio::LINUX_PULSE:
            return QStringLiteral("pulse");
        case RtAudio::LINUX_ALSA:
            return QStringLiteral("alsa");
        case RtAudio::UNIX_JACK:
            return QStringLiteral("jack");
        default:
            return QStringLiteral("api %1").arg(api);
    }
}

bool CRtAudioOutput::Open(const std::vector<int>& apis, const Format& format, Callback callback,
                          void* user, std::function<void()> onLost) {
    if (m_pRtAudio) return false;
    QStringList why;
    m_bErrorTaken = false;
    m_bErrorReady = false;
    m_bLost = false;
    for (int api : apis) {
        const QString name = ApiName(api);
        if (!IsCompiled(api)) {
            why << name + QStringLiteral(": ") +
                       QCoreApplication::translate("CRtAudioOutput",
                                                   "このプログラムには組み込まれていません");
            continue;
        }
        // A JACK stream's client is ours to watch: RtAudio does not hear of
        // its server's end (see CJackClients).
        std::optional<CJackClients::OwnerScope> owned;
        if (api == RtAudio::UNIX_JACK) owned.emplace(this);
        try {
            // Before the RtAudio object, so that it outlives a stream closed
            // by the object's destruction.
            auto session = std::make_unique<RtAudioSession>();
            auto rt = std::make_unique<RtAudio>(RtAudio::Api(api));
            // RtAudio falls back to another API when the one asked for cannot
            // be used; the order of trying is ours to keep.
            if (rt->getCurrentApi() != api) continue;
            rt->showWarnings(false);
            if (rt->getDeviceCount() == 0) {
                // RtAudio lists no JACK device when no server runs.
                why << name + QStringLiteral(": ") +
                           (api == RtAudio::UNIX_JACK && !CJackClients::ServerAnswers()
                                ? QCoreApplication::translate("CRtAudioOutput",
                                                              "JACK サーバーが動いていません")
                                : QCoreApplication::translate("CRtAudioOutput",
                                                              "出力装置がありません"));
                continue;
            }
            RtAudio::StreamParameters output;
            output.deviceId = rt->getDefaultOutputDevice();
            const unsigned int has = rt->getDeviceInfo(output.deviceId).outputChannels;
            output.nChannels = has > 0 ? std::min(format.channels, has) : format.channels;
            RtAudio::StreamOptions options;
            options.streamName = format.streamName;
            if (api == RtAudio::LINUX_ALSA)
                options.flags |= RTAUDIO_ALSA_USE_DEFAULT;  // the user's default PCM, mixed
            unsigned int frames = format.periodFrames;
            session->callback = callback;
            session->user = user;
            session->outputFrameBytes =
                size_t(output.nChannels) * (format.sampleFormat == RTAUDIO_FLOAT32 ? 4 : 2);
            rt->openStream(&output, nullptr, RtAudioFormat(format.sampleFormat), format.rate,
                           &frames, &RtAudioSession::Run, session.get(), &options, &StreamError);
            m_nChannels.store(output.nChannels, std::memory_order_release);
            rt->startStream();
            m_pRtAudio = std::move(rt);
            m_pSession = std::move(session);
            m_nOpenedApi = api;
            m_nPeriodFrames = frames;
            {
                std::lock_guard<std::mutex> guard(m_errorLock);
                m_strError.clear();
            }
            StartWatch(std::move(onLost));
            return true;
        } catch (const std::exception& e) {
            m_nChannels = 0;
            // No server, no device, a busy device or another rate: try the next.
            CJackClients::Release(this);
            why << name + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()).trimmed();
        }
    }
    std::lock_guard<std::mutex> guard(m_errorLock);
    m_strError = why.join(QLatin1Char('\n'));
    return false;
}

void CRtAudioOutput::OnCallbackThread() { t_pStream = this; }

void CRtAudioOutput::RecordError(const char* text, size_t length) {
    if (m_bErrorTaken.exchange(true)) return;
    length = std::min(length, sizeof m_errorText - 1);
    std::memcpy(m_errorText, text, length);
    m_errorText[length] = '\0';
    m_bErrorReady.store(true, std::memory_order_release);
}

void CRtAudioOutput::StartWatch(std::function<void()> onLost) {
    {
        std::lock_guard<std::mutex> guard(m_watchLock);
        m_bStopWatch = false;
    }
    // The watch thread: looks every 200 ms whether the audio system has taken
    // the stream away, and tells the owner once. Owns nothing; takes
    // m_watchLock to sleep and m_errorLock to keep the reason. Lives from
    // Open to Close.
    m_watch = std::thread(&CRtAudioOutput::RunWatch, this, std::move(onLost));
}

void CRtAudioOutput::StopWatch() {
    if (!m_watch.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(m_watchLock);
        m_bStopWatch = true;
    }
    m_watchWake.notify_all();
    m_watch.join();
}

void CRtAudioOutput::RunWatch(std::function<void()> onLost) {
    std::unique_lock<std::mutex> lock(m_watchLock);
    while (!m_watchWake.wait_for(lock, kWatchInterval, [this] { return m_bStopWatch; })) {
        if (m_bLost.load() || !LookForLoss()) continue;
        m_bLost.store(true, std::memory_order_release);
        lock.unlock();
        if (onLost) onLost();
        lock.lock();
    }
}

bool CRtAudioOutput::LookForLoss() {
    QString reason;
    if (m_nOpenedApi == RtAudio::UNIX_JACK && CJackClients::IsGone(this)) {
        reason = QCoreApplication::translate("CRtAudioOutput", "JACK サーバーが終了しました");
    } else if (m_bErrorReady.load(std::memory_order_acquire)) {
        reason = QString::fromLocal8Bit(m_errorText).trimmed();
    } else {
        return false;
    }
    std::lock_guard<std::mutex> guard(m_errorLock);
    m_strError = ApiName(m_nOpenedApi) + QStringLiteral(": ") + reason;
    return true;
}

QString CRtAudioOutput::LastError() const {
    std::lock_guard<std::mutex> guard(m_errorLock);
    return m_strError;
}

bool CRtAudioOutput::Close() {
    StopWatch();
    if (!m_pRtAudio) return true;
    const bool closed = CloseRtAudio(std::move(m_pRtAudio), this, std::move(m_pSession));
    m_nOpenedApi = 0;
    m_nPeriodFrames = 0;
    m_nChannels = 0;
    return closed;
}
