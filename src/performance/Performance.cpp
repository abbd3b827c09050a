#include "performance/Performance.h"

#include <QCoreApplication>
#include <QThread>

#include "memory/PhraseRun.h"
#include "memory/PhraseSet.h"
#include "memory/Recording.h"
#include "base/CSteadyClock.h"
#include "midi/GsScaleTuning.h"
#include "midi/NoteEvent.h"
#include "sound/CNullWaveOutDevice.h"
#include "sound/InstrumentNames.h"
#include "sound/Synthesizer.h"
#include "tuning/PitchRule.h"
#include "tuning/ScaleTuning.h"

using namespace NoteEvent;

Performance::Performance(IMidiDevices* midiDevices, std::unique_ptr<IWaveOutDevice> waveOut)
    : m_pNoteLock(std::make_unique<std::recursive_mutex>()),
      m_pMidiDevices(midiDevices),
      m_pClock(std::make_shared<CSteadyClock>()),
      m_pNotifier(new QObject) {
    if (!waveOut) waveOut = std::make_unique<CNullWaveOutDevice>();
    m_pAudio = std::make_unique<CAudioEngine>(std::move(waveOut), this, this);
}

Performance::~Performance() {
    m_midiIn.Stop();
    m_scheduler.Shutdown();
    StopAudio();
}

void Performance::SetClock(std::shared_ptr<IClock> clock) {
    if (clock && !m_scheduler.IsStarted()) m_pClock = std::move(clock);
}

void Performance::Create() {
    m_nMidiInDevice = 0;
    m_nMidiOutDevice = 0;
    m_nLastNote = 60;
    m_nTemperament = 0;
    m_nProgram = 0;
    m_nSysExLength = 22;
    m_strTemperament = QCoreApplication::translate("CTemperamentTable", "平均律");
    m_sampleOptions = SampleOptions{};
    m_bSynth = 1;

    m_midiPort.SetDevices(m_pMidiDevices);

    CreatePhrases();
    m_nMemory = 0;
    m_nTemperament = 0;
    m_strInstrument = OriginalInstrumentName();
    m_tuningSysEx = EqualTemperamentMessages();
    // The synthesizer's tables are in place before the render thread starts.
    m_nTuningShift = 0;
    m_nHarmonics = 4;
    FillHarmonics(m_dHarmonic.data());
    FillFade(m_dFade.data());
    m_dCents.fill(0.0);
    {
        std::lock_guard<std::recursive_mutex> guard(*m_pNoteLock);
        PublishPitchInputs();
    }

    PublishPlaybackSettings();
    m_scheduler.Start(m_pClock.get(), m_sendProbe);
    StartAudio();
    UpdateMidiOutText();
    m_midiIn.Start([this](uint32_t word, int64_t arrivalMicros) {
        // The word's arrival is its time in a recording, however long it
        // waited in the queue.
        DispatchNoteEvent(word, uint32_t(arrivalMicros / 1000));
    });
    Connect();
}

void Performance::Destroy() {
    Disconnect();
    // No more input arrives; the dispatch, then the playbacks go before the
    // stream: they write the maps the renderer reads.
    m_midiIn.Stop();
    m_scheduler.Shutdown();
    StopAudio();
}

void Performance::SetWaveOutDevice(std::unique_ptr<IWaveOutDevice> waveOut) {
    if (m_pAudio && m_pAudio->IsRunning()) return;  // the stream starts once
    m_pAudio = std::make_unique<CAudioEngine>(std::move(waveOut), this, this);
}

void Performance::StartAudio() { m_pAudio->StartAudio(m_nLeadMilliseconds, m_renderDriver); }

void Performance::StopAudio() {
    if (m_pAudio) m_pAudio->StopAudio();
}

void Performance::RenderBlock(const RingPosition& start, uint8_t* out, uint32_t bytes) {
    RenderBlockInto(start.Frames(), out, bytes, m_pAudio->Format(), m_bSynth.load() != 0,
                    *m_pNoteLock, m_mapVelocity, m_mapNoteOn, m_dHarmonic.data(), m_nHarmonics,
                    m_dFade.data(), m_dBaseFrequency, m_dCents.data(), m_nTuningShift);
}

