#pragma once
// The performance: the state a singer plays with, and the verbs that change
// it. The keyboard widget, the frame and the dialogs call the verbs and
// queries below and observe the changes (performance/PerformanceObserver.h);
// nothing outside this folder touches its fields, and it knows no widget, so
// it runs in a plain unit test.
//
// Threads that meet here:
//   UI thread        everything driven by the user and the devices' notices,
//                    mouse and computer keys dispatched right there
//   MIDI In dispatch dispatches the words MIDI In delivers, in arrival order
//                    (performance/CMidiInDispatcher.h), started at creation
//                    and joined at destruction
//   phrase scheduler one thread for every playback run (memory/CPhraseScheduler.h),
//                    started at creation and joined at destruction; the
//                    warm-up's run plays there too (performance/CWarmUpRunner.h)
//   render thread    reads the note maps and the pitch inputs under m_pNoteLock
//   audio callback   takes them through TakeNotes, which only tries the lock
//   input callback   the MIDI system's thread: only queues each word
// Locks: m_pNoteLock guards both note maps, the pitch inputs (m_dCents,
// m_dBaseFrequency, m_nTuningShift), the mode and the memory selection
// (written on the UI thread under it), the recording buffer, the memories
// while a thread copies or rewrites them, and the playback settings the
// UI thread publishes. The MIDI port's own lock guards every call on the
// MIDI devices; it is a leaf, and the dispatch sends after releasing the
// note lock all the same, so that a slow device never holds up the maps.
#include <QObject>
#include <QString>
#include <array>
#include <atomic>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "memory/CPhrase.h"
#include "memory/CPhraseScheduler.h"
#include "midi/CMidiPort.h"
#include "midi/CTuningSender.h"
#include "base/IClock.h"
#include "performance/CMidiInDispatcher.h"
#include "performance/CWarmUpRunner.h"
#include "performance/Mode.h"
#include "performance/PerformanceObserver.h"
#include "pitch/CTargetSource.h"
#include "sound/CAudioEngine.h"
#include "sound/CNoteMap.h"
#include "sound/RenderSource.h"
#include "sound/WaveOutDevice.h"
#include "tuning/CBaseTuning.h"
#include "tuning/ScaleTuning.h"

class Performance : public IMidiNotify, public IRenderSource, public IWaveNotify {
public:
    // `midiDevices` is not owned. `waveOut` plays the built-in synthesizer;
    // null: the stream plays into nothing at real-time pace.
    explicit Performance(IMidiDevices* midiDevices,
                          std::unique_ptr<IWaveOutDevice> waveOut = nullptr);
    ~Performance() override;
    Performance(const Performance&) = delete;
    Performance& operator=(const Performance&) = delete;

    // The creation and destruction sequences of the view's window.
    void Create();
    void Destroy();

    // A note event from the mouse or the computer keys (UI thread), stamped
    // with the clock now.
    void DispatchNoteEvent(uint32_t word);
    // Any note event; `stampMillis` is its time for a recording (a MIDI In
    // word's arrival). The UI thread and the MIDI In dispatch thread call it.
    void DispatchNoteEvent(uint32_t word, uint32_t stampMillis);

    // Connect (command 32773) and disconnect (command 32772).
    void OnConnect();
    void OnDisconnect();
    void Connect();
    void Disconnect();

    // Device notices: called on any thread, handled on the UI thread in
    // arrival order.
    void PostMidiInData(uint32_t word) override;
    void PostWaveOutDone(WaveHeader* header) override;
    void PostWaveOutLost() override;
    void PostLeadChanged() override;

    // The wave stream and its render thread (StartAudio at creation, StopAudio
    // at destruction). The lead is set before Create(): 20..200 ms.
    void StartAudio();
    void StopAudio();
    // Render thread: the built-in synthesizer's next block.
    void RenderBlock(const RingPosition& start, uint8_t* out, uint32_t bytes) override;
    // Audio callback or render thread: the notes for the period renderer.
    bool TakeNotes(NoteSnapshot* snapshot, bool wait) override;
    CAudioEngine& Audio() { return *m_pAudio; }
    // Chooses the wave-output device before Create(); the default plays into
    // nothing at real-time pace.
    void SetWaveOutDevice(std::unique_ptr<IWaveOutDevice> waveOut);
    // 0: the lead adapts; else a fixed lead of 20..1000 ms (--lead=MS).
    uint32_t m_nLeadMilliseconds = CAudioEngine::kAdaptiveLead;
    // Manual: no render thread; tests step the stream themselves.
    CAudioEngine::RenderDriver m_renderDriver = CAudioEngine::RenderDriver::Thread;

