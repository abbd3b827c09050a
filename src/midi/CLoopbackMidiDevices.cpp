/*
 * Fakes a MIDI device set: an output port records what it is sent in m_sent, and Inject delivers a
 * word to the open input's notify sink. The recursive m_lock guards every shared field, the ports'
 * flags included, so tests may call from any thread. At most one input and one output are open at
 * a time; each port's destructor clears the owner's pointer to it so another can open, and since
 * it locks the owner's m_lock every port must be destroyed before the owner.
 */
#include "midi/CLoopbackMidiDevices.h"

class CLoopbackMidiDevices::InPort : public IMidiInPort {
public:
    InPort(CLoopbackMidiDevices* owner, IMidiNotify* notify) : m_pOwner(owner), m_pNotify(notify) {}
    ~InPort() override {
        // With the pointer cleared under the lock, Inject and InOpen see the input as closed.
        std::lock_guard<std::recursive_mutex> guard(m_pOwner->m_lock);
        m_pOwner->m_pIn = nullptr;
    }
    void Start() override {
        std::lock_guard<std::recursive_mutex> guard(m_pOwner->m_lock);
        // Inject delivers nothing until the port is started.
        m_bStarted = true;
    }
    void Stop() override {
        std::lock_guard<std::recursive_mutex> guard(m_pOwner->m_lock);
        m_bStarted = false;
    }
    void Reset() override {}
    CLoopbackMidiDevices* m_pOwner;
    IMidiNotify* m_pNotify;
    bool m_bStarted = false;
};

class CLoopbackMidiDevices::OutPort : public IMidiOutPort {
public:
    explicit OutPort(CLoopbackMidiDevices* owner) : m_pOwner(owner) {}
    ~OutPort() override {
        std::lock_guard<std::recursive_mutex> guard(m_pOwner->m_lock);
        m_pOwner->m_pOut = nullptr;
    }
    MidiOutError Send(std::span<const uint8_t> message) override {
        return Record(message, std::nullopt);
    }
    MidiOutError SendScaleTuning(std::span<const uint8_t> message,
                                 const std::array<double, 12>& exactCents) override {
        return Record(message, exactCents);
    }
    void Reset() override {
        std::lock_guard<std::recursive_mutex> guard(m_pOwner->m_lock);
        // Counted for ResetCount; nothing is sent.
        ++m_pOwner->m_nResets;
    }

private:
    MidiOutError Record(std::span<const uint8_t> message,
                        const std::optional<std::array<double, 12>>& exactCents) {
        // An empty message is refused and not recorded.
        if (message.empty()) return MidiOutError::InvalidMessage;
        std::lock_guard<std::recursive_mutex> guard(m_pOwner->m_lock);
        Sent s;
        // 0xF0 is the MIDI status byte of a system-exclusive message.
        if (message[0] == 0xF0) {
            // The error set by SetSysExError is returned and the message is not recorded.
            if (m_pOwner->m_sysExError != MidiOutError::None) return m_pOwner->m_sysExError;
            s.sysEx = true;
            s.bytes.assign(message.begin(), message.end());
            s.exactCents = exactCents;
        } else {
            // A short message is packed with its first byte lowest: 0x90 0x3C 0x64 gives
            // 0x00643C90; bytes past the fourth are dropped.
            for (size_t i = 0; i < message.size() && i < 4; ++i)
                s.word |= uint32_t(message[i]) << (8 * i);
        }
        m_pOwner->m_sent.push_back(s);
        return MidiOutError::None;
    }
    CLoopbackMidiDevices* m_pOwner;
};

CLoopbackMidiDevices::CLoopbackMidiDevices(QStringList inNames, QStringList outNames)
    : m_inNames(std::move(inNames)), m_outNames(std::move(outNames)) {}

CLoopbackMidiDevices::~CLoopbackMidiDevices() = default;

uint32_t CLoopbackMidiDevices::InCount() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return uint32_t(m_inNames.size());
}
uint32_t CLoopbackMidiDevices::OutCount() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return uint32_t(m_outNames.size());
}
bool CLoopbackMidiDevices::InName(uint32_t dev, QString* name) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (dev >= uint32_t(m_inNames.size())) return false;
    *name = m_inNames[int(dev)];
    return true;
}
bool CLoopbackMidiDevices::OutName(uint32_t dev, QString* name) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (dev >= uint32_t(m_outNames.size())) return false;
    *name = m_outNames[int(dev)];
    return true;
}

std::unique_ptr<IMidiInPort> CLoopbackMidiDevices::OpenIn(uint32_t dev, IMidiNotify* notify) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Fails for an index out of range or while an input is already open.
    if (dev >= uint32_t(m_inNames.size()) || m_pIn) return nullptr;
    auto port = std::make_unique<InPort>(this, notify);
    m_pIn = port.get();
    return port;
}

std::unique_ptr<IMidiOutPort> CLoopbackMidiDevices::OpenOut(uint32_t dev) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Fails also while SetOutOpenFails is on.
    if (dev >= uint32_t(m_outNames.size()) || m_pOut || m_bOutOpenFails) return nullptr;
    auto port = std::make_unique<OutPort>(this);
    m_pOut = port.get();
    return port;
}

void CLoopbackMidiDevices::SetInNames(QStringList names) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_inNames = std::move(names);
}
void CLoopbackMidiDevices::SetOutNames(QStringList names) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_outNames = std::move(names);
}
void CLoopbackMidiDevices::SetOutOpenFails(bool fails) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_bOutOpenFails = fails;
}
void CLoopbackMidiDevices::SetSysExError(MidiOutError error) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_sysExError = error;
}

bool CLoopbackMidiDevices::Inject(uint32_t word) {
    IMidiNotify* notify = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (!m_pIn || !m_pIn->m_bStarted) return false;
        notify = m_pIn->m_pNotify;
    }
    notify->PostMidiInData(word);
    return true;
}

// Returns a copy, so the caller's vector does not change with later sends.
std::vector<CLoopbackMidiDevices::Sent> CLoopbackMidiDevices::SentMessages() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_sent;
}
// System-exclusive messages are left out.
std::vector<uint32_t> CLoopbackMidiDevices::SentShortWords() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    std::vector<uint32_t> words;
    for (const Sent& s : m_sent)
        if (!s.sysEx) words.push_back(s.word);
    return words;
}
void CLoopbackMidiDevices::ClearSent() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_sent.clear();
}
int CLoopbackMidiDevices::ResetCount() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_nResets;
}
bool CLoopbackMidiDevices::InOpen() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_pIn != nullptr;
}
bool CLoopbackMidiDevices::InStarted() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_pIn && m_pIn->m_bStarted;
}
bool CLoopbackMidiDevices::OutOpen() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_pOut != nullptr;
}