bool Performance::TakeNotes(NoteSnapshot* snapshot, bool wait) {
    std::unique_lock<std::recursive_mutex> guard(*m_pNoteLock, std::defer_lock);
    if (wait)
        guard.lock();
    else if (!guard.try_lock())
        return false;
    snapshot->synthOn = m_bSynth.load() != 0;
    snapshot->cents = m_dCents;
    snapshot->baseFrequency = m_dBaseFrequency;
    snapshot->shift = m_nTuningShift;
    // While the source is off the changes wait in the map (see RenderBlock).
    if (!snapshot->synthOn) return true;
    snapshot->mapVelocity = m_mapVelocity;
    snapshot->mapNoteOn = m_mapNoteOn;
    m_mapNoteOn.clear();
    return true;
}

void Performance::PostWaveOutLost() {
    QMetaObject::invokeMethod(
        m_pNotifier.get(),
        [this] {
            m_pAudio->OnDeviceLost();
            NotifyStatusChanged();
        },
        Qt::QueuedConnection);
}

void Performance::PostLeadChanged() {
    QMetaObject::invokeMethod(
        m_pNotifier.get(), [this] { NotifyStatusChanged(); }, Qt::QueuedConnection);
}

void Performance::PostWaveOutDone(WaveHeader* header) {
    QMetaObject::invokeMethod(
        m_pNotifier.get(), [this, header] { m_pAudio->OnWaveDone(header); }, Qt::QueuedConnection);
}

void Performance::Connect() {
    if (m_midiPort.OpenPorts(m_nMidiInDevice, m_nMidiOutDevice, this)) m_midiPort.StartInput();
}

void Performance::Disconnect() {
    // The warm-up's notes are released while MIDI Out is still open; the
    // port's reset takes care of its tuning.
    StopWarmUp(false);
    m_midiPort.StopInput();
    m_midiPort.ClosePorts();
}

void Performance::OnConnect() { Connect(); }

void Performance::OnDisconnect() {
    Disconnect();
    if (IsRecording()) OnRecord();
}

void Performance::PostMidiInData(uint32_t word) {
    // The input callback's thread (JACK's process callback under JACK): a
    // clock reading and a lock-free push, nothing that waits.
    m_midiIn.Post(word, m_pClock->NowMicros());
}

bool Performance::OnUiThread() const { return QThread::currentThread() == m_pNotifier->thread(); }

void Performance::WaitForQueuedMidiIn() { m_midiIn.WaitUntilDispatched(kQueuedMidiInWait); }

void Performance::DispatchNoteEvent(uint32_t word) {
    DispatchNoteEvent(word, m_pClock->NowMillis());
}