    // Phrase memories, modes and playback.
    void CreatePhrases();
    void SelectMemory(int n);
    void OnRecord();
    void FinishRecording();
    void StartPlayback(int note);
    // Plays `phrase` once (its playback fields already set) on the phrase
    // scheduler: used by StartPlayback and by the dialogs' samples. Returns
    // the run's id, 0 when the start was dropped (kMaxPlaybacks running, or
    // the view not created).
    uint64_t StartPhraseRun(const CPhrase& phrase);
    // Stops every playback where it stands, releasing the notes it holds,
    // and waits until the scheduler has let go of them.
    void StopPlaybacks();
    size_t RunningPlaybacks() const { return m_scheduler.ActiveRuns(); }
    static constexpr size_t kMaxPlaybacks = CPhraseScheduler::kMaxRuns;
    // The scheduler the runs play on (warm-ups schedule theirs there too).
    CPhraseScheduler& Scheduler() { return m_scheduler; }
    // Called on the scheduler thread after every event it performs, with the
    // time the event was due and the clock at its send: for timing
    // measurements. Set before Create().
    void SetSendProbe(CPhraseScheduler::SendProbe probe) { m_sendProbe = std::move(probe); }
    // What phrase runs are performed by: the sounding-note maps, the key
    // markers and MIDI Out, as a playback plays them. Other runners on the
    // scheduler may hand their events on to it.
    CPhraseScheduler::ITarget& PhraseTarget() { return m_phraseTarget; }
    // MIDI In words waiting for the dispatch thread. A device that floods the
    // program faster than the dispatch drains cannot make the queue grow
    // without bound: beyond this (about 30 s of a full MIDI cable) words are
    // dropped.
    static constexpr int kMaxPendingMidiIn = int(CMidiInQueue::kCapacity);
    int PendingMidiIn() const { return int(m_midiIn.Pending()); }
    uint64_t DroppedMidiIn() const { return m_midiIn.Dropped(); }
    // Words in the queue that the dispatch thread has not taken yet.
    int QueuedMidiIn() const { return int(m_midiIn.Queued()); }
    // Waits until the MIDI In words that arrived before the call have been
    // dispatched, at most kQueuedMidiInWait (the dispatch waits only for
    // locks, each held for a message or a map change; beyond the bound the
    // program goes on rather than hang). Every mode change does this first.
    void WaitForQueuedMidiIn();
    static constexpr std::chrono::milliseconds kQueuedMidiInWait{5000};

    // After the UI thread has changed m_nProgram, m_nTemperament,
    // m_tuningSysEx or m_nSysExLength: makes them the ones a phrase started
    // from MIDI In plays with. The dispatch thread reads only this copy,
    // never the fields the dialogs write. DrawView() (which every dialog
    // calls when it closes), SetCents() and SetTuningShift() do it; a
    // playback started on the UI thread always takes the fields as they are.
    void PublishPlaybackSettings();

    // Warm-ups: the selected memory played from one starting note after
    // another, with its own settings (memory/CWarmUpSettings.h).
    // While one runs, every note event from the mouse, the computer keys and
    // MIDI In is dispatched as in Idle, whatever the mode, so it sounds in
    // the step's turn of the temperament and neither starts a phrase nor
    // turns the temperament; a mode change, a disconnect and the view's
    // destruction stop it.
    // The warm-up command is available: MIDI Out is open, not recording, and
    // the selected memory holds events.
    bool CanStartWarmUp() const;
    // UI thread: starts the selected memory's warm-up; false when nothing
    // starts (not available, or no starting note fits the exercise).
    bool StartWarmUp();
    // UI thread: stops it (CWarmUpRunner::Stop); nothing when none runs.
    void StopWarmUp(bool restoreTuning = true);
    const CWarmUpRunner& WarmUp() const { return m_warmUp; }
    // UI thread: gives memory `memory` (0..7) new warm-up settings and marks
    // the document modified when they differ from its present ones.
    void SetWarmUpSettings(int memory, const CWarmUpSettings& settings);

    // Any thread: runs `task` on the UI thread, after what is queued there.
    void PostToUiThread(std::function<void()> task);

    void UpdateMidiOutText();

    // Pitch inputs of the built-in synthesizer, written whole under the note
    // lock so that the render thread never sees half of a change.
    void SetCents(const std::array<double, 12>& cents);
    void SetBaseFrequency(double frequency);
    void SetTuningShift(int shift);

