#include "midi/device/CFluidSynthOut.h"

#include <fluidsynth.h>
#include <rtaudio/RtAudio.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <vector>

#include "midi/GsScaleTuning.h"
#include "midi/MtsTuning.h"
#include "sound/AudioOutputNotices.h"
#include "sound/WaveOutMessages.h"
#include "sound/device/CRtAudioOutput.h"

namespace {

// MIDI controller numbers handled here.
constexpr int kDataEntryMsb = 6;
constexpr int kDataEntryLsb = 38;
constexpr int kSustain = 64;
constexpr int kNrpnLsb = 98;
constexpr int kNrpnMsb = 99;
constexpr int kRpnLsb = 100;
constexpr int kRpnMsb = 101;
constexpr int kResetAllControllers = 121;

constexpr int kRpnFineTuning = 0x0001;
constexpr int kRpnCoarseTuning = 0x0002;
constexpr int kRpnNone = 0x3FFF;

// FluidSynth turns a voice's pitch into a playback rate through a table of
// whole cents and drops the fraction (measured with 2.3: +0.99 cent sounds
// as 0, -0.3 as -1). Half a cent added to every key's tuning makes that
// truncation a rounding, so a note lands within 0.5 cent of its target:
// +7.85 cents (442 Hz) sounds as +8 instead of +7, -663.05 as -663, not
// -664; with the dither below, exactly on average.
constexpr double kTruncationCompensation = 0.5;

// The truncation to whole cents happens anew in every block of 64 frames,
// after the vibrato LFO has been added to the pitch. Half a cent of vibrato
// on every channel (a triangle from -0.5 to +0.5 cent, at the preset's own
// vibrato rate, 8.2 Hz unless it sets one) spreads the pitch evenly over one
// cent, so the truncated pitch is the exact one on average: floor(p + u) for
// u spread evenly over [-0.5, 0.5) averages p - 0.5, which the half cent
// above makes p. Measured with TimGM6mb's ocarina over every shipped
// temperament, rotation and base frequency: within 0.054 cent of the exact
// pitch, against 0.52 without (bench_gm_tuning). A vibrato of one cent at
// 8 Hz is far below what anyone hears; a preset's own vibrato gets half a
// cent deeper.
constexpr double kDitherCents = 0.5;

// Channel c selects tuning program c of tuning bank 0: each channel has its
// own, so part 1's scale tuning leaves the other channels alone.
constexpr int kTuningBank = 0;

// Set once a failed open has been reported (see ReportNextOpenFailure).
std::atomic<bool> g_bOpenFailureShown{false};

// One period of the null device: 256 frames = 5804988 ns at 44100 Hz.
constexpr std::chrono::nanoseconds kNullPeriod{1000000000LL * CFluidSynthOut::kPeriodFrames /
                                               CFluidSynthOut::kSampleRate};

}  // namespace

QString CFluidSynthOut::DisplayName() {
    return QCoreApplication::translate("CFluidSynthOut", kProfileName);
}

CFluidSynthOut::AudioApi CFluidSynthOut::AudioApiFromName(const QString& name) {
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("pulse")) return AudioApi::Pulse;
    if (n == QLatin1String("alsa")) return AudioApi::Alsa;
    if (n == QLatin1String("jack")) return AudioApi::Jack;
    if (n == QLatin1String("null")) return AudioApi::Null;
    return AudioApi::Default;
}

QStringList CFluidSynthOut::SoundFontCandidates(const QString& explicitPath) {
    QStringList list;
    if (!explicitPath.isEmpty()) list << explicitPath;
    // FluidR3_GM is the better tuned of the Debian GM sets; TimGM6mb (6 MB)
    // is the small one every installation of the program pulls in;
    // default-GM.sf2 is the link the distribution's alternatives keep.
    list << QStringLiteral("/usr/share/sounds/sf2/FluidR3_GM.sf2")
         << QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2")
         << QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2");
    return list;
}

std::unique_ptr<CFluidSynthOut> CFluidSynthOut::Open(AudioApi api, const QString& soundFont) {
    return std::make_unique<CFluidSynthOut>(api, SoundFontCandidates(soundFont));
}

CFluidSynthOut::CFluidSynthOut(AudioApi api, const QStringList& soundFonts) {
    ConfigureSynth(soundFonts);
    OpenAudio(api);
}