void Performance::DispatchNoteEvent(uint32_t word, uint32_t stampMillis) {
    const int note = Data1(word);
    const int velocity = Data2(word);
    bool send = false;
    {
        std::lock_guard<std::recursive_mutex> noteGuard(*m_pNoteLock);
        if (!m_midiPort.IsOutOpen()) {
            // Nothing sounds with MIDI Out closed; but a key held while it
            // closed still lets go of its note on the built-in synthesizer.
            if (IsNoteOff(word) && TakeLiveNote(note).synth) {
                EndNoteInMaps(note);
                MarkKey(note, false);
            }
            return;
        }
        // While a warm-up runs the keys sound as in Idle, in the step's turn.
        const Mode mode = m_warmUp.IsRunning() ? Mode::Idle : CurrentMode();
        if (mode == Mode::Play) {
            if (IsNoteOn(word)) {
                StartPlayback(note);
            } else if (IsNoteOff(word)) {
                // A key held since before Play: its release ends its note
                // wherever it sounds. Every other word is ignored.
                const LiveNote live = TakeLiveNote(note);
                if (live.synth) EndNoteInMaps(note);
                if (live.synth || live.midiOut) MarkKey(note, false);
                send = live.midiOut;
            }
            if (!send) return;
        } else if (mode == Mode::Record) {
            const int c = m_pRecording->m_nCount;
            if (IsNoteOn(word)) {
                MarkKey(note, true);
                StartNoteInMaps(note, velocity);
                MarkLiveNote(note, false);  // in the maps on either source
                if (m_bSynth == 0) MarkLiveNote(note, true);
                if (c == 0) m_pRecording->m_nFirstPitchClass = note % 12;
            } else if (IsNoteOff(word)) {
                // Also a note that went to MIDI Out before the source changed.
                send = TakeLiveNote(note).midiOut;
                EndNoteInMaps(note);
                MarkKey(note, false);
            }
            if (IsNote(word) && c < m_pRecording->m_nCapacity)
                m_pRecording->Append(word, stampMillis);
            send = send || m_bSynth == 0;
        } else if (m_bSynth != 0) {  // Idle on the built-in synthesizer
            if (IsNoteOn(word)) {
                StartNoteInMaps(note, velocity);
                MarkLiveNote(note, false);
                MarkKey(note, true);
            } else if (IsNoteOff(word)) {
                // A note that went to MIDI Out before the source changed
                // ends there too.
                send = TakeLiveNote(note).midiOut;
                EndNoteInMaps(note);
                MarkKey(note, false);
                m_nLastNote = uint8_t(note);
            }
        } else {  // Idle on MIDI Out: every word is echoed
            if (IsNoteOn(word)) {
                MarkLiveNote(note, true);
                MarkKey(note, true);
            } else if (IsNoteOff(word)) {
                // A note that sounded on the built-in synthesizer before the
                // source changed ends there too.
                if (TakeLiveNote(note).synth) EndNoteInMaps(note);
                MarkKey(note, false);
                m_nLastNote = uint8_t(note);
            }
            send = true;
        }
    }
    // Sent once the note lock is released: a slow device holds up nobody
    // who waits for the maps.
    if (send) m_midiPort.SendShort(word);
}

void Performance::MarkLiveNote(int note, bool midiOut) {
    if (!midiOut) {
        m_liveOnSynth.set(size_t(note));
        return;
    }
    const uint64_t generation = m_midiPort.OutGeneration();
    if (generation != m_nLiveOutGeneration) {
        // The notes of an output since closed went with it.
        m_liveOnMidiOut.reset();
        m_nLiveOutGeneration = generation;
    }
    m_liveOnMidiOut.set(size_t(note));
}

Performance::LiveNote Performance::TakeLiveNote(int note) {
    const size_t n = size_t(note);
    const LiveNote live{m_liveOnSynth[n],
                        m_liveOnMidiOut[n] && m_nLiveOutGeneration == m_midiPort.OutGeneration()};
    m_liveOnSynth.reset(n);
    m_liveOnMidiOut.reset(n);
    return live;
}

void Performance::EndNoteInMaps(int note) {
    m_mapVelocity.erase(note);
    m_mapNoteOn[note] = 0;
}

void Performance::StartNoteInMaps(int note, int velocity) {
    m_mapVelocity[note] = velocity;
    m_mapNoteOn[note] = 1;
}

void Performance::MarkKey(int note, bool on) {
    Notify([note, on](IPerformanceObserver& o) { o.KeyMarked(note, on); });
    m_pTargetSource->Mark(note, on ? 1 : 0);
}

void Performance::AddObserver(IPerformanceObserver* observer) {
    if (observer) m_observers.push_back(observer);
}

void Performance::RemoveObserver(IPerformanceObserver* observer) {
    std::erase(m_observers, observer);
}

void Performance::NotifyStatusChanged() {
    PublishPlaybackSettings();
    Notify([](IPerformanceObserver& o) { o.StatusChanged(); });
}

void Performance::UpdateMidiOutText() {
    QString name;
    if (m_pMidiDevices && m_pMidiDevices->OutName(m_nMidiOutDevice, &name))
        m_strMidiOut = name;
    else
        m_strMidiOut = QCoreApplication::translate("Performance", "デハイスなし");
}

void Performance::SetCents(const std::array<double, 12>& cents) {
    std::lock_guard<std::recursive_mutex> guard(*m_pNoteLock);
    m_dCents = cents;
    // The temperament dialog sets m_nTemperament together with the cents.
    PublishPlaybackSettings();
    PublishPitchInputs();
}