    // What the pitch meter aims the voice at: the note marked last and the
    // pitch inputs, updated wherever a key is marked (one call, no lock) and
    // wherever the inputs change (under m_pNoteLock). Shared: the meter's
    // tracker thread may read it until the meter stops, whichever of the
    // two goes first.
    std::shared_ptr<const CTargetSource> TargetSource() const { return m_pTargetSource; }

    // --- queries and verbs for the keyboard, the frame and the dialogs ---
    // UI thread unless said otherwise. None of them takes a lock the caller
    // must know about.

    // The mode and the memory selection (any thread may read them).
    Mode CurrentMode() const { return m_mode.load(); }
    bool IsRecording() const { return CurrentMode() == Mode::Record; }
    int SelectedMemory() const { return m_nMemory.load(); }
    // Memory n (0..7), the recording buffer and the two sample phrases.
    const CPhrase& MemoryPhrase(int n) const { return *m_ppMemories[size_t(n & 7)]; }
    const CPhrase& SelectedPhrase() const { return MemoryPhrase(SelectedMemory()); }
    const CPhrase& RecordingPhrase() const { return *m_pRecording; }
    const CPhrase& TemperamentSamplePhrase() const { return *m_pTemperamentSample; }
    // The eight memories, for the document that reads and writes them.
    std::array<std::unique_ptr<CPhrase>, 8>& Memories() { return m_ppMemories; }
    // Lets `fill` rewrite the selected memory while no playback copies it;
    // returns what `fill` returns.
    template <class Fill>
    auto FillSelectedMemory(Fill fill) {
        std::lock_guard<std::recursive_mutex> guard(*m_pNoteLock);
        return fill(*m_ppMemories[size_t(SelectedMemory())]);
    }
    // The last note a key or a phrase started from: the arrow keys' base.
    // Any thread.
    uint8_t LastNote() const { return m_nLastNote.load(); }

    // The sound source: the built-in synthesizer, or MIDI Out with the
    // General MIDI program. Any thread.
    bool IsSynthSource() const { return m_bSynth.load() != 0; }
    void SetSynthSource(bool synth) { m_bSynth = synth ? 1 : 0; }
    uint32_t Program() const { return m_nProgram; }
    const QString& InstrumentName() const { return m_strInstrument; }
    // The instrument the dialog confirmed, with the name the status shows.
    void SetInstrument(uint32_t program, const QString& name);
    // Heard at once on MIDI Out: the program change alone.
    void PreviewProgram(int program);
    // The instrument sample from C4 with `program`.
    void PlayInstrumentSample(int program);

    // The temperament: its index in the list (0 the built-in equal one), its
    // name, its cents and its twelve turned GS messages.
    int TemperamentIndex() const { return m_nTemperament; }
    const QString& TemperamentName() const { return m_strTemperament; }
    std::array<double, 12> Cents() const;
    // The built-in synthesizer plays temperament `index` with `cents` from
    // its next block on (a dialog's highlighted entry, or the one it goes
    // back to on Cancel).
    void PreviewTemperament(int index, const std::array<double, 12>& cents);
    // The temperament the dialog confirmed; ConfirmTemperament then retunes
    // MIDI Out to it, unturned.
    void SetTemperament(int index, const QString& name, const TuningMessageSet& messages);
    MidiOutError ConfirmTemperament();
    // Whether the temperament dialog plays a sample, and whether from the
    // selected memory rather than the scale.
    struct SampleOptions {
        bool play = true;
        bool fromMemory = true;
    };
    SampleOptions TemperamentSampleOptions() const { return m_sampleOptions; }
    void SetTemperamentSampleOptions(SampleOptions options) { m_sampleOptions = options; }

    // The base frequency (A4, Hz). Any thread.
    double BaseFrequency() const;
    // The base frequency the dialog confirmed: the synthesizer plays it, and
    // MIDI Out is retuned by its tuning method (also when the value has not
    // changed, so that a device that lost its tuning gets it back).
    void ConfirmBaseFrequency(double frequency);

