#pragma once
// The performance state of the keyboard view and the note-event dispatch.
//
// CRuziZidView (a widget) derives from this class, so the view owns every
// field below under the names the rest of the program uses, while the state
// and its rules stay free of widgets and run in a plain unit test. What the
// dispatch needs to show (key markers, the status lines, the document's
// modified flag) goes through the virtual hooks, which the view overrides.
//
// Threads that meet here:
//   UI thread        everything driven by the user and the devices' notices
//   playback threads one per playback run (PlayPhrase); tracked and joined
//   render thread    reads the note maps and the pitch inputs under m_pNoteLock
//   audio callback   takes them through TakeNotes, which only tries the lock
// Locks: m_pNoteLock guards both note maps, the pitch inputs (m_dCents,
// m_dBaseFrequency, m_nTuningShift) and the start of a playback;
// m_pMidiOutLock guards every call on the MIDI devices. Where both are held,
// m_pNoteLock comes first; only the dispatch holds both.
#include <QObject>
#include <QString>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "memory/CPhrase.h"
#include "midi/CMidiOutLock.h"
#include "midi/CMidiPort.h"
#include "sound/CAudioEngine.h"
#include "sound/CNoteMap.h"
#include "sound/RenderSource.h"
#include "sound/WaveOutDevice.h"
#include "tuning/CBaseTuning.h"

class CPerformance : public IMidiNotify, public IRenderSource, public IWaveNotify {
public:
    // `midiDevices` is not owned. `waveOut` plays the built-in synthesizer;
    // null: the stream plays into nothing at real-time pace.
    explicit CPerformance(IMidiDevices* midiDevices,
                          std::unique_ptr<IWaveOutDevice> waveOut = nullptr);
    ~CPerformance() override;
    CPerformance(const CPerformance&) = delete;
    CPerformance& operator=(const CPerformance&) = delete;

    // The creation and destruction sequences of the view's window.
    void Create();
    void Destroy();

    void DispatchNoteEvent(uint32_t word);

    // Connect (command 32773) and disconnect (command 32772).
    void OnConnect();
    void OnDisconnect();
    void Connect();
    void Disconnect();

    // Device notices: called on any thread, handled on the UI thread in
    // arrival order.
    void PostMidiInData(uint32_t word) override;
    void PostMidiOutDone(MidiHeader* header) override;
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
    // Starts a playback thread on a copy of `phrase` (its playback fields
    // already set): used by StartPlayback and by the dialogs' samples.
    void StartPhraseThread(const CPhrase& phrase);
    // Stops every playback and waits for its thread (bounded by the longest
    // sleep of a run: each sleep wakes at once when asked to stop).
    void StopPlaybacks();
    size_t RunningPlaybacks();
    // More overlapping runs than a voice could follow: a flood of note-ons
    // from MIDI In must not start thousands of threads. A start beyond this
    // is dropped.
    static constexpr size_t kMaxPlaybacks = 64;
    // MIDI In words waiting for the UI thread. A device that floods the
    // program while the UI thread is busy cannot make the queue grow without
    // bound: beyond this (about 30 s of a full MIDI cable) words are dropped.
    static constexpr int kMaxPendingMidiIn = 32768;
    int PendingMidiIn() const { return m_nPendingMidiIn.load(); }
    uint64_t DroppedMidiIn() const { return m_nDroppedMidiIn.load(); }

    void UpdateMidiOutText();

    // Pitch inputs of the built-in synthesizer, written whole under the note
    // lock so that the render thread never sees half of a change.
    void SetCents(const std::array<double, 12>& cents);
    void SetBaseFrequency(double frequency);
    void SetTuningShift(int shift);

    // --- hooks for the view ---
    virtual void HighlightKey(int note, int on);
    virtual void DrawMemoryStatus();  // the mode line changed
    virtual void DrawView();          // the whole status area changed
    virtual void SetModifiedFlag();   // a recording ended

    // Milliseconds of a steady clock; tests may replace it.
    std::function<uint32_t()> m_clock;

    // --- the state record ---
    uint32_t m_nMidiInDevice = 0;
    uint32_t m_nMidiOutDevice = 0;
    uint32_t m_nProgram = 0;  // 0..127
    CMidiPort m_midiPort;
    std::array<std::unique_ptr<CPhrase>, 8> m_ppMemories;
    std::unique_ptr<CPhrase> m_pRecording;
    std::unique_ptr<CPhrase> m_pInstrumentSample;
    std::unique_ptr<CPhrase> m_pTemperamentSample;
    int m_nMemory = 0;
    int m_nMode = 0;
    int m_nModeIdle = 0, m_nModePlay = 1, m_nModeRecord = 2;
    QString m_strMidiOut;
    QString m_strInstrument;
    int m_nTemperament = 0;
    int m_nTuningShift = 0;  // 0..11, under m_pNoteLock
    std::array<uint8_t, 360> m_tuningSysEx{};  // 12 slots of 30 bytes
    // The exact cents C..B that slot 0 of m_tuningSysEx stands for, sent
    // beside it so that MIDI Out device 0 can tune finer than its bytes.
    std::array<double, 12> m_dTuningSysExCents{};
    std::array<double, 12> m_dCents{};         // under m_pNoteLock
    int m_nSysExLength = 22;
    QString m_strTemperament;
    int m_bPlaySample = 1;
    uint8_t m_nLastNote = 60;
    uint8_t m_nMouseNote = 60;
    std::array<double, 4> m_dHarmonic{1.0, 2.0, 3.0, 4.0};
    std::array<double, 500> m_dFade{};
    int m_nHarmonics = 4;
    std::atomic<int> m_bSynth{1};
    int m_bSampleFromMemory = 1;
    double m_dBaseFrequency = 440.0;  // under m_pNoteLock
    // What the last base-frequency confirmation sent to MIDI Out (so a later
    // one with no coarse part can set the coarse tuning back to 0).
    CBaseTuning m_baseTuning;
    int m_bMouseUp = 1;
    CNoteMap m_mapVelocity;  // under m_pNoteLock
    CNoteMap m_mapNoteOn;    // under m_pNoteLock
    std::unique_ptr<std::recursive_mutex> m_pNoteLock;
    std::unique_ptr<CMidiOutLock> m_pMidiOutLock;

protected:
    IMidiDevices* m_pMidiDevices;
    std::unique_ptr<CAudioEngine> m_pAudio;

private:
    struct Playback;
    void PlayPhrase(Playback* run);
    bool SleepUntil(std::chrono::steady_clock::time_point deadline);
    void ReapFinishedPlaybacks();

    // Queued deliveries to the UI thread go through this object, which lives
    // on the thread that created the view. Declared last, so it is destroyed
    // first, and its pending deliveries die with it before the state does.
    std::unique_ptr<QObject> m_pNotifier;

    std::atomic<int> m_nPendingMidiIn{0};
    std::atomic<uint64_t> m_nDroppedMidiIn{0};
    std::mutex m_playbackLock;  // guards m_playbacks and m_bStopping
    std::condition_variable m_stopSignal;
    bool m_bStopping = false;
    std::list<std::unique_ptr<Playback>> m_playbacks;
};