void Performance::SetBaseFrequency(double frequency) {
    std::lock_guard<std::recursive_mutex> guard(*m_pNoteLock);
    m_dBaseFrequency = frequency;
    PublishPitchInputs();
}

void Performance::SetTuningShift(int shift) {
    std::lock_guard<std::recursive_mutex> guard(*m_pNoteLock);
    m_nTuningShift = shift;
    PublishPlaybackSettings();
    PublishPitchInputs();
}

void Performance::PublishPitchInputs() {
    m_pTargetSource->SetPitchInputs(m_dBaseFrequency, m_dCents, m_nTuningShift);
}

void Performance::PublishPlaybackSettings() {
    if (!m_pNoteLock || !OnUiThread()) return;
    std::lock_guard<std::recursive_mutex> guard(*m_pNoteLock);
    m_playSettings.program = m_nProgram;
    m_playSettings.temperament = m_nTemperament;
    m_playSettings.tuningSysEx = m_tuningSysEx;
    m_playSettings.sysExLength = m_nSysExLength;
}

MidiOutError Performance::SendTemperamentTuning(const uint8_t* gsMessage,
                                                 const std::array<double, 12>& cents, int shift) {
    double base = 0.0;
    {
        std::lock_guard<std::recursive_mutex> guard(*m_pNoteLock);
        base = m_dBaseFrequency;
    }
    const MidiOutError error =
        m_tuningSender.SendTemperament(m_midiPort, gsMessage, m_nSysExLength, cents, shift, base);
    ReportMidiOutError(error);
    return error;
}

void Performance::ReportMidiOutError(MidiOutError error) {
    if (error == MidiOutError::None) return;
    auto tell = [this, error] {
        Notify([error](IPerformanceObserver& o) { o.MidiOutFailed(error); });
    };
    if (OnUiThread())
        tell();
    else
        PostToUiThread(tell);
}

void Performance::PostToUiThread(std::function<void()> task) {
    QMetaObject::invokeMethod(m_pNotifier.get(), std::move(task), Qt::QueuedConnection);
}


// ---------------------------------------------------------------------------
// Phrase memories and modes

void Performance::CreatePhrases() {
    PhraseSet phrases = CreateStartingPhrases();
    m_ppMemories = std::move(phrases.memories);
    m_pRecording = std::move(phrases.recording);
    m_pInstrumentSample = std::move(phrases.instrumentSample);
    m_pTemperamentSample = std::move(phrases.temperamentSample);
    for (auto& m : m_ppMemories) {
        // The MIDI In dispatch copies a memory to play it while the UI thread
        // may read a document into it.
        m->m_pLock = m_pNoteLock.get();
    }
    m_mode = Mode::Idle;
}

void Performance::SelectMemory(int n) {
    if (n < 0 || n > 7 || IsRecording()) return;
    StopWarmUp();
    // MIDI In words that came before the command are dispatched in the mode
    // they came in.
    WaitForQueuedMidiIn();
    bool restoreTuning = false;
    {
        std::lock_guard<std::recursive_mutex> guard(*m_pNoteLock);
        if (CurrentMode() == Mode::Idle) {
            m_mode = Mode::Play;
            m_nTuningShift = 0;
        } else if (n == m_nMemory) {
            m_mode = Mode::Idle;
            m_nTuningShift = 0;
            restoreTuning = m_midiPort.IsOutOpen() && m_bSynth == 0;
        }
        m_nMemory = n;
        PublishPitchInputs();
    }
    if (restoreTuning) SendTemperamentTuning(m_tuningSysEx.data(), m_dCents, 0);
    ModeChanged();
}

void Performance::OnRecord() {
    if (CurrentMode() == Mode::Idle) return;  // disabled in Idle
    StopWarmUp();
    WaitForQueuedMidiIn();
    bool finished = false;
    {
        std::lock_guard<std::recursive_mutex> guard(*m_pNoteLock);
        if (CurrentMode() == Mode::Play) {
            m_mode = Mode::Record;
            m_nTuningShift = 0;
            m_pRecording->m_nCount = 0;
        } else {
            m_mode = Mode::Play;
            m_nTuningShift = 0;
            finished = true;
        }
        PublishPitchInputs();
    }
    if (finished) FinishRecording();
    ModeChanged();
}

