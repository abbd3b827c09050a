#pragma once
// The embedded General MIDI synthesizer: FluidSynth with a GM SoundFont behind
// the MIDI Out interface, so that a machine without MIDI hardware still has an
// open MIDI Out. It plays on its own RtAudio stream (stereo float, 44100 Hz,
// periods of 256 frames = 5.8 ms), rendering straight into the device's
// buffer, so a message handed to it sounds from the next period on.
//
// When that stream does not open, or its audio server goes away under it,
// the user is told (the audio system's words and the cure as the detail),
// and the synthesizer renders on a null device: a thread of its own that
// renders into nothing at real-time pace, so that everything timed by the
// rendering goes on. The owner learns of a loss through the handler set with
// SetAudioLostHandler (to mark the device in the status line). A new device
// object opens the real stream again (the program makes one whenever it
// reconnects MIDI Out).
//
// What it understands, as a GS/GM sound module would:
// - every channel message, on any channel, decoded into the matching
//   FluidSynth call (notes, controllers, program change, pressure, bend);
//   system messages are ignored;
// - registered parameters 0x0001 (fine tuning) and 0x0002 (coarse tuning)
//   in the order the program sends them: data entry MSB, then LSB;
// - the GS scale-tuning message for part 1 (see GsScaleTuning), which
//   retunes channel 1, sounding notes included;
// - the MIDI Tuning Standard's octave tuning (2-byte form) for the channels
//   it names, and its single-note tuning of tuning program n, which channel
//   n plays (see MtsTuning), both with their exact cents. Every other
//   system-exclusive message is taken and ignored.
//
// Threads:
// - the UI thread opens and destroys the device and sends (dispatch, tuning
//   messages, reset); phrase playback threads send too. Sends are serialised
//   by m_sendLock, which keeps the registered-parameter state and the
//   FluidSynth calls of one message together; FluidSynth's own API lock
//   ("synth.threadsafe-api") is taken inside it, never the other way round.
// - RtAudio's callback thread only renders (fluid_synth_write_float). It
//   takes none of our locks: FluidSynth passes voice changes from API calls
//   to its renderer through a lock-free queue, read at the start of each
//   render call. Exactly one thread renders: the callback, or the null
//   device's thread once the stream is gone (the callback then renders no
//   more, and the switch waits until it has left).
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "midi/MidiDevice.h"
#include "midi/MtsTuning.h"

class CRtAudioOutput;
struct _fluid_hashtable_t;
struct _fluid_synth_t;

class CFluidSynthOut : public IMidiOutPort {
public:
    enum class AudioApi {
        Default,  // PulseAudio (also PipeWire's Pulse server), else ALSA, else JACK
        Pulse,
        Alsa,
        Jack,
        Null,  // no audio stream: tests and benchmarks render with RenderOffline
    };

    static constexpr unsigned kSampleRate = 44100;
    static constexpr unsigned kPeriodFrames = 256;
    // The client name of the JACK stream; its ports are "kanvoxer-gm:outport 0"
    // and "kanvoxer-gm:outport 1" (JACK appends -01 etc. if the name is taken).
    static constexpr const char* kStreamName = "kanvoxer-gm";

    // The device's name in the device lists and the status line, in the
    // language of the texts.
    static QString DisplayName();
    // The name the profile keeps the device's settings under, the same in
    // every language (the Japanese name as written).
    static constexpr const char* kProfileName = QT_TRANSLATE_NOOP("CFluidSynthOut", "内蔵 GM 音源");
    // "pulse", "alsa", "jack" or "null" (as in --audio-api=); anything else
    // gives Default.
    static AudioApi AudioApiFromName(const QString& name);
    // The SoundFonts to try, best first: `explicitPath` when given, then
    // FluidR3_GM, TimGM6mb and default-GM.sf2 in /usr/share/sounds/sf2.
    static QStringList SoundFontCandidates(const QString& explicitPath = QString());

    // What the program opens as MIDI Out device 0. `soundFont` is the user's
    // choice (--soundfont=PATH or the profile); when it does not load, the
    // installed GM SoundFonts are tried. Never null: without audio or
    // without a SoundFont the device still opens and accepts every message.
    static std::unique_ptr<CFluidSynthOut> Open(AudioApi api = AudioApi::Default,
                                                const QString& soundFont = QString());

