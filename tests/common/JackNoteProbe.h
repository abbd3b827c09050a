#pragma once
// A JACK client that plays a keyboard into a program and listens to it: it
// sends note-ons and note-offs on its MIDI output for keys pressed at chosen
// frames (any phase of the period) and records one audio input, both on
// JACK's frame clock, so that the time from a key press to the first sound it
// makes is counted in frames. It also offers a MIDI input, where a program
// may open its MIDI Out.
//
// A key pressed at frame F reaches the graph as a hardware MIDI port delivers
// it: in the next period, at the same offset (F + one period). Any receiver
// can start its sound only at a period's first frame; counting from the press
// rather than from the event's own frame keeps a receiver that answers in
// the very period of the event from seeming to sound before the key.
//
// Threads: the process callback runs on JACK's thread; it only reads the
// schedule and copies samples into memory allocated before the start.
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

class JackNoteProbe {
public:
    struct Shot {
        uint32_t onFrame;   // from the start of the recording
        uint32_t offFrame;  // the note-off; 0 for none
        uint8_t note;
        // All sound off (controller 120) on channel 1, so that a long release
        // does not reach into the next shot; 0 for none.
        uint32_t silenceFrame = 0;
    };

    ~JackNoteProbe() {
        if (m_client) {
            jack_deactivate(m_client);
            jack_client_close(m_client);
        }
    }

    // Ports "to-kanvoxer" (MIDI out), "from-kanvoxer" (MIDI in) and "in"
    // (audio). On the server named by JACK_DEFAULT_SERVER.
    bool Open(const char* name = "kvx-probe") {
        jack_status_t status;
        m_client = jack_client_open(name, JackNoStartServer, &status);
        if (!m_client) return false;
        m_midiOut = jack_port_register(m_client, "to-kanvoxer", JACK_DEFAULT_MIDI_TYPE,
                                       JackPortIsOutput, 0);
        m_midiIn = jack_port_register(m_client, "from-kanvoxer", JACK_DEFAULT_MIDI_TYPE,
                                      JackPortIsInput, 0);
        m_audioIn = jack_port_register(m_client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_xrun_callback(
            m_client,
            [](void* self) {
                static_cast<JackNoteProbe*>(self)->m_nXruns.fetch_add(1);
                return 0;
            },
            this);
        return m_midiOut && m_midiIn && m_audioIn &&
               jack_set_process_callback(m_client, &JackNoteProbe::Process, this) == 0 &&
               jack_activate(m_client) == 0;
    }
    jack_client_t* Client() const { return m_client; }
    // How many ports read the MIDI output (a program's MIDI In connects itself).
    int MidiReaders() const { return jack_port_connected(m_midiOut); }
    // Xruns the server has reported since the client opened.
    int Xruns() const { return m_nXruns.load(); }
    uint32_t Period() const { return jack_get_buffer_size(m_client); }
    uint32_t Rate() const { return jack_get_sample_rate(m_client); }

    // Connects the first audio output of the client named `client` to the
    // recording input (after anything connected before). With `prefix`, of
    // the first client whose name starts with it (JACK may append "-01").
    bool ListenTo(const std::string& client, bool prefix = true) {
        jack_port_disconnect(m_client, m_audioIn);
        const std::string pattern = "^" + client + (prefix ? "[^:]*:" : ":");
        const char** ports =
            jack_get_ports(m_client, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        if (!ports) return false;
        const bool ok = jack_connect(m_client, ports[0], jack_port_name(m_audioIn)) == 0;
        jack_free(ports);
        return ok;
    }
    // Connects the MIDI output to the first MIDI input of the client whose
    // name starts with `client` (for a program that does not connect itself).
    bool PlayInto(const std::string& client, bool prefix = true) {
        const std::string pattern = "^" + client + (prefix ? "[^:]*:" : ":");
        const char** ports =
            jack_get_ports(m_client, pattern.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
        if (!ports) return false;
        const bool ok = jack_connect(m_client, jack_port_name(m_midiOut), ports[0]) == 0;
        jack_free(ports);
        return ok;
    }

    // Records `frames` frames from the next period on and plays `shots`
    // (frames counted from the recording's first frame).
    void Start(std::vector<Shot> shots, uint32_t frames) {
        m_shots = std::move(shots);
        m_samples.assign(frames, 0.0f);
        m_nRecorded.store(0);
        m_bRunning.store(true, std::memory_order_release);
    }
    bool Done() const { return m_nRecorded.load() >= m_samples.size(); }
    size_t Recorded() const { return m_nRecorded.load(); }
    const std::vector<float>& Samples() const { return m_samples; }

    // Frames from each note-on to the first sample louder than `threshold`
    // before the next shot; -1 when nothing was heard.
    std::vector<int64_t> Latencies(float threshold) const {
        std::vector<int64_t> out;
        for (size_t i = 0; i < m_shots.size(); ++i) {
            const size_t from = m_shots[i].onFrame;
            const size_t to = i + 1 < m_shots.size() ? m_shots[i + 1].onFrame : m_samples.size();
            int64_t found = -1;
            for (size_t k = from; k < to && k < m_samples.size(); ++k)
                if (std::fabs(m_samples[k]) > threshold) {
                    found = int64_t(k - from);
                    break;
                }
            out.push_back(found);
        }
        return out;
    }

private:
    static int Process(jack_nframes_t frames, void* self) {
        auto* p = static_cast<JackNoteProbe*>(self);
        void* midi = jack_port_get_buffer(p->m_midiOut, frames);
        jack_midi_clear_buffer(midi);
        if (!p->m_bRunning.load(std::memory_order_acquire)) return 0;
        const size_t at = p->m_nRecorded.load(std::memory_order_relaxed);
        if (at >= p->m_samples.size()) return 0;
        // This period holds frames [at, at + frames) of the recording; its
        // events go out in time order.
        struct Event {
            uint32_t offset;
            jack_midi_data_t bytes[3];
        };
        Event events[16];
        size_t count = 0;
        for (const Shot& s : p->m_shots) {
            const Event kinds[3] = {{s.onFrame, {0x90, s.note, 100}},
                                    {s.offFrame, {0x80, s.note, 100}},
                                    {s.silenceFrame, {0xB0, 120, 0}}};
            for (size_t k = 0; k < 3; ++k) {
                const uint32_t press = kinds[k].offset;
                if (k > 0 && press == 0) continue;
                const uint64_t frame = uint64_t(press) + frames;  // delivered a period later
                if (frame < at || frame >= at + frames || count == std::size(events)) continue;
                events[count] = kinds[k];
                events[count++].offset = uint32_t(frame - at);
            }
        }
        std::sort(events, events + count,
                  [](const Event& a, const Event& b) { return a.offset < b.offset; });
        for (size_t i = 0; i < count; ++i)
            jack_midi_event_write(midi, events[i].offset, events[i].bytes, 3);
        const auto* in = static_cast<const float*>(jack_port_get_buffer(p->m_audioIn, frames));
        const size_t n = std::min<size_t>(frames, p->m_samples.size() - at);
        std::copy(in, in + n, p->m_samples.begin() + long(at));
        p->m_nRecorded.store(at + n, std::memory_order_release);
        return 0;
    }

    jack_client_t* m_client = nullptr;
    jack_port_t* m_midiOut = nullptr;
    jack_port_t* m_midiIn = nullptr;
    jack_port_t* m_audioIn = nullptr;
    std::vector<Shot> m_shots;
    std::vector<float> m_samples;
    std::atomic<size_t> m_nRecorded{0};
    std::atomic<bool> m_bRunning{false};
    std::atomic<int> m_nXruns{0};
};