void Performance::FinishRecording() {
    {
        std::lock_guard<std::recursive_mutex> guard(*m_pNoteLock);
        // A key still held now ends here in the memory (its own release
        // comes in Play, and is not recorded).
        const uint32_t end = m_pClock->NowMillis();
        CloseHeldNotes(*m_pRecording, [end](int) { return end; });
        StoreRecording(*m_ppMemories[size_t(SelectedMemory())], *m_pRecording);
    }
    NotifyMemoriesModified();
}

// ---------------------------------------------------------------------------
// Playback

void Performance::StartPlayback(int note) {
    std::lock_guard<std::recursive_mutex> guard(*m_pNoteLock);
    // On the UI thread the fields are current; from MIDI In the dispatch
    // thread reads what the UI thread last published.
    PublishPlaybackSettings();
    const PlaySettings& settings = m_playSettings;
    // The run plays a copy with its own playback fields: the memory itself
    // is left as it is, for a recording or a dialog that reads it meanwhile.
    CPhrase phrase = *m_ppMemories[size_t(SelectedMemory())];
    m_nLastNote = uint8_t(note);
    phrase.m_dwProgramChange = ProgramChange(uint8_t(settings.program));
    phrase.m_nStartNote = int8_t(note);
    phrase.m_nTemperament = settings.temperament;
    phrase.m_tuningSysEx.assign(settings.tuningSysEx.begin(), settings.tuningSysEx.end());
    phrase.m_nSysExLength = settings.sysExLength;
    phrase.m_dTuningCents = m_dCents;  // under the note lock, as SetCents writes it
    m_nTuningShift = TuningShift(note, phrase.m_nFirstPitchClass);
    PublishPitchInputs();
    StartPhraseRun(phrase);
}

uint64_t Performance::StartPhraseRun(const CPhrase& phrase) {
    // The turned temperament goes out by the method chosen for the device
    // (the GS slot as it is, or MTS), computed now and sent as the run begins.
    TuningSends retune;
    if (phrase.m_nTemperament > 0 && phrase.m_nSysExLength > 0) {
        const int shift = TuningShift(phrase.m_nStartNote, phrase.m_nFirstPitchClass);
        const size_t slot = size_t(shift) * 30;
        double base = 0.0;
        {
            std::lock_guard<std::recursive_mutex> guard(*m_pNoteLock);
            base = m_dBaseFrequency;
        }
        if (slot + size_t(phrase.m_nSysExLength) <= phrase.m_tuningSysEx.size())
            retune = m_tuningSender.TemperamentSendsFor(phrase.m_tuningSysEx.data() + slot,
                                                        phrase.m_nSysExLength,
                                                        phrase.m_dTuningCents, shift, base);
    }
    CPhraseScheduler::RunRequest run = MakePhraseRun(phrase, &retune);
    run.pTarget = &m_phraseTarget;
    // The output is read once, as the run starts: it sends only while that
    // same MIDI Out stays open, never to a closed port nor to the next one.
    run.nTag = m_midiPort.OutGeneration();
    return m_scheduler.StartRun(std::move(run));
}

void Performance::StopPlaybacks() {
    m_scheduler.StopAll();
    m_scheduler.WaitForNoRuns(std::chrono::seconds(10));
}

void Performance::CPhraseTarget::PerformPrelude(uint64_t,
                                                 const CPhraseScheduler::RunRequest& run) {
    Performance& p = *m_pOwner;
    if (p.m_bSynth != 0) return;  // the tuning and the program are MIDI Out's alone
    MidiBatch batch;
    for (const CPhraseScheduler::Event& e : run.prelude) {
        if (e.kind == CPhraseScheduler::Event::Kind::Short) {
            batch.push_back(MidiMessage::Short(e.word));
        } else if (const uint8_t* bytes = run.SysExOf(e)) {
            MidiMessage m{{bytes, bytes + e.nSysExLength}, std::nullopt};
            if (const std::array<double, 12>* cents = run.ExactCentsOf(e)) m.exactCents = *cents;
            batch.push_back(std::move(m));
        }
    }
    if (p.m_midiPort.OutGeneration() != run.nTag || !p.m_midiPort.IsOutOpen()) return;
    p.ReportMidiOutError(p.m_midiPort.SendBatch(batch, run.nTag));
}

