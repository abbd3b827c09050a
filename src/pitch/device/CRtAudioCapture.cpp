/*
 * Opens a mono float input stream with RtAudio and hands each captured block from RtAudio's
 * callback to the sink. Open tries in turn each API that RtAudioApisFor gives for the chosen
 * AudioApi. It picks the device by exact name, then by part of a name, else the API's default
 * input. It then tries the preferred sample rate, 48 kHz and 44.1 kHz. Only a started stream is
 * kept, in m_pRtAudio together with its session; otherwise the last cause found is reported. The
 * sink pointer is atomic because the callback thread reads it while Open and Close set it.
 */
#include "pitch/device/CRtAudioCapture.h"

#include <RtAudio.h>

#include <QCoreApplication>
#include <exception>
#include <optional>
#include <vector>

#include "sound/device/CJackClients.h"
#include "sound/device/RtAudioApis.h"

namespace {

bool IsCompiled(RtAudio::Api api) {
    std::vector<RtAudio::Api> compiled;
    RtAudio::getCompiledApi(compiled);
    for (RtAudio::Api a : compiled)
        if (a == api) return true;
    return false;
}

// An RtAudio on `api`, or null where the API cannot be used here (RtAudio
// falls back to another API by itself: the order of trying is ours).
std::unique_ptr<RtAudio> Make(RtAudio::Api api) {
    if (!IsCompiled(api)) return nullptr;
    try {
        auto rt = std::make_unique<RtAudio>(api);
        // The constructor may settle on another API than the one asked for; that result is refused
        // so that the caller's order of trying holds.
        if (rt->getCurrentApi() != api) return nullptr;
        rt->showWarnings(false);
        return rt;
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace

CRtAudioCapture::CRtAudioCapture(AudioApi api, QString device)
    : m_api(api), m_strDevice(std::move(device)) {}

CRtAudioCapture::~CRtAudioCapture() { Close(); }

QString CRtAudioCapture::ApiDisplayName(AudioApi api) {
    switch (api) {
        case AudioApi::Pulse:
            return QStringLiteral("PulseAudio");
        case AudioApi::Alsa:
            return QStringLiteral("ALSA");
        case AudioApi::Jack:
            return QStringLiteral("JACK");
        default:
            return QString();
    }
}

QStringList CRtAudioCapture::InputDevices(AudioApi api) {
    QStringList names;
    if (api == AudioApi::Null || api == AudioApi::Default) return names;
    // Only the first API in RtAudioApisFor's order is asked for its devices.
    std::unique_ptr<RtAudio> rt = Make(RtAudio::Api(RtAudioApisFor(api).front()));
    if (!rt) return names;
    try {
        const unsigned int count = rt->getDeviceCount();
        for (unsigned int i = 0; i < count; ++i) {
            const RtAudio::DeviceInfo info = rt->getDeviceInfo(i);
            // Devices that could not be probed or have no input channels are left out; an
            // exception while listing keeps the names found so far.
            if (info.probed && info.inputChannels > 0) names << QString::fromStdString(info.name);
        }
    } catch (const std::exception&) {
    }
    return names;
}

bool CRtAudioCapture::Open(IAudioCaptureSink* sink, QString* error) {
    // Any open stream is closed first, so Open may be called again to switch input.
    Close();
    const std::vector<int> apis = RtAudioApisFor(m_api);
    QString cause;
    if (apis.empty())
        cause =
            QCoreApplication::translate("CRtAudioCapture", "入力を使わない設定になっています。");
    for (const int system : apis) {
        const auto api = RtAudio::Api(system);
        // A JACK input's client is ours to watch: RtAudio does not hear of
        // its server's end (see CJackClients).
        std::optional<CJackClients::OwnerScope> owned;
        // The scope lives only until the end of this pass of the loop, that is, for this API's
        // attempt.
        if (api == RtAudio::UNIX_JACK) owned.emplace(this);
        std::unique_ptr<RtAudio> rt = Make(api);
        if (!rt) {
            // The first unusable API's message is kept unless a later API sets a cause of its own.
            if (cause.isEmpty())
                cause = QCoreApplication::translate("CRtAudioCapture", "%1 を使えません。")
                            .arg(ApiDisplayName(AudioApiOfRtAudio(api)));
            continue;
        }
        try {
            // The device: the one named (exactly, else the first whose name
            // contains it), else the default input.
            const unsigned int count = rt->getDeviceCount();
            int chosen = -1;
            RtAudio::DeviceInfo info;
            // Two passes run only when a name is given. The first pass takes an exact,
            // case-insensitive match, so a name that is also part of another device's name still
            // picks itself; the second takes the first name that contains it.
            for (int pass = 0; pass < 2 && chosen < 0 && !m_strDevice.isEmpty(); ++pass) {
                for (unsigned int i = 0; i < count && chosen < 0; ++i) {
                    const RtAudio::DeviceInfo d = rt->getDeviceInfo(i);
                    const QString name = QString::fromStdString(d.name);
                    const bool match = pass == 0
                                           ? name.compare(m_strDevice, Qt::CaseInsensitive) == 0
                                           : name.contains(m_strDevice, Qt::CaseInsensitive);
                    if (d.probed && d.inputChannels > 0 && match) {
                        chosen = int(i);
                        info = d;
                    }
                }
            }
            // A named device that is missing fails this API rather than falling back to the
            // default, and the next API is tried.
            if (chosen < 0 && !m_strDevice.isEmpty()) {
                cause = QCoreApplication::translate("CRtAudioCapture",
                                                    "%1 に入力デバイス「%2」が見つかりません。")
                            .arg(ApiDisplayName(AudioApiOfRtAudio(api)), m_strDevice);
                continue;
            }
            if (chosen < 0) {
                // RtAudio lists no JACK device when no server runs.
                if (count == 0 && api == RtAudio::UNIX_JACK && !CJackClients::ServerAnswers()) {
                    cause = QCoreApplication::translate("CRtAudioCapture",
                                                        "JACK サーバーが動いていません。");
                    continue;
                }
                if (count == 0) {
                    cause = QCoreApplication::translate("CRtAudioCapture",
                                                        "%1 に入力デバイスがありません。")
                                .arg(ApiDisplayName(AudioApiOfRtAudio(api)));
                    continue;
                }
                // With no name given, the API's default input is used; the next check drops it if
                // it has no input channels.
                chosen = int(rt->getDefaultInputDevice());
                info = rt->getDeviceInfo(unsigned(chosen));
                if (info.inputChannels == 0) {
                    cause = QCoreApplication::translate("CRtAudioCapture",
                                                        "%1 に入力デバイスがありません。")
                                .arg(ApiDisplayName(AudioApiOfRtAudio(api)));
                    continue;
                }
            }
            RtAudio::StreamParameters input;
            input.deviceId = unsigned(chosen);
            input.nChannels = 1;
            RtAudio::StreamOptions options;
            options.streamName = kStreamName;
            // With ALSA and no device named, RtAudio is asked to use ALSA's default device.
            if (api == RtAudio::LINUX_ALSA && m_strDevice.isEmpty())
                options.flags |= RTAUDIO_ALSA_USE_DEFAULT;
            // 48 or 44.1 kHz; JACK runs at the server's rate, whatever it is.
            std::vector<unsigned int> rates;
            // The device's preferred rate goes first if it lies within 16..192 kHz; 48000 and
            // 44100 follow, skipping one equal to the first. Preferred 44100 gives 44100, 48000;
            // preferred 96000 gives 96000, 48000, 44100; 0 gives 48000, 44100.
            if (info.preferredSampleRate >= 16000 && info.preferredSampleRate <= 192000)
                rates.push_back(info.preferredSampleRate);
            for (unsigned int r : {48000u, 44100u})
                if (rates.empty() || rates.front() != r) rates.push_back(r);
            bool opened = false;
            auto session = std::make_unique<RtAudioSession>();
            session->callback = &CRtAudioCapture::Callback;
            session->user = this;
            for (unsigned int rate : rates) {
                // frames is both input and output for openStream, so it is reset for each rate
                // tried.
                unsigned int frames = kCallbackFrames;
                try {
                    rt->openStream(nullptr, &input, RTAUDIO_FLOAT32, rate, &frames,
                                   &RtAudioSession::Run, session.get(), &options);
                    m_dSampleRate = rate;
                    opened = true;
                    break;
                } catch (const RtAudioError& e) {
                    cause = QString::fromStdString(e.getMessage());
                    // A half-open stream is closed before the next rate is tried.
                    if (rt->isStreamOpen()) rt->closeStream();
                }
            }
            if (!opened) continue;
            // The sink is set before startStream, so the first callback already finds it.
            m_pSink = sink;
            rt->startStream();
            m_strName = ApiDisplayName(AudioApiOfRtAudio(api)) + QStringLiteral(": ") +
                        QString::fromStdString(info.name);
            m_pRtAudio = std::move(rt);
            m_pSession = std::move(session);
            return true;
        } catch (const std::exception& e) {
            // If startStream or a later step throws, the sink set above is cleared before the next
            // API is tried.
            m_pSink = nullptr;
            cause = QString::fromStdString(e.what());
        }
    }
    // No API opened; CJackClients is told to drop what it keeps for this object before the failure
    // is reported.
    CJackClients::Release(this);
    if (error) *error = cause;
    return false;
}

int CRtAudioCapture::Callback(void*, void* input, unsigned int frames, double, unsigned int,
                              void* self) {
    auto* me = static_cast<CRtAudioCapture*>(self);
    IAudioCaptureSink* sink = me->m_pSink.load(std::memory_order_acquire);
    // Runs on RtAudio's thread. A null sink (nothing open) or a null input buffer drops the block,
    // and returning 0 keeps the stream running.
    if (sink && input) sink->OnCapture(static_cast<const float*>(input), frames);
    return 0;
}

void CRtAudioCapture::Close() {
    // The input of a JACK server that has gone is set aside, never closed.
    CloseRtAudio(std::move(m_pRtAudio), this, std::move(m_pSession));
    m_pSink = nullptr;
    // With nothing open, Name() returns empty.
    m_strName.clear();
}
