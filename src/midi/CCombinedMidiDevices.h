#pragma once
// The MIDI Out list the program offers: its own General MIDI synthesizer
// first (device 0, opened at start, so that a machine without MIDI hardware
// still sounds), then the system's ports. MIDI In is the system's alone.
#include <functional>

#include "midi/MidiDevice.h"

class CCombinedMidiDevices : public IMidiDevices {
public:
    using OpenFirst = std::function<std::unique_ptr<IMidiOutPort>()>;

    // `system` is not owned. `firstName` names output device 0, `openFirst`
    // opens it.
    CCombinedMidiDevices(IMidiDevices* system, QString firstName, OpenFirst openFirst);

    uint32_t InCount() override;
    uint32_t OutCount() override;
    bool InName(uint32_t dev, QString* name) override;
    bool OutName(uint32_t dev, QString* name) override;
    std::unique_ptr<IMidiInPort> OpenIn(uint32_t dev, IMidiNotify* notify) override;
    std::unique_ptr<IMidiOutPort> OpenOut(uint32_t dev) override;

    void SetFirstName(const QString& name) { m_strFirstName = name; }
    // While held, the system is not asked and nothing opens: the lists hold
    // device 0 alone, by the name it was given. The program's start holds
    // the devices until its window shows, so that the window waits neither
    // for the MIDI system nor for the synthesizer.
    void Hold(bool hold) { m_bHeld = hold; }

private:
    IMidiDevices* m_pSystem;
    QString m_strFirstName;
    OpenFirst m_openFirst;
    bool m_bHeld = false;
};