CFluidSynthOut::~CFluidSynthOut() {
    // Every renderer must have stopped before the synthesizer goes away: the
    // stream (its watch first, so no loss is reported any more), then the
    // null device.
    if (m_pAudio) {
        m_pAudio->Close();
        m_pAudio.reset();
    }
    StopNullDevice();
    if (m_pSynth) delete_fluid_synth(m_pSynth);
    if (m_pSettings) delete_fluid_settings(m_pSettings);
}

void CFluidSynthOut::ConfigureSynth(const QStringList& soundFonts) {
    m_pSettings = new_fluid_settings();
    if (!m_pSettings) return;
    fluid_settings_setnum(m_pSettings, "synth.sample-rate", kSampleRate);
    // Sends come from the UI and playback threads while the audio thread
    // renders: FluidSynth's API lock is required (it is its default too).
    fluid_settings_setint(m_pSettings, "synth.threadsafe-api", 1);
    // A dry sound: the keyboard is a pitch reference for singers, and a
    // reverberation tail would outlive Reset, which must silence at once.
    fluid_settings_setint(m_pSettings, "synth.reverb.active", 0);
    fluid_settings_setint(m_pSettings, "synth.chorus.active", 0);
    // Samples are read from the SoundFont when a channel selects a preset
    // and dropped when none uses it, so memory follows the instruments in
    // use: FluidR3_GM (141 MB of samples) no longer sits in memory whole.
    fluid_settings_setint(m_pSettings, "synth.dynamic-sample-loading", 1);
    m_pSynth = new_fluid_synth(m_pSettings);
    if (!m_pSynth) return;

    for (const QString& path : soundFonts) {
        // Checked first so that a missing file costs no error line from
        // FluidSynth; a file that is there but unreadable still gets one.
        if (!QFileInfo(path).isFile()) continue;
        const int id = fluid_synth_sfload(m_pSynth, QFile::encodeName(path).constData(), 1);
        if (id == FLUID_FAILED) continue;
        m_nSoundFontId = id;
        m_strSoundFont = path;
        break;
    }

    const std::array<double, 12> equal{};
    for (int channel = 0; channel < 16; ++channel) {
        InstallScaleTuning(channel, equal);
        fluid_synth_activate_tuning(m_pSynth, channel, kTuningBank, channel, 1);
        fluid_synth_set_gen(m_pSynth, channel, GEN_VIBLFOTOPITCH, float(kDitherCents));
    }
}

void CFluidSynthOut::InstallScaleTuning(int channel, const std::array<int, 12>& cents) {
    std::array<double, 12> exact{};
    for (size_t pc = 0; pc < 12; ++pc) exact[pc] = cents[pc];
    InstallScaleTuning(channel, exact);
}

void CFluidSynthOut::InstallScaleTuning(int channel, const std::array<double, 12>& cents) {
    // Every key in double-precision cents: key k sounds at 100 k cents plus
    // its pitch class's deviation (A4 = 6900 + cents[9]).
    double pitch[128];
    for (int key = 0; key < 128; ++key)
        pitch[key] = 100.0 * key + cents[size_t(key % 12)] + kTruncationCompensation;
    const QByteArray name = "channel " + QByteArray::number(channel + 1);
    // Replacing the tuning program the channel has selected retunes the
    // channel; apply = 1 retunes its sounding notes as well.
    fluid_synth_activate_key_tuning(m_pSynth, kTuningBank, channel, name.constData(), pitch, 1);
}

void CFluidSynthOut::TuneKeys(int program, const std::vector<MtsNoteTuning::Change>& changes) {
    if (changes.empty()) return;
    std::vector<int> keys;
    std::vector<double> pitch;
    for (const MtsNoteTuning::Change& c : changes) {
        keys.push_back(c.m_nKey);
        // Key tuning is in cents from key 0: 69.0785 semitones -> 6907.85.
        pitch.push_back(c.m_dSemitones * 100.0 + kTruncationCompensation);
    }
    // Tuning program n is channel n's (and exists for 0..15 only); apply = 1
    // retunes sounding notes, as a real-time message asks.
    fluid_synth_tune_notes(m_pSynth, kTuningBank, program, int(keys.size()), keys.data(),
                           pitch.data(), 1);
}