    // MIDI devices: the chosen numbers, the device list, the output's name
    // and state, and its tuning method.
    uint32_t MidiInDevice() const { return m_nMidiInDevice; }
    uint32_t MidiOutDevice() const { return m_nMidiOutDevice; }
    void SetMidiDeviceNumbers(uint32_t in, uint32_t out);
    IMidiDevices* MidiDevices() const { return m_midiPort.Devices(); }
    bool IsMidiOutOpen() const { return m_midiPort.IsOutOpen(); }
    const QString& MidiOutName() const { return m_strMidiOut; }
    TuningMethod MidiOutTuningMethod() const { return m_tuningSender.Method(); }
    void SetMidiOutTuningMethod(TuningMethod method) { m_tuningSender.SetMethod(method); }
    // What a Standard MIDI File of a memory carries before its notes: the
    // tuning by the device's method and the program change.
    std::vector<std::vector<uint8_t>> SmfSetup() const;

    // The lead of the built-in synthesizer's stream: 0 adapts, else a fixed
    // 20..1000 ms (--lead=MS). Before Create().
    void SetLeadMilliseconds(uint32_t ms) { m_nLeadMilliseconds = ms; }

    // Observers: added before Create(), removed after Destroy(); not owned.
    void AddObserver(IPerformanceObserver* observer);
    void RemoveObserver(IPerformanceObserver* observer);
    // The status area is due for redrawing (a dialog closed, a device was
    // renamed): the settings go to the MIDI In dispatch's copy, and the
    // observers are told.
    void NotifyStatusChanged();
    // A memory was filled from outside (a file import): the document is
    // modified.
    void NotifyMemoriesModified() { Notify([](IPerformanceObserver& o) { o.MemoriesModified(); }); }
    // Room for what comes next, through the same observers: per-key marks
    // and bands (grades, progress, the singer's range), a drone that key
    // releases and run stops do not end, a test signal on the output, and
    // playing recorded audio, each as a verb here and a notice there.

    // The clock of playback and of the recording's time stamps: a steady
    // clock unless a test gives a simulated one, before Create().
    void SetClock(std::shared_ptr<IClock> clock);
    IClock& Clock() const { return *m_pClock; }

    // --- the state record ---
    uint32_t m_nMidiInDevice = 0;
    uint32_t m_nMidiOutDevice = 0;
    uint32_t m_nProgram = 0;  // 0..127
    CMidiPort m_midiPort;
    std::array<std::unique_ptr<CPhrase>, 8> m_ppMemories;
    std::unique_ptr<CPhrase> m_pRecording;
    std::unique_ptr<CPhrase> m_pInstrumentSample;
    std::unique_ptr<CPhrase> m_pTemperamentSample;
    QString m_strMidiOut;
    QString m_strInstrument;
    int m_nTemperament = 0;
    int m_nTuningShift = 0;  // 0..11, under m_pNoteLock
    std::array<uint8_t, 360> m_tuningSysEx{};  // 12 slots of 30 bytes
    std::array<double, 12> m_dCents{};         // under m_pNoteLock
    int m_nSysExLength = 22;
    QString m_strTemperament;
    std::atomic<uint8_t> m_nLastNote{60};  // written by the dispatch, read by the arrow keys
    std::array<double, 4> m_dHarmonic{1.0, 2.0, 3.0, 4.0};
    std::array<double, 500> m_dFade{};
    int m_nHarmonics = 4;
    std::atomic<int> m_bSynth{1};
    double m_dBaseFrequency = 440.0;  // under m_pNoteLock
    // What the last base-frequency confirmation sent to MIDI Out (so a later
    // one with no coarse part can set the coarse tuning back to 0).
    CBaseTuning m_baseTuning;
    // The MIDI Out device's tuning method and its messages.
    CTuningSender m_tuningSender;
    // Retunes MIDI Out to a temperament turned by `shift` by the device's
    // method: `gsMessage` is the GS slot of that turn (m_nSysExLength bytes),
    // `cents` the temperament unturned. Any thread; takes the note lock for
    // the base frequency, then the MIDI port's lock, never both at once. A
    // failure is reported (ReportMidiOutError) and returned.
    MidiOutError SendTemperamentTuning(const uint8_t* gsMessage,
                                       const std::array<double, 12>& cents, int shift);
    // Any thread: a tuning message did not reach MIDI Out. The UI is told
    // on its thread (MidiOutFailed); None changes nothing.
    void ReportMidiOutError(MidiOutError error);
    CNoteMap m_mapVelocity;  // under m_pNoteLock
    CNoteMap m_mapNoteOn;    // under m_pNoteLock
    std::unique_ptr<std::recursive_mutex> m_pNoteLock;

protected:
    IMidiDevices* m_pMidiDevices;
    std::unique_ptr<CAudioEngine> m_pAudio;

private:
    friend class CWarmUpRunner;
    template <class F>
    void Notify(F f) {
        for (IPerformanceObserver* o : m_observers) f(*o);
    }
    // The one place a key is marked on or off: the observers' keyboard and
    // the pitch meter's target. Any thread.
    void MarkKey(int note, bool on);
    // A note starts sounding in the maps the renderer reads (under the note
    // lock); EndNoteInMaps ends it.
    void StartNoteInMaps(int note, int velocity);
    void WarmUpChanged() { Notify([](IPerformanceObserver& o) { o.WarmUpChanged(); }); }
    void ModeChanged() { Notify([](IPerformanceObserver& o) { o.ModeChanged(); }); }
    std::vector<IPerformanceObserver*> m_observers;
    // Written on the UI thread under m_pNoteLock, read anywhere.
    std::atomic<Mode> m_mode{Mode::Idle};
    std::atomic<int> m_nMemory{0};
    SampleOptions m_sampleOptions;
    // For the warm-up runner: the scheduler thread turns the temperament to
    // a step's; the UI thread turns it back when the run ends and, with
    // `restore`, retunes MIDI Out to the unturned temperament.
    void SetTuningShiftOfRun(int shift);
    void EndWarmUpTuning(bool restore);

