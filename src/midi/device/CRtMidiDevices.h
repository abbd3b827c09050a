#pragma once
// MIDI ports of the system through RtMidi: the ALSA sequencer and, when a
// JACK server runs, JACK. Each API contributes its ports to one list for In
// and one for Out, in the order the APIs are given; an API that is not
// available contributes nothing. RtMidi's exceptions stay inside this layer:
// a driver error is a failed open or send, never a crash.
#include <rtmidi/RtMidi.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "midi/MidiDevice.h"

class CRtMidiDevices : public IMidiDevices {
public:
    // `apis` in list order; empty means ALSA, then JACK.
    explicit CRtMidiDevices(std::vector<RtMidi::Api> apis = {});
    ~CRtMidiDevices() override;

    // "alsa", "jack" or "all"; unknown names give the default.
    static std::vector<RtMidi::Api> ApisFromName(const QString& name);

    uint32_t InCount() override;
    uint32_t OutCount() override;
    bool InName(uint32_t dev, QString* name) override;
    bool OutName(uint32_t dev, QString* name) override;
    std::unique_ptr<IMidiInPort> OpenIn(uint32_t dev, IMidiNotify* notify) override;
    std::unique_ptr<IMidiOutPort> OpenOut(uint32_t dev) override;

    // The client name under which the program's own ports appear; they are
    // left out of the lists so that the program never talks to itself.
    static constexpr const char* kClientName = "Kanvoxer";

private:
    struct PortRef {
        RtMidi::Api api;
        unsigned index;  // port number within that API
        QString name;
    };
    std::vector<PortRef> ListPorts(bool input);

    // One RtMidi object per API and direction, kept for listing: a list then
    // costs no JACK client of its own (one takes 25 to 80 ms to open and
    // close, and a device dialog lists a dozen times). The next port opened
    // takes the object over, its client carrying the port, and the list
    // after that makes a new one. Under m_lock.
    template <class T>
    struct Lister {
        std::unique_ptr<T> rt;
        uint64_t jackServer = 0;  // CJackServerWatch's number; 0: not JACK
        std::string serverName;   // the JACK server the environment named
    };
    template <class T>
    static Lister<T> TakeLister(std::map<RtMidi::Api, Lister<T>>& kept, RtMidi::Api api);
    template <class T>
    static void KeepLister(std::map<RtMidi::Api, Lister<T>>& kept, RtMidi::Api api,
                           Lister<T> lister);
    std::mutex m_lock;
    std::map<RtMidi::Api, Lister<RtMidiIn>> m_inListers;
    std::map<RtMidi::Api, Lister<RtMidiOut>> m_outListers;

    std::vector<RtMidi::Api> m_apis;
};
