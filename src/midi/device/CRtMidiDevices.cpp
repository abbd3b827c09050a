#include "midi/device/CRtMidiDevices.h"

#include <mutex>

#include <QByteArray>

#include "midi/CMessagePacer.h"
#include "midi/device/CJackServerWatch.h"
#include "sound/device/CJackClients.h"

namespace {

void SilentErrors(RtMidiError::Type, const std::string&, void*) {
    // Errors are reported by return values of this layer; RtMidi would
    // otherwise print warnings or throw.
}

// Ports of a JACK server that vanished under the program: kept, never
// closed (see CJackServerWatch), and reachable so that they are not leaks.
template <class T>
void SetAside(std::unique_ptr<T> port) {
    static auto* s_pAside = new std::vector<std::unique_ptr<T>>;
    static std::mutex s_lock;
    std::lock_guard<std::mutex> guard(s_lock);
    s_pAside->push_back(std::move(port));
}

// A port of a JACK server that has gone, or that no longer answers (its
// shutdown notice may still be on its way): closing it would make libjack
// talk to a server that is not there.
bool JackServerLost(uint64_t server) {
    return server != 0 && (CJackServerWatch::IsGone(server) || !CJackClients::ServerAnswers());
}

class RtInPort : public IMidiInPort {
public:
    RtInPort(std::unique_ptr<RtMidiIn> in, IMidiNotify* notify, uint64_t jackServer)
        : m_in(std::move(in)), m_pNotify(notify), m_nJackServer(jackServer) {}
    ~RtInPort() override {
        if (JackServerLost(m_nJackServer)) {
            // No callback can come from a dead server, but the object
            // still points at us: silence it before setting it aside.
            try {
                m_in->cancelCallback();
            } catch (const RtMidiError&) {
            }
            SetAside(std::move(m_in));
            return;
        }
        try {
            m_in->cancelCallback();
            m_in->closePort();
        } catch (const RtMidiError&) {
        }
    }
    void Start() override {
        try {
            // RtMidi's input thread calls Received for every message; it only
            // hands the word on to the view's queue.
            m_in->setCallback(&RtInPort::Received, this);
        } catch (const RtMidiError&) {
        }
    }
    void Stop() override {
        try {
            m_in->cancelCallback();
        } catch (const RtMidiError&) {
        }
    }
    void Reset() override {}

private:
    static void Received(double, std::vector<unsigned char>* message, void* user) {
        auto* self = static_cast<RtInPort*>(user);
        if (!message || message->empty() || message->size() > 3) return;  // long input is not used
        uint32_t word = 0;
        for (size_t i = 0; i < message->size(); ++i) word |= uint32_t((*message)[i]) << (8 * i);
        self->m_pNotify->PostMidiInData(word);
    }
    std::unique_ptr<RtMidiIn> m_in;
    IMidiNotify* m_pNotify;
    uint64_t m_nJackServer;  // 0: not a JACK port
};

class RtOutPort : public IMidiOutPort {
public:
    RtOutPort(std::unique_ptr<RtMidiOut> out, uint64_t jackServer)
        : m_out(std::move(out)), m_nJackServer(jackServer) {}
    ~RtOutPort() override {
        if (JackServerLost(m_nJackServer)) {
            SetAside(std::move(m_out));
            return;
        }
        try {
            m_out->closePort();
        } catch (const RtMidiError&) {
        }
    }
    MidiOutError Send(std::span<const uint8_t> message) override {
        if (message.empty()) return MidiOutError::InvalidMessage;
        const bool sysEx = message[0] == 0xF0;
        if (sysEx ? message.back() != 0xF7 : ShortMessageLength(message[0]) != message.size())
            return MidiOutError::InvalidMessage;
        return SendBytes(message.data(), message.size());
    }
    void Reset() override {
        // All notes off (123), sustain off (64) and all sound off (120) on
        // every channel.
        for (uint8_t ch = 0; ch < 16; ++ch) {
            const uint8_t status = uint8_t(0xB0 | ch);
            const uint8_t msgs[3][3] = {{status, 64, 0}, {status, 123, 0}, {status, 120, 0}};
            for (const auto& m : msgs) SendBytes(m, 3);
        }
    }

private:
    MidiOutError SendBytes(const uint8_t* bytes, size_t n) {
        if (CJackServerWatch::IsGone(m_nJackServer)) return MidiOutError::DeviceGone;
        if (m_nJackServer != 0) m_pacer.Take(double((n + 2) / 3));
        try {
            // RtMidi hands the bytes to the MIDI system before it returns.
            m_out->sendMessage(bytes, n);
            return MidiOutError::None;
        } catch (const RtMidiError&) {
            return MidiOutError::DeviceFailed;
        }
    }
    std::unique_ptr<RtMidiOut> m_out;
    uint64_t m_nJackServer;  // 0: not a JACK port
    CMessagePacer m_pacer;   // JACK ports only; sends are made under the port's lock
};

template <class T>
std::unique_ptr<T> MakeClient(RtMidi::Api api) {
    try {
        auto client = std::make_unique<T>(api, CRtMidiDevices::kClientName);
        client->setErrorCallback(&SilentErrors, nullptr);
        return client;
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

}  // namespace

CRtMidiDevices::CRtMidiDevices(std::vector<RtMidi::Api> apis) : m_apis(std::move(apis)) {
    if (m_apis.empty()) m_apis = {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK};
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    std::erase_if(m_apis, [&](RtMidi::Api a) {
        return std::find(compiled.begin(), compiled.end(), a) == compiled.end();
    });
}

std::vector<RtMidi::Api> CRtMidiDevices::ApisFromName(const QString& name) {
    if (name == QLatin1String("alsa")) return {RtMidi::LINUX_ALSA};
    if (name == QLatin1String("jack")) return {RtMidi::UNIX_JACK};
    return {};
}

namespace {
template <class T>
void AppendPorts(T* lister, std::vector<QString>* names) {
    if (!lister) return;
    try {
        const unsigned n = lister->getPortCount();
        for (unsigned i = 0; i < n; ++i)
            names->push_back(QString::fromStdString(lister->getPortName(i)));
    } catch (const RtMidiError&) {
    }
}
}  // namespace

CRtMidiDevices::~CRtMidiDevices() {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& [api, lister] : m_inListers)
        if (JackServerLost(lister.jackServer)) SetAside(std::move(lister.rt));
    for (auto& [api, lister] : m_outListers)
        if (JackServerLost(lister.jackServer)) SetAside(std::move(lister.rt));
}

template <class T>
CRtMidiDevices::Lister<T> CRtMidiDevices::TakeLister(std::map<RtMidi::Api, Lister<T>>& kept,
                                                     RtMidi::Api api) {
    Lister<T> lister;
    if (auto it = kept.find(api); it != kept.end()) {
        lister = std::move(it->second);
        kept.erase(it);
    }
    if (lister.rt && CJackServerWatch::IsGone(lister.jackServer))
        SetAside(std::move(lister.rt));  // its client's server has gone
    else if (lister.rt && api == RtMidi::UNIX_JACK &&
             lister.serverName != CJackClients::ServerInEnvironment())
        lister.rt.reset();  // the environment names another server now
    if (!lister.rt) {
        lister.jackServer = api == RtMidi::UNIX_JACK ? CJackServerWatch::CurrentServer() : 0;
        lister.serverName = CJackClients::ServerInEnvironment();
        lister.rt = MakeClient<T>(api);
    }
    return lister;
}

template <class T>
void CRtMidiDevices::KeepLister(std::map<RtMidi::Api, Lister<T>>& kept, RtMidi::Api api,
                                Lister<T> lister) {
    // Made while no JACK server answered: it may have no client, or one on a
    // server that the watch has not seen.
    if (!lister.rt || (api == RtMidi::UNIX_JACK && lister.jackServer == 0)) return;
    kept[api] = std::move(lister);
}

std::vector<CRtMidiDevices::PortRef> CRtMidiDevices::ListPorts(bool input) {
    std::vector<PortRef> ports;
    for (RtMidi::Api api : m_apis) {
        std::vector<QString> names;
        if (input) {
            Lister<RtMidiIn> lister = TakeLister(m_inListers, api);
            AppendPorts(lister.rt.get(), &names);
            KeepLister(m_inListers, api, std::move(lister));
        } else {
            Lister<RtMidiOut> lister = TakeLister(m_outListers, api);
            AppendPorts(lister.rt.get(), &names);
            KeepLister(m_outListers, api, std::move(lister));
        }
        for (unsigned i = 0; i < names.size(); ++i) {
            const QString& name = names[i];
            if (name.isEmpty() || name.startsWith(QLatin1String(kClientName))) continue;
            ports.push_back({api, i, name});
        }
    }
    return ports;
}

uint32_t CRtMidiDevices::InCount() {
    std::lock_guard<std::mutex> guard(m_lock);
    return uint32_t(ListPorts(true).size());
}

uint32_t CRtMidiDevices::OutCount() {
    std::lock_guard<std::mutex> guard(m_lock);
    return uint32_t(ListPorts(false).size());
}

bool CRtMidiDevices::InName(uint32_t dev, QString* name) {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto ports = ListPorts(true);
    if (dev >= ports.size()) return false;
    *name = ports[dev].name;
    return true;
}

bool CRtMidiDevices::OutName(uint32_t dev, QString* name) {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto ports = ListPorts(false);
    if (dev >= ports.size()) return false;
    *name = ports[dev].name;
    return true;
}

std::unique_ptr<IMidiInPort> CRtMidiDevices::OpenIn(uint32_t dev, IMidiNotify* notify) {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto ports = ListPorts(true);
    if (dev >= ports.size()) return nullptr;
    // The object that has just listed the ports opens the port.
    Lister<RtMidiIn> lister = TakeLister(m_inListers, ports[dev].api);
    const uint64_t jack = lister.jackServer;
    auto in = std::move(lister.rt);
    if (!in) return nullptr;
    try {
        // The port list of a new client may differ from the probe's if a
        // device came or went meanwhile: open by name, not by number.
        const unsigned n = in->getPortCount();
        for (unsigned i = 0; i < n; ++i) {
            if (QString::fromStdString(in->getPortName(i)) != ports[dev].name) continue;
            in->openPort(i, "MIDI In");
            if (!in->isPortOpen()) return nullptr;
            in->ignoreTypes(true, false, false);
            return std::make_unique<RtInPort>(std::move(in), notify, jack);
        }
    } catch (const RtMidiError&) {
    }
    return nullptr;
}

std::unique_ptr<IMidiOutPort> CRtMidiDevices::OpenOut(uint32_t dev) {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto ports = ListPorts(false);
    if (dev >= ports.size()) return nullptr;
    Lister<RtMidiOut> lister = TakeLister(m_outListers, ports[dev].api);
    const uint64_t jack = lister.jackServer;
    auto out = std::move(lister.rt);
    if (!out) return nullptr;
    try {
        const unsigned n = out->getPortCount();
        for (unsigned i = 0; i < n; ++i) {
            if (QString::fromStdString(out->getPortName(i)) != ports[dev].name) continue;
            out->openPort(i, "MIDI Out");
            if (!out->isPortOpen()) return nullptr;
            return std::make_unique<RtOutPort>(std::move(out), jack);
        }
    } catch (const RtMidiError&) {
    }
    return nullptr;
}