    // Performs the events of phrase runs (scheduler thread): a note changes
    // the maps under m_pNoteLock and its key marker; then, while MIDI Out is
    // the sound source (read for every event), the word goes to the MIDI Out
    // that was open when the run started (the run's tag is its generation);
    // never under the note lock. A note-off goes wherever its note-on went.
    // A run's prelude goes out as one batch. Scheduler thread only.
    class CPhraseTarget : public CPhraseScheduler::ITarget {
    public:
        explicit CPhraseTarget(Performance* owner) : m_pOwner(owner) {}
        void Perform(uint64_t runId, uint64_t tag, const CPhraseScheduler::Event& event,
                     const uint8_t* sysEx) override;
        void PerformTuning(uint64_t runId, uint64_t tag, const CPhraseScheduler::Event& event,
                           const uint8_t* sysEx, const std::array<double, 12>& cents) override;
        void PerformPrelude(uint64_t runId, const CPhraseScheduler::RunRequest& run) override;

    private:
        Performance* m_pOwner;
        // Notes the runs turned on at MIDI Out and have not turned off.
        std::bitset<256> m_onMidiOut;
    };

    bool OnUiThread() const;

    // The notes the keys, the mouse and MIDI In sound ("live" notes), by
    // the source they went to, under m_pNoteLock. A live note's release is
    // honoured in every mode and on the source it sounds on: a key held
    // across a mode change (its release then comes in Play, which ignores
    // every other word but a note-on) or a change of the sound source lets
    // go of its note all the same. Note bytes are 0..255 as they come.
    struct LiveNote {
        bool synth = false;    // it sounded in the note maps
        bool midiOut = false;  // it went to the MIDI Out still open
    };
    void MarkLiveNote(int note, bool midiOut);
    LiveNote TakeLiveNote(int note);  // and forgets it
    void EndNoteInMaps(int note);
    std::bitset<256> m_liveOnSynth;
    std::bitset<256> m_liveOnMidiOut;  // sent to the MIDI Out of m_nLiveOutGeneration
    uint64_t m_nLiveOutGeneration = 0;

    // What a phrase started from MIDI In plays with (PublishPlaybackSettings).
    struct PlaySettings {
        uint32_t program = 0;
        int temperament = 0;
        std::array<uint8_t, 360> tuningSysEx{};
        int sysExLength = 22;
    };
    PlaySettings m_playSettings;  // under m_pNoteLock

    std::shared_ptr<IClock> m_pClock;
    CPhraseScheduler::SendProbe m_sendProbe;
    // Stopped by Destroy() and the destructor, before the state it uses.
    CMidiInDispatcher m_midiIn;
    CPhraseTarget m_phraseTarget{this};
    CWarmUpRunner m_warmUp{*this};
    // Joined by Destroy() and the destructor, before the state its runs use.
    CPhraseScheduler m_scheduler;
    // Under m_pNoteLock: the pitch meter's copy of the pitch inputs.
    void PublishPitchInputs();
    std::shared_ptr<CTargetSource> m_pTargetSource = std::make_shared<CTargetSource>();

    // Queued deliveries to the UI thread go through this object, which lives
    // on the thread that created the view. Declared last, so it is destroyed
    // first, and its pending deliveries die with it before the state does.
    std::unique_ptr<QObject> m_pNotifier;

};