void Performance::CPhraseTarget::PerformTuning(uint64_t, uint64_t tag,
                                                const CPhraseScheduler::Event& event,
                                                const uint8_t* sysEx,
                                                const std::array<double, 12>& cents) {
    Performance& p = *m_pOwner;
    if (p.m_bSynth == 0 && p.m_midiPort.OutGeneration() == tag && p.m_midiPort.IsOutOpen())
        p.ReportMidiOutError(
            p.m_midiPort.Send({{sysEx, sysEx + event.nSysExLength}, cents}, tag));
}

void Performance::CPhraseTarget::Perform(uint64_t, uint64_t tag,
                                          const CPhraseScheduler::Event& event,
                                          const uint8_t* sysEx) {
    Performance& p = *m_pOwner;
    using Kind = CPhraseScheduler::Event::Kind;
    if (event.kind == Kind::SysEx) {
        if (p.m_bSynth == 0 && p.m_midiPort.OutGeneration() == tag && p.m_midiPort.IsOutOpen())
            p.ReportMidiOutError(
                p.m_midiPort.Send({{sysEx, sysEx + event.nSysExLength}, std::nullopt}, tag));
        return;
    }
    if (event.kind != Kind::Short) return;
    const uint32_t w = event.word;
    if (IsNote(w)) {
        const int note = Data1(w);
        {
            std::lock_guard<std::recursive_mutex> guard(*p.m_pNoteLock);
            if (IsNoteOn(w))
                p.StartNoteInMaps(note, Data2(w));
            else
                p.EndNoteInMaps(note);
        }
        p.MarkKey(note, IsNoteOn(w));
        // A note that went to MIDI Out is released there, also when the
        // built-in synthesizer has become the source meanwhile.
        const bool wasOnMidiOut = m_onMidiOut[size_t(note)];
        m_onMidiOut[size_t(note)] = false;
        if (p.m_bSynth == 0 || (wasOnMidiOut && IsNoteOff(w))) {
            const bool sent = p.m_midiPort.SendShort(w, tag) == MidiOutError::None;
            if (sent && IsNoteOn(w)) m_onMidiOut[size_t(note)] = true;
        }
        return;
    }
    if (p.m_bSynth == 0) p.m_midiPort.SendShort(w, tag);
}

// ---------------------------------------------------------------------------
// Warm-ups

bool Performance::CanStartWarmUp() const {
    return m_pNoteLock && m_midiPort.IsOutOpen() && !IsRecording() &&
           m_ppMemories[size_t(SelectedMemory())] && m_ppMemories[size_t(SelectedMemory())]->m_nCount > 0;
}

bool Performance::StartWarmUp() {
    if (!CanStartWarmUp()) return false;
    // A new run sends its own tuning first.
    StopWarmUp(false);
    const CPhrase& memory = *m_ppMemories[size_t(SelectedMemory())];
    CWarmUpPlan plan(memory.m_warmUp, memory);
    if (plan.PlayedSteps() == 0) return false;
    double base = 0.0;
    std::array<double, 12> cents{};
    {
        std::lock_guard<std::recursive_mutex> guard(*m_pNoteLock);
        base = m_dBaseFrequency;
        cents = m_dCents;
    }
    // As play mode: the turned temperament by the device's tuning method
    // when a temperament from the file is in force, then the program.
    CWarmUpPlan::Retune retune;
    if (m_nTemperament > 0 && m_nSysExLength > 0) {
        retune = [this, base, cents](int shift) {
            return m_tuningSender.TemperamentSendsFor(m_tuningSysEx.data() + size_t(shift) * 30,
                                                      m_nSysExLength, cents, shift, base);
        };
    }
    CPhraseScheduler::RunRequest run =
        plan.MakeRun(ProgramChange(uint8_t(m_nProgram & 0x7F)), retune);
    // Sent only while the MIDI Out open now stays open, as a playback's.
    run.nTag = m_midiPort.OutGeneration();
    const int memoryIndex = SelectedMemory();
    const bool started = m_warmUp.Start(std::move(plan), memoryIndex, std::move(run));
    WarmUpChanged();
    return started;
}

