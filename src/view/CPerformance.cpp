#include "view/CPerformance.h"

#include <QCoreApplication>
#include <chrono>

#include "memory/PhraseSet.h"
#include "memory/Recording.h"
#include "midi/GsScaleTuning.h"
#include "midi/NoteEvent.h"
#include "sound/CNullWaveOutDevice.h"
#include "sound/Synthesizer.h"
#include "tuning/PitchRule.h"
#include "tuning/ScaleTuning.h"

using namespace NoteEvent;

namespace {
uint32_t SteadyMilliseconds() {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

// What a playback thread owns: its own copy of the phrase, so that a memory
// rewritten by a recording while it plays is never read half-way.
struct CPerformance::Playback {
    explicit Playback(const CPhrase& p) : phrase(p) {}
    CPhrase phrase;
    std::thread thread;
    std::atomic<bool> finished{false};
};

CPerformance::CPerformance(IMidiDevices* midiDevices, std::unique_ptr<IWaveOutDevice> waveOut)
    : m_clock(&SteadyMilliseconds), m_pMidiDevices(midiDevices), m_pNotifier(new QObject) {
    if (!waveOut) waveOut = std::make_unique<CNullWaveOutDevice>();
    m_pAudio = std::make_unique<CAudioEngine>(std::move(waveOut), this, this);
}

CPerformance::~CPerformance() {
    StopPlaybacks();
    StopAudio();
}

void CPerformance::Create() {
    m_nMidiInDevice = 0;
    m_nMidiOutDevice = 0;
    m_nLastNote = 60;
    m_nTemperament = 0;
    m_nProgram = 0;
    m_nSysExLength = 22;
    m_strTemperament = QStringLiteral("平均律");
    m_bPlaySample = 1;
    m_bSynth = 1;
    m_bSampleFromMemory = 1;

    m_pNoteLock = std::make_unique<std::recursive_mutex>();
    m_pMidiOutLock = std::make_unique<CMidiOutLock>();

    m_midiPort.SetDevices(m_pMidiDevices);
    m_midiPort.SetInDevice(&m_nMidiInDevice);
    m_midiPort.SetOutDevice(&m_nMidiOutDevice);
    m_midiPort.SetLock(m_pMidiOutLock.get());

    CreatePhrases();
    m_nMemory = 0;
    m_nTemperament = 0;
    m_strInstrument = QStringLiteral("オリジナル音源");
    m_tuningSysEx = EqualTemperamentMessages();
    // The synthesizer's tables are in place before the render thread starts.
    m_nTuningShift = 0;
    m_nHarmonics = 4;
    FillHarmonics(m_dHarmonic.data());
    FillFade(m_dFade.data());
    m_dCents.fill(0.0);
    m_bMouseUp = 1;

    StartAudio();
    UpdateMidiOutText();
    Connect();
}

void CPerformance::Destroy() {
    Disconnect();
    // Playbacks go before the stream: they write the maps the renderer reads.
    StopPlaybacks();
    StopAudio();
}

void CPerformance::SetWaveOutDevice(std::unique_ptr<IWaveOutDevice> waveOut) {
    if (m_pAudio && m_pAudio->IsRunning()) return;  // the stream starts once
    m_pAudio = std::make_unique<CAudioEngine>(std::move(waveOut), this, this);
}

void CPerformance::StartAudio() {
    m_pAudio->StartAudio(m_nLeadMilliseconds, m_renderDriver);
}

void CPerformance::StopAudio() {
    if (m_pAudio) m_pAudio->StopAudio();
}

void CPerformance::RenderBlock(const RingPosition& start, uint8_t* out, uint32_t bytes) {
    RenderBlockInto(start.Frames(), out, bytes, m_pAudio->Format(), m_bSynth.load() != 0,
                    *m_pNoteLock, m_mapVelocity, m_mapNoteOn, m_dHarmonic.data(), m_nHarmonics,
                    m_dFade.data(), m_dBaseFrequency, m_dCents.data(), m_nTuningShift);
}

bool CPerformance::TakeNotes(NoteSnapshot* snapshot, bool wait) {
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

void CPerformance::PostWaveOutLost() {
    QMetaObject::invokeMethod(
        m_pNotifier.get(),
        [this] {
            m_pAudio->OnDeviceLost();
            DrawView();
        },
        Qt::QueuedConnection);
}

void CPerformance::PostLeadChanged() {
    QMetaObject::invokeMethod(m_pNotifier.get(), [this] { DrawView(); }, Qt::QueuedConnection);
}

void CPerformance::PostWaveOutDone(WaveHeader* header) {
    QMetaObject::invokeMethod(
        m_pNotifier.get(), [this, header] { m_pAudio->OnWaveDone(header); },
        Qt::QueuedConnection);
}

void CPerformance::Connect() {
    if (m_midiPort.OpenPorts(this)) m_midiPort.StartInput();
}

void CPerformance::Disconnect() {
    m_midiPort.StopInput();
    m_midiPort.ClosePorts();
}

void CPerformance::OnConnect() { Connect(); }

void CPerformance::OnDisconnect() {
    Disconnect();
    if (m_nMode == m_nModeRecord) OnRecord();
}

void CPerformance::PostMidiInData(uint32_t word) {
    if (m_nPendingMidiIn.fetch_add(1) >= kMaxPendingMidiIn) {
        m_nPendingMidiIn.fetch_sub(1);
        m_nDroppedMidiIn.fetch_add(1);
        return;
    }
    QMetaObject::invokeMethod(
        m_pNotifier.get(),
        [this, word] {
            m_nPendingMidiIn.fetch_sub(1);
            DispatchNoteEvent(word);
        },
        Qt::QueuedConnection);
}

void CPerformance::PostMidiOutDone(MidiHeader* header) {
    QMetaObject::invokeMethod(
        m_pNotifier.get(), [this, header] { m_midiPort.FinishSysEx(header); },
        Qt::QueuedConnection);
}

void CPerformance::DispatchNoteEvent(uint32_t word) {
    if (!m_midiPort.IsOutOpen()) return;
    std::lock_guard<std::recursive_mutex> noteGuard(*m_pNoteLock);
    const int note = Data1(word);
    const int velocity = Data2(word);

    if (m_nMode == m_nModePlay) {
        if (IsNoteOn(word)) StartPlayback(note);
        return;
    }

    if (m_nMode == m_nModeRecord) {
        const int c = m_pRecording->m_nCount;
        if (IsNoteOn(word)) {
            HighlightKey(note, 1);
            m_mapVelocity[note] = velocity;
            m_mapNoteOn[note] = 1;
            if (c == 0) m_pRecording->m_nFirstPitchClass = note % 12;
        } else if (IsNoteOff(word)) {
            m_mapVelocity.erase(note);
            m_mapNoteOn[note] = 0;
            HighlightKey(note, 0);
        }
        if (m_bSynth == 0) m_midiPort.SendShortLocked(word);
        if (IsNote(word) && c < m_pRecording->m_nCapacity) m_pRecording->Append(word, m_clock());
        return;
    }

    // Idle
    if (m_bSynth != 0) {
        if (IsNoteOn(word)) {
            m_mapVelocity[note] = velocity;
            m_mapNoteOn[note] = 1;
            HighlightKey(note, 1);
        } else if (IsNoteOff(word)) {
            m_mapVelocity.erase(note);
            m_mapNoteOn[note] = 0;
            HighlightKey(note, 0);
            m_nLastNote = uint8_t(note);
        }
        return;
    }
    m_midiPort.SendShortLocked(word);
    if (IsNoteOn(word)) {
        HighlightKey(note, 1);
    } else if (IsNoteOff(word)) {
        HighlightKey(note, 0);
        m_nLastNote = uint8_t(note);
    }
}

void CPerformance::UpdateMidiOutText() {
    QString name;
    if (m_pMidiDevices && m_pMidiDevices->OutName(m_nMidiOutDevice, &name))
        m_strMidiOut = name;
    else
        m_strMidiOut = QStringLiteral("デハイスなし");
}

void CPerformance::SetCents(const std::array<double, 12>& cents) {
    std::lock_guard<std::recursive_mutex> guard(*m_pNoteLock);
    m_dCents = cents;
}

void CPerformance::SetBaseFrequency(double frequency) {
    std::lock_guard<std::recursive_mutex> guard(*m_pNoteLock);
    m_dBaseFrequency = frequency;
}

void CPerformance::SetTuningShift(int shift) {
    std::lock_guard<std::recursive_mutex> guard(*m_pNoteLock);
    m_nTuningShift = shift;
}

void CPerformance::HighlightKey(int, int) {}
void CPerformance::DrawMemoryStatus() {}
void CPerformance::DrawView() {}
void CPerformance::SetModifiedFlag() {}

// ---------------------------------------------------------------------------
// Phrase memories and modes

void CPerformance::CreatePhrases() {
    PhraseSet phrases = CreateStartingPhrases();
    m_ppMemories = std::move(phrases.memories);
    m_pRecording = std::move(phrases.recording);
    m_pInstrumentSample = std::move(phrases.instrumentSample);
    m_pTemperamentSample = std::move(phrases.temperamentSample);
    for (auto& m : m_ppMemories) m->m_pView = this;
    for (CPhrase* p : {m_pRecording.get(), m_pInstrumentSample.get(), m_pTemperamentSample.get()})
        p->m_pView = this;
    m_nModeIdle = 0;
    m_nModePlay = 1;
    m_nModeRecord = 2;
    m_nMode = m_nModeIdle;
}

void CPerformance::SelectMemory(int n) {
    if (n < 0 || n > 7 || m_nMode == m_nModeRecord) return;
    if (m_nMode == m_nModeIdle) {
        m_nMode = m_nModePlay;
        SetTuningShift(0);
    } else if (n == m_nMemory) {
        m_nMode = m_nModeIdle;
        SetTuningShift(0);
        if (m_midiPort.IsOutOpen() && m_bSynth == 0)
            m_midiPort.SendSysEx(m_tuningSysEx.data(), m_nSysExLength, m_dTuningSysExCents);
    }
    m_nMemory = n;
    DrawMemoryStatus();
}

void CPerformance::OnRecord() {
    if (m_nMode == m_nModePlay) {
        m_nMode = m_nModeRecord;
        SetTuningShift(0);
        m_pRecording->m_nCount = 0;
    } else if (m_nMode == m_nModeRecord) {
        m_nMode = m_nModePlay;
        SetTuningShift(0);
        FinishRecording();
    } else {
        return;  // disabled in Idle
    }
    DrawMemoryStatus();
}

void CPerformance::FinishRecording() {
    StoreRecording(*m_ppMemories[size_t(m_nMemory)], *m_pRecording);
    SetModifiedFlag();
}

// ---------------------------------------------------------------------------
// Playback

void CPerformance::StartPlayback(int note) {
    std::lock_guard<std::recursive_mutex> guard(*m_pNoteLock);
    CPhrase& m = *m_ppMemories[size_t(m_nMemory)];
    m_nLastNote = uint8_t(note);
    m.m_dwProgramChange = ProgramChange(uint8_t(m_nProgram));
    m.m_nStartNote = int8_t(note);
    m.m_nTemperament = m_nTemperament;
    m.m_pTuningSysEx.assign(m_tuningSysEx.begin(), m_tuningSysEx.end());
    m.m_dTuningCents = m_dTuningSysExCents;
    m.m_nSysExLength = m_nSysExLength;
    m_nTuningShift = TuningShift(note, m.m_nFirstPitchClass);
    StartPhraseThread(m);
}

void CPerformance::StartPhraseThread(const CPhrase& phrase) {
    std::lock_guard<std::mutex> guard(m_playbackLock);
    if (m_bStopping) return;
    ReapFinishedPlaybacks();
    if (m_playbacks.size() >= kMaxPlaybacks) return;
    auto run = std::make_unique<Playback>(phrase);
    Playback* raw = run.get();
    try {
        // Playback thread: owns its copy of the phrase; takes m_pNoteLock
        // around each map update and the MIDI Out lock around each send, never
        // both.
        raw->thread = std::thread([this, raw] {
            PlayPhrase(raw);
            raw->finished = true;
        });
    } catch (const std::system_error&) {
        return;  // the system has no thread to give: this run is not played
    }
    m_playbacks.push_back(std::move(run));
}

void CPerformance::ReapFinishedPlaybacks() {
    for (auto it = m_playbacks.begin(); it != m_playbacks.end();) {
        if ((*it)->finished) {
            (*it)->thread.join();
            it = m_playbacks.erase(it);
        } else {
            ++it;
        }
    }
}

size_t CPerformance::RunningPlaybacks() {
    std::lock_guard<std::mutex> guard(m_playbackLock);
    size_t n = 0;
    for (const auto& p : m_playbacks)
        if (!p->finished) ++n;
    return n;
}

void CPerformance::StopPlaybacks() {
    std::list<std::unique_ptr<Playback>> runs;
    {
        std::lock_guard<std::mutex> guard(m_playbackLock);
        m_bStopping = true;
        runs.swap(m_playbacks);
    }
    m_stopSignal.notify_all();
    for (auto& run : runs) run->thread.join();
    std::lock_guard<std::mutex> guard(m_playbackLock);
    m_bStopping = false;
}

bool CPerformance::SleepUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lk(m_playbackLock);
    return !m_stopSignal.wait_until(lk, deadline, [this] { return m_bStopping; });
}

void CPerformance::PlayPhrase(Playback* run) {
    const CPhrase& p = run->phrase;
    const uint64_t out = m_midiPort.OutGeneration();  // the output read once
    const int s = p.m_nStartNote;
    const int n = p.m_nCount;

    if (m_bSynth == 0) {
        if (p.m_nTemperament > 0 && p.m_nSysExLength > 0 && m_midiPort.OutGeneration() == out &&
            m_midiPort.IsOutOpen()) {
            const int shift = TuningShift(s, p.m_nFirstPitchClass);
            const size_t slot = size_t(shift) * 30;
            if (slot + size_t(p.m_nSysExLength) <= p.m_pTuningSysEx.size())
                m_midiPort.SendSysEx(p.m_pTuningSysEx.data() + slot, p.m_nSysExLength,
                                     GsScaleTuning::Rotated(p.m_dTuningCents, shift));
        }
        m_midiPort.SendShortIfGeneration(out, p.m_dwProgramChange);
    }

    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        // Anchored to t0: a late event goes out at once, and the schedule
        // never slides.
        if (!SleepUntil(t0 + std::chrono::milliseconds(p.m_pTimes[size_t(i)]))) return;
        uint32_t w = p.m_pEvents[size_t(i)];
        if (IsNote(w)) {
            const int note = int(int8_t(Data1(w))) + s;
            // A note that transposition moves off the MIDI range is skipped.
            if (note < 0 || note > 127) continue;
            w = WithData1(w, uint8_t(note));
            {
                std::lock_guard<std::recursive_mutex> guard(*m_pNoteLock);
                if (IsNoteOn(w)) {
                    m_mapVelocity[note] = Data2(w);
                    m_mapNoteOn[note] = 1;
                } else {
                    m_mapVelocity.erase(note);
                    m_mapNoteOn[note] = 0;
                }
            }
            HighlightKey(note, IsNoteOn(w) ? 1 : 0);
        }
        if (m_bSynth == 0) m_midiPort.SendShortIfGeneration(out, w);
    }
}
