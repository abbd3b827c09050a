/*
 * Presents the program's own output as device 0 and the system's outputs after it, each shifted up
 * by one, while inputs pass through with their system indexes; while held, the system is never
 * asked and nothing opens.
 */
#include "midi/CCombinedMidiDevices.h"

CCombinedMidiDevices::CCombinedMidiDevices(IMidiDevices* system, QString firstName,
                                           OpenFirst openFirst)
    : m_pSystem(system), m_strFirstName(std::move(firstName)), m_openFirst(std::move(openFirst)) {}

uint32_t CCombinedMidiDevices::InCount() { return m_bHeld ? 0 : m_pSystem->InCount(); }
uint32_t CCombinedMidiDevices::OutCount() { return 1 + (m_bHeld ? 0 : m_pSystem->OutCount()); }

bool CCombinedMidiDevices::InName(uint32_t dev, QString* name) {
    return !m_bHeld && m_pSystem->InName(dev, name);
}

bool CCombinedMidiDevices::OutName(uint32_t dev, QString* name) {
    if (dev == 0) {
        *name = m_strFirstName;
        return true;
    }
    // kNoMidiDevice is turned away before the shift; output 3 is the system's output 2.
    if (dev == kNoMidiDevice || m_bHeld) return false;
    return m_pSystem->OutName(dev - 1, name);
}

std::unique_ptr<IMidiInPort> CCombinedMidiDevices::OpenIn(uint32_t dev, IMidiNotify* notify) {
    if (m_bHeld) return nullptr;
    return m_pSystem->OpenIn(dev, notify);
}

std::unique_ptr<IMidiOutPort> CCombinedMidiDevices::OpenOut(uint32_t dev) {
    if (m_bHeld) return nullptr;
    // With no open callback, device 0 gives no port.
    if (dev == 0) return m_openFirst ? m_openFirst() : nullptr;
    if (dev == kNoMidiDevice) return nullptr;
    return m_pSystem->OpenOut(dev - 1);
}
