#include "midi/CMidiPort.h"

CMidiPort::CMidiPort() = default;

CMidiPort::~CMidiPort() {
    StopInput();
    ClosePorts();
}

bool CMidiPort::OpenPorts(uint32_t inDevice, uint32_t outDevice, IMidiNotify* notify) {
    if (!m_pDevices) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_in && inDevice != kNoMidiDevice) m_in = m_pDevices->OpenIn(inDevice, notify);
    if (!m_out) {
        m_out = m_pDevices->OpenOut(outDevice);
        if (m_out) ++m_nOutGeneration;
    }
    m_bOutOpen = m_out != nullptr;
    return m_in != nullptr;
}

void CMidiPort::ClosePorts() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_in.reset();
    if (m_out) {
        m_bOutOpen = false;
        m_out->Reset();
        m_out.reset();
        ++m_nOutGeneration;
    }
}

void CMidiPort::StartInput() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_in) m_in->Start();
}

void CMidiPort::StopInput() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_in) return;
    m_in->Reset();
    m_in->Stop();
}

MidiOutError CMidiPort::SendLocked(const MidiMessage& message, uint64_t generation) {
    if (!m_out || (generation != kAnyGeneration && generation != m_nOutGeneration.load()))
        return MidiOutError::NotOpen;
    if (message.bytes.empty()) return MidiOutError::InvalidMessage;
    if (message.exactCents) return m_out->SendScaleTuning(message.bytes, *message.exactCents);
    return m_out->Send(message.bytes);
}

MidiOutError CMidiPort::Send(const MidiMessage& message, uint64_t generation) {
    std::lock_guard<std::mutex> guard(m_lock);
    return SendLocked(message, generation);
}

MidiOutError CMidiPort::SendShort(uint32_t word, uint64_t generation) {
    const MidiMessage m = MidiMessage::Short(word);
    std::lock_guard<std::mutex> guard(m_lock);
    return SendLocked(m, generation);
}

MidiOutError CMidiPort::SendBatch(const MidiBatch& batch, uint64_t generation) {
    std::lock_guard<std::mutex> guard(m_lock);
    MidiOutError first = MidiOutError::None;
    for (const MidiMessage& m : batch) {
        const MidiOutError e = SendLocked(m, generation);
        const bool sysEx = !m.bytes.empty() && m.bytes[0] == 0xF0;
        if (sysEx && first == MidiOutError::None) first = e;
    }
    return first;
}