void CFluidSynthOut::OpenAudio(AudioApi api) {
    if (api == AudioApi::Null || !m_pSynth) return;
    std::vector<int> apis;
    switch (api) {
        case AudioApi::Pulse:
            apis = {RtAudio::LINUX_PULSE};
            break;
        case AudioApi::Alsa:
            apis = {RtAudio::LINUX_ALSA};
            break;
        case AudioApi::Jack:
            apis = {RtAudio::UNIX_JACK};
            break;
        default:
            // As the built-in synthesizer's stream: where JACK is the only
            // audio server, both play on it.
            apis = {RtAudio::LINUX_PULSE, RtAudio::LINUX_ALSA, RtAudio::UNIX_JACK};
            break;
    }
    CRtAudioOutput::Format format;
    format.channels = 2;
    format.sampleFormat = RTAUDIO_FLOAT32;
    format.rate = kSampleRate;
    // Periods of 256 frames (5.8 ms); the number of periods is left to
    // RtAudio (4 with ALSA), which rides out a stall of the machine. JACK
    // imposes its own period.
    format.periodFrames = kPeriodFrames;
    format.streamName = kStreamName;
    // In place before the stream starts: the callback reaches it.
    m_pAudio = std::make_unique<CRtAudioOutput>();
    // RtAudio's callback thread runs AudioCallback once per period from here
    // until the stream is closed in the destructor; it touches nothing but
    // the synthesizer's renderer. The stream's watch thread calls OnAudioLost.
    if (m_pAudio->Open(apis, format, &CFluidSynthOut::AudioCallback, this,
                       [this] { OnAudioLost(); })) {
        g_bOpenFailureShown = false;
        return;
    }
    // No server, no device, a busy device or another rate: the device stays
    // open and renders into nothing, and the program goes on. (The closed
    // stream is kept for its words.)
    if (!g_bOpenFailureShown.exchange(true))
        AudioOutputNotices::Report(AudioSynth::GeneralMidi, AudioProblem::OpenFailed,
                                   m_pAudio->LastError());
    StartNullDevice();
}

void CFluidSynthOut::ReportNextOpenFailure() { g_bOpenFailureShown = false; }

bool CFluidSynthOut::HasAudioStream() const {
    return m_pAudio && m_pAudio->IsOpen() && !m_bOnNullDevice.load();
}

QString CFluidSynthOut::AudioError() const { return m_pAudio ? m_pAudio->LastError() : QString(); }

void CFluidSynthOut::SetAudioLostHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> guard(m_lostLock);
    m_onLost = std::move(handler);
}

void CFluidSynthOut::OnAudioLost() {
    // The stream's watch thread. The callback renders no more; once it has
    // left, the null device takes over the rendering.
    m_bStreamHalted.store(true);
    while (m_nInCallback.load() != 0) std::this_thread::yield();
    StartNullDevice();
    AudioOutputNotices::Report(AudioSynth::GeneralMidi, AudioProblem::Lost, AudioError());
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> guard(m_lostLock);
        handler = m_onLost;
    }
    if (handler) handler();
}

void CFluidSynthOut::StartNullDevice() {
    {
        std::lock_guard<std::mutex> guard(m_nullLock);
        m_bStopNull = false;
    }
    m_bOnNullDevice = true;
    // The null device's thread: renders the synthesizer a period at a time
    // into nothing, at real-time pace, so that notes, releases and
    // everything else timed by rendering go on as with a sound card. Owns
    // its buffer; takes m_nullLock only to sleep. Lives until the device is
    // destroyed.
    m_nullDevice = std::thread(&CFluidSynthOut::RunNullDevice, this);
}

void CFluidSynthOut::StopNullDevice() {
    if (!m_nullDevice.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(m_nullLock);
        m_bStopNull = true;
    }
    m_nullWake.notify_all();
    m_nullDevice.join();
}

void CFluidSynthOut::RunNullDevice() {
    float buffer[2 * kPeriodFrames];
    auto next = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(m_nullLock);
    while (!m_bStopNull) {
        lock.unlock();
        fluid_synth_write_float(m_pSynth, int(kPeriodFrames), buffer, 0, 2, buffer, 1, 2);
        lock.lock();
        // A fixed grid of periods; after a stall it starts again from now.
        next += kNullPeriod;
        const auto now = std::chrono::steady_clock::now();
        if (next < now) next = now;
        m_nullWake.wait_until(lock, next, [this] { return m_bStopNull; });
    }
}