void Performance::StopWarmUp(bool restoreTuning) { m_warmUp.Stop(restoreTuning); }

void Performance::SetWarmUpSettings(int memory, const CWarmUpSettings& settings) {
    if (memory < 0 || memory > 7 || !m_ppMemories[size_t(memory)]) return;
    {
        std::lock_guard<std::recursive_mutex> guard(*m_pNoteLock);
        CWarmUpSettings& kept = m_ppMemories[size_t(memory)]->m_warmUp;
        if (kept == settings) return;
        kept = settings;
    }
    NotifyMemoriesModified();
}

void Performance::SetTuningShiftOfRun(int shift) {
    std::lock_guard<std::recursive_mutex> guard(*m_pNoteLock);
    m_nTuningShift = shift;
    PublishPitchInputs();  // the meter's target turns with the step
}

void Performance::EndWarmUpTuning(bool restore) {
    SetTuningShift(0);
    if (restore && m_nTemperament > 0 && m_bSynth == 0 && m_midiPort.IsOutOpen())
        SendTemperamentTuning(m_tuningSysEx.data(), m_dCents, 0);
}

// ---------------------------------------------------------------------------
// Verbs of the dialogs

void Performance::SetInstrument(uint32_t program, const QString& name) {
    m_nProgram = program & 0x7F;
    m_strInstrument = name;
    PublishPlaybackSettings();
}

void Performance::PreviewProgram(int program) {
    m_midiPort.SendShort(ProgramChange(uint8_t(program & 0x7F)));
}

void Performance::PlayInstrumentSample(int program) {
    if (!m_pInstrumentSample) return;
    // The run plays its own copy; the sample is written from C4.
    CPhrase sample = *m_pInstrumentSample;
    sample.m_nStartNote = 60;
    sample.m_dwProgramChange = ProgramChange(uint8_t(program & 0x7F));
    StartPhraseRun(sample);
}

std::array<double, 12> Performance::Cents() const {
    std::lock_guard<std::recursive_mutex> guard(*m_pNoteLock);
    return m_dCents;
}

void Performance::PreviewTemperament(int index, const std::array<double, 12>& cents) {
    m_nTemperament = index;
    SetCents(cents);
}

void Performance::SetTemperament(int index, const QString& name,
                                 const TuningMessageSet& messages) {
    m_nTemperament = index;
    m_strTemperament = name;
    std::copy(messages.begin(), messages.end(), m_tuningSysEx.begin());
    PublishPlaybackSettings();
}

MidiOutError Performance::ConfirmTemperament() {
    return SendTemperamentTuning(m_tuningSysEx.data(), Cents(), 0);
}

double Performance::BaseFrequency() const {
    if (!m_pNoteLock) return m_dBaseFrequency;  // before Create(): one thread
    std::lock_guard<std::recursive_mutex> guard(*m_pNoteLock);
    return m_dBaseFrequency;
}

void Performance::ConfirmBaseFrequency(double frequency) {
    SetBaseFrequency(frequency);
    // By the device's tuning method: the registered parameters, or with
    // single-note tuning every key again, turned as the device now is.
    int shift = 0;
    std::array<double, 12> cents{};
    {
        std::lock_guard<std::recursive_mutex> guard(*m_pNoteLock);
        shift = m_nTuningShift;
        cents = m_dCents;
    }
    ReportMidiOutError(
        m_tuningSender.SendBaseFrequency(m_midiPort, m_baseTuning, frequency, cents, shift));
}

void Performance::SetMidiDeviceNumbers(uint32_t in, uint32_t out) {
    m_nMidiInDevice = in;
    m_nMidiOutDevice = out;
    UpdateMidiOutText();
}

std::vector<std::vector<uint8_t>> Performance::SmfSetup() const {
    return CTuningSender::FileSetup(m_tuningSender.Method(), m_tuningSysEx.data(), m_nSysExLength,
                                    Cents(), BaseFrequency(),
                                    ProgramChange(uint8_t(m_nProgram & 0x7F)));
}