    // Loads the first of `soundFonts` that FluidSynth can read (none is fine)
    // and opens the audio stream of `api`.
    CFluidSynthOut(AudioApi api, const QStringList& soundFonts);
    ~CFluidSynthOut() override;
    CFluidSynthOut(const CFluidSynthOut&) = delete;
    CFluidSynthOut& operator=(const CFluidSynthOut&) = delete;

    // False when no SoundFont loaded: the device is silent.
    bool HasInstruments() const { return m_nSoundFontId >= 0; }
    // The SoundFont file in use; empty without one.
    QString SoundFontPath() const { return m_strSoundFont; }
    // True while an audio stream plays the synthesizer.
    bool HasAudioStream() const;
    // True while the synthesizer renders on the null device: its stream did
    // not open or was lost.
    bool OnNullDevice() const { return m_bOnNullDevice.load(); }
    // The audio system's words for a stream that did not open or was lost.
    QString AudioError() const;
    // Called once, on a thread of the stream's, when the audio server has
    // gone away and the synthesizer has moved to the null device.
    void SetAudioLostHandler(std::function<void()> handler);
    // A stream that does not open is reported once: the program opens the
    // device afresh at every reconnect, and the same box each time would tell
    // nothing new. After this the next failure is reported again (an open
    // that succeeds does the same).
    static void ReportNextOpenFailure();

    // Renders the next `frames` frames into the two buffers, for tests and
    // benchmarks. Only with AudioApi::Null (no stream and no null device):
    // otherwise the buffers are zeroed and false is returned, as another
    // thread is the one renderer.
    bool RenderOffline(float* left, float* right, int frames);

    // --- IMidiOutPort ---
    // Applied before the call returns: a sounding note is retuned, a note-on
    // sounds from the next period on. InvalidMessage for a message without
    // a status byte or a system-exclusive one not closed by F7.
    MidiOutError Send(std::span<const uint8_t> message) override;
    MidiOutError SendScaleTuning(std::span<const uint8_t> message,
                                 const std::array<double, 12>& exactCents) override;
    // All notes off and sustain off on every channel, sounding notes cut at
    // once. Programs, controllers and tunings stay, as with a hardware
    // module's reset from the system's MIDI layer.
    void Reset() override;

private:
    // Registered-parameter state of one channel, followed here because
    // FluidSynth combines the data entry LSB only when the MSB arrives, while
    // the program (like most senders) sends the MSB first.
    struct RpnState {
        int m_nParameter = 0x3FFF;  // 14-bit RPN number; 0x3FFF = none selected
        bool m_bNrpn = false;       // an NRPN was selected after the RPN
        int m_nFineMsb = 64, m_nFineLsb = 0;
        int m_nCoarseMsb = 64;
    };

    void ConfigureSynth(const QStringList& soundFonts);
    void OpenAudio(AudioApi api);
    void OnAudioLost();
    void StartNullDevice();
    void StopNullDevice();
    void RunNullDevice();
    MidiOutError SendChannelMessage(std::span<const uint8_t> message);
    MidiOutError SendSystemExclusive(std::span<const uint8_t> message,
                                     const std::array<double, 12>* exactCents);
    void Controller(int channel, int number, int value);  // under m_sendLock
    void ApplyFineTuning(int channel);                    // under m_sendLock
    void InstallScaleTuning(int channel, const std::array<int, 12>& cents);
    void InstallScaleTuning(int channel, const std::array<double, 12>& cents);
    // Under m_sendLock.
    void TuneKeys(int program, const std::vector<MtsNoteTuning::Change>& changes);

    // RtAudio's callback thread: renders one period straight into its buffer.
    static int AudioCallback(void* output, void* input, unsigned frames, double time,
                             unsigned status, void* self);

    struct _fluid_hashtable_t* m_pSettings = nullptr;
    struct _fluid_synth_t* m_pSynth = nullptr;
    int m_nSoundFontId = -1;
    QString m_strSoundFont;
    std::unique_ptr<CRtAudioOutput> m_pAudio;
    // The callback renders only while this is clear; set (and the callback
    // waited out) before the null device takes over.
    std::atomic<bool> m_bStreamHalted{false};
    std::atomic<int> m_nInCallback{0};
    std::atomic<bool> m_bOnNullDevice{false};
    std::mutex m_lostLock;  // m_onLost
    std::function<void()> m_onLost;

    // The null device's thread: renders a period every 5.8 ms into nothing.
    std::thread m_nullDevice;
    std::mutex m_nullLock;
    std::condition_variable m_nullWake;
    bool m_bStopNull = false;  // under m_nullLock

    std::mutex m_sendLock;
    std::array<RpnState, 16> m_rpn;
};