int CFluidSynthOut::AudioCallback(void* output, void*, unsigned frames, double, unsigned,
                                  void* self) {
    auto* device = static_cast<CFluidSynthOut*>(self);
    auto* buffer = static_cast<float*>(output);
    device->m_pAudio->OnCallbackThread();
    // Counted before the flag is read: OnAudioLost sets the flag and then
    // waits for the count to reach 0.
    device->m_nInCallback.fetch_add(1);
    const int channels = std::max(int(device->m_pAudio->Channels()), 1);
    if (!device->m_bStreamHalted.load()) {
        // Interleaved stereo: left at even, right at odd positions. A mono
        // device gets the right channel.
        fluid_synth_write_float(device->m_pSynth, int(frames), buffer, 0, channels, buffer,
                                channels - 1, channels);
    } else {
        std::fill(buffer, buffer + size_t(channels) * frames, 0.0f);
    }
    device->m_nInCallback.fetch_sub(1);
    return 0;
}

bool CFluidSynthOut::RenderOffline(float* left, float* right, int frames) {
    if (frames <= 0) return true;
    if (HasAudioStream() || m_bOnNullDevice.load() || !m_pSynth) {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
        return !HasAudioStream() && !m_bOnNullDevice.load();
    }
    fluid_synth_write_float(m_pSynth, frames, left, 0, 1, right, 0, 1);
    return true;
}

MidiOutError CFluidSynthOut::Send(std::span<const uint8_t> message) {
    if (message.empty()) return MidiOutError::InvalidMessage;
    if (message[0] == 0xF0) return SendSystemExclusive(message, nullptr);
    return SendChannelMessage(message);
}

MidiOutError CFluidSynthOut::SendScaleTuning(std::span<const uint8_t> message,
                                             const std::array<double, 12>& exactCents) {
    if (message.empty() || message[0] != 0xF0) return Send(message);
    return SendSystemExclusive(message, &exactCents);
}

MidiOutError CFluidSynthOut::SendChannelMessage(std::span<const uint8_t> message) {
    const int status = message[0];
    if (status < 0x80) return MidiOutError::InvalidMessage;  // running status is not taken
    if (status >= 0xF0) return MidiOutError::None;           // system messages: nothing to play
    const int channel = status & 0x0F;
    const int data1 = message.size() > 1 ? message[1] & 0x7F : 0;
    const int data2 = message.size() > 2 ? message[2] & 0x7F : 0;

    std::lock_guard<std::mutex> guard(m_sendLock);
    if (!m_pSynth) return MidiOutError::None;
    switch (status & 0xF0) {
        case 0x80:
            fluid_synth_noteoff(m_pSynth, channel, data1);
            break;
        case 0x90:
            if (data2 == 0)
                fluid_synth_noteoff(m_pSynth, channel, data1);
            else
                fluid_synth_noteon(m_pSynth, channel, data1, data2);
            break;
        case 0xA0:
            fluid_synth_key_pressure(m_pSynth, channel, data1, data2);
            break;
        case 0xB0:
            Controller(channel, data1, data2);
            break;
        case 0xC0:
            fluid_synth_program_change(m_pSynth, channel, data1);
            break;
        case 0xD0:
            fluid_synth_channel_pressure(m_pSynth, channel, data1);
            break;
        case 0xE0:
            fluid_synth_pitch_bend(m_pSynth, channel, data1 | data2 << 7);
            break;
    }
    // FluidSynth's own results (a note-off for a note that is not on, a
    // program the SoundFont lacks) are not errors of the port.
    return MidiOutError::None;
}

