#pragma once
// A MIDI device layer without hardware, for tests: what is sent to an output
// is recorded, and words injected into an input are delivered like MIDI In
// data. A system-exclusive message can be made to fail.
#include <QStringList>
#include <mutex>
#include <optional>
#include <vector>

#include "midi/MidiDevice.h"

class CLoopbackMidiDevices : public IMidiDevices {
public:
    struct Sent {
        bool sysEx = false;
        uint32_t word = 0;                                 // short message
        std::vector<uint8_t> bytes;                        // SysEx
        std::optional<std::array<double, 12>> exactCents;  // what the header carried
    };

    CLoopbackMidiDevices(QStringList inNames = {"Loopback In"},
                         QStringList outNames = {"Loopback Out"});
    ~CLoopbackMidiDevices() override;

    uint32_t InCount() override;
    uint32_t OutCount() override;
    bool InName(uint32_t dev, QString* name) override;
    bool OutName(uint32_t dev, QString* name) override;
    std::unique_ptr<IMidiInPort> OpenIn(uint32_t dev, IMidiNotify* notify) override;
    std::unique_ptr<IMidiOutPort> OpenOut(uint32_t dev) override;

    // --- test controls (any thread) ---
    void SetInNames(QStringList names);
    void SetOutNames(QStringList names);
    void SetOutOpenFails(bool fails);
    // Every system-exclusive message fails with `error` (None: they go
    // out), and is not recorded.
    void SetSysExError(MidiOutError error);
    // Delivers a word as MIDI In data if an input is open and started.
    bool Inject(uint32_t word);

    std::vector<Sent> SentMessages() const;
    std::vector<uint32_t> SentShortWords() const;
    void ClearSent();
    int ResetCount() const;
    bool InOpen() const;
    bool InStarted() const;
    bool OutOpen() const;

private:
    class InPort;
    class OutPort;
    friend class InPort;
    friend class OutPort;

    mutable std::recursive_mutex m_lock;
    QStringList m_inNames, m_outNames;
    bool m_bOutOpenFails = false;
    MidiOutError m_sysExError = MidiOutError::None;
    InPort* m_pIn = nullptr;
    OutPort* m_pOut = nullptr;
    std::vector<Sent> m_sent;
    int m_nResets = 0;
};