void CFluidSynthOut::Controller(int channel, int number, int value) {
    RpnState& rpn = m_rpn[size_t(channel)];
    const bool tuning = !rpn.m_bNrpn && (rpn.m_nParameter == kRpnFineTuning ||
                                         rpn.m_nParameter == kRpnCoarseTuning);
    switch (number) {
        case kRpnMsb:
            rpn.m_nParameter = (rpn.m_nParameter & 0x7F) | value << 7;
            rpn.m_bNrpn = false;
            break;
        case kRpnLsb:
            rpn.m_nParameter = (rpn.m_nParameter & ~0x7F) | value;
            rpn.m_bNrpn = false;
            break;
        case kNrpnMsb:
        case kNrpnLsb:
            rpn.m_bNrpn = true;
            break;
        case kResetAllControllers:
            rpn.m_nParameter = kRpnNone;
            rpn.m_bNrpn = false;
            break;
        case kDataEntryMsb:
            if (!tuning) break;
            if (rpn.m_nParameter == kRpnFineTuning) {
                // An MSB alone means LSB 0; the LSB that follows refines it.
                rpn.m_nFineMsb = value;
                rpn.m_nFineLsb = 0;
                ApplyFineTuning(channel);
            } else {
                rpn.m_nCoarseMsb = value;
                // 64 = no shift; 0x3A = -6 semitones.
                fluid_synth_set_gen(m_pSynth, channel, GEN_COARSETUNE, float(value - 64));
            }
            return;
        case kDataEntryLsb:
            if (!tuning) break;
            // Coarse tuning is whole semitones: its LSB carries nothing.
            if (rpn.m_nParameter == kRpnFineTuning) {
                rpn.m_nFineLsb = value;
                ApplyFineTuning(channel);
            }
            return;
    }
    // Selection, other parameters and every other controller go to
    // FluidSynth as they came.
    fluid_synth_cc(m_pSynth, channel, number, value);
    if (number == kResetAllControllers) {
        // FluidSynth clears the channel's generator offsets with the other
        // controllers; the tuning parameters stay as a GS module keeps them
        // (their values are not controllers), and so does the dither.
        fluid_synth_set_gen(m_pSynth, channel, GEN_VIBLFOTOPITCH, float(kDitherCents));
        fluid_synth_set_gen(m_pSynth, channel, GEN_COARSETUNE, float(rpn.m_nCoarseMsb - 64));
        ApplyFineTuning(channel);
    }
}

void CFluidSynthOut::ApplyFineTuning(int channel) {
    const RpnState& rpn = m_rpn[size_t(channel)];
    // 8192 units per 100 cents around 0x2000: MSB 0x45, LSB 0x03 = 8835,
    // +643 units = +7.849 cents (442 Hz).
    const int value = rpn.m_nFineMsb << 7 | rpn.m_nFineLsb;
    const double cents = (value - 8192) * (100.0 / 8192.0);
    // A channel generator offset adds to every voice's pitch in cents before
    // FluidSynth's truncation, so the tuning's half-cent covers it too.
    fluid_synth_set_gen(m_pSynth, channel, GEN_FINETUNE, float(cents));
}

MidiOutError CFluidSynthOut::SendSystemExclusive(std::span<const uint8_t> message,
                                                 const std::array<double, 12>* exactCents) {
    if (message.back() != 0xF7) return MidiOutError::InvalidMessage;
    const uint8_t* bytes = message.data();
    const size_t length = message.size();
    if (const auto tuning = GsScaleTuning::Decode(bytes, length)) {
        // The exact cents when the sender gives those the bytes stand for,
        // else the whole cents of the bytes.
        std::array<double, 12> cents{};
        if (exactCents && tuning->Matches(*exactCents))
            cents = *exactCents;
        else
            std::copy(tuning->m_nCents.begin(), tuning->m_nCents.end(), cents.begin());
        std::lock_guard<std::mutex> guard(m_sendLock);
        if (m_pSynth) InstallScaleTuning(0, cents);  // part 1 = channel 1
    } else if (const auto octave = MtsOctaveTuning::Decode(bytes, length)) {
        std::lock_guard<std::mutex> guard(m_sendLock);
        for (int channel = 0; channel < 16 && m_pSynth; ++channel)
            if (octave->m_nChannels & (1u << channel))
                InstallScaleTuning(channel, octave->m_dCents);
    } else if (const auto notes = MtsNoteTuning::Decode(bytes, length)) {
        std::lock_guard<std::mutex> guard(m_sendLock);
        if (m_pSynth) TuneKeys(notes->m_nProgram, notes->m_changes);
    }
    return MidiOutError::None;
}

void CFluidSynthOut::Reset() {
    std::lock_guard<std::mutex> guard(m_sendLock);
    if (!m_pSynth) return;
    for (int channel = 0; channel < 16; ++channel) fluid_synth_cc(m_pSynth, channel, kSustain, 0);
    // Every voice stops within FluidSynth's first block (64 frames, 1.5 ms),
    // not through its release: nothing rings on.
    fluid_synth_all_sounds_off(m_pSynth, -1);
}
