// The pitch tracker side by side with two peers from Debian, Praat and
// aubio, on the same voices, scored by one scorer (tests/common/PitchScore.h):
//
//   bench_pitch_peers [--no-peers] [--keys=LO-HI] [--keep=DIR]
//
// The voices (16-bit WAV files, which every tracker reads alike):
//  - the nine sung voices of tests/common/SungVoices.h (bass, tenor, soprano
//    on /a/ /i/ /u/, glottal pulses with jitter and shimmer, vibrato, legato
//    steps, a glide and a breath), breath noise in puffs through the vowel's
//    formants 25 dB and 15 dB below the voice;
//  - three voices with a weak or no fundamental (25 dB);
//  - keys 40 to 84 of FluidR3's "Choir Aahs" and "Voice Oohs", rendered by
//    libfluidsynth without reverb and chorus, their truth measured by the
//    partial meter on the render (keys it cannot follow: gross and octave
//    errors against the key only);
//  - the nine voices (25 dB) with the built-in synthesizer playing each
//    note at 10 dB below the voice, as a loudspeaker puts it into the
//    microphone: the singer on the notes, and the singer 30 cents flat.
// The trackers: the program's (fed 2.5 ms at a time, so a reading's moment
// is when the program could show it); Praat's "To Pitch (ac)" (2.5 ms steps,
// pitch range 75..1500 Hz) with its default costs, whose path finder sees
// the whole file, and with its octave-jump and voicing costs 0, frame by
// frame; aubio's yin and yinfft (aubiopitch, 2048-sample windows, 2.5 ms
// hops, its default silence gate). The peers run as processes of their own.
// A peer's reading could be given once the end of its window was heard: 20 ms
// after the frame's time for Praat (a 40 ms window), at the end of the hop
// for aubio. Every tracker's times are moved by the one shift (within
// +-30 ms) that fits its readings of the nine voices best; the shift is shown.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "common/PitchScore.h"
#include "common/RecordedVoice.h"
#include "common/SungVoices.h"
#include "common/SyntheticVoice.h"
#include "pitch/CPitchTracker.h"
#include "sound/Synthesizer.h"

namespace {

using SyntheticVoice::Voice;

struct Material {
    Material(std::string g, std::string n, Voice v, bool e = true)
        : group(std::move(g)), name(std::move(n)), voice(std::move(v)), exact(e) {}
    std::string group;
    std::string name;
    Voice voice;
    bool exact = true;  // the truth holds to the cent
    std::string path;   // the WAV file
};

// --- the voices ------------------------------------------------------------------

// The synthesizer's notes along a sung line, at `belowDb` under the voice.
void AddSynthesizer(Voice& v, const std::vector<SyntheticVoice::Note>& notes, double start,
                    double belowDb) {
    std::vector<double> mix(v.samples.size() + kFadeFrames, 0.0);
    double harmonic[kPartials], fade[kFadeFrames];
    FillHarmonics(harmonic);
    FillFade(fade);
    double t = start;
    for (const SyntheticVoice::Note& n : notes) {
        const uint32_t from = uint32_t(std::lround(t * v.sampleRate));
        const uint32_t length = uint32_t(std::lround(n.seconds * v.sampleRate));
        t += n.seconds;
        if (n.hz <= 0.0 || from + length > v.samples.size()) continue;
        const double f = n.toHz > 0.0 ? n.toHz : n.hz;  // a glide aims at its end
        MixVoice(from, mix.data() + from, length, v.sampleRate, f, harmonic, kPartials, fade, 0, 1);
        MixVoice(from + length, mix.data() + from + length, kFadeFrames, v.sampleRate, f, harmonic,
                 kPartials, fade, kFadeFrames, -1);
    }
    double voicePower = 0.0, synthPower = 0.0;
    size_t sung = 0;
    for (size_t i = 0; i < v.samples.size(); ++i)
        if (v.frequency[i] > 0.0) {
            voicePower += double(v.samples[i]) * v.samples[i];
            synthPower += mix[i] * mix[i];
            ++sung;
        }
    const double gain = std::sqrt(voicePower / synthPower) * std::pow(10.0, -belowDb / 20.0);
    for (size_t i = 0; i < v.samples.size(); ++i) v.samples[i] += float(gain * mix[i]);
}

std::vector<Material> SungMaterial() {
    std::vector<Material> all;
    uint32_t seed = 1;
    for (double snr : {25.0, 15.0}) {
        const std::string group = "nine voices, breath -" + std::to_string(int(snr)) + " dB";
        for (const SungVoices::Singer& g : SungVoices::kNine)
            all.emplace_back(group, g.name,
                             SyntheticVoice::Make(SungVoices::RecipeFor(g, snr, seed++)));
    }
    for (const SungVoices::Singer& g : SungVoices::kWeakFundamental)
        all.emplace_back("weak or no fundamental, breath -25 dB", g.name,
                         SyntheticVoice::Make(SungVoices::RecipeFor(g, 25.0, seed++)));
    for (double off : {0.0, -30.0}) {
        const std::string group = off == 0.0
                                      ? "nine voices (-25 dB) + the synthesizer's note at -10 dB"
                                      : "the same, the singer 30 cents flat of the synthesizer";
        uint32_t same = 1;  // the same voices as the first nine
        for (const SungVoices::Singer& g : SungVoices::kNine) {
            Voice v = SyntheticVoice::Make(SungVoices::RecipeFor(g, 25.0, same++, off));
            AddSynthesizer(v, SungVoices::Line(g.baseHz), SungVoices::kLead, 10.0);
            all.emplace_back(group, g.name, std::move(v));
        }
    }
    return all;
}

std::vector<Material> RecordedMaterial(int lo, int hi, std::string* error) {
    std::vector<Material> all;
    RecordedVoice::Renderer gm;
    if (!gm.error.empty()) {
        *error = gm.error + " (Debian package fluid-soundfont-gm)";
        return all;
    }
    for (auto [program, name] : {std::pair{RecordedVoice::kChoirAahs, "Choir Aahs"},
                                 std::pair{RecordedVoice::kVoiceOohs, "Voice Oohs"}})
        for (int key = lo; key <= hi; ++key) {
            RecordedVoice::Key k = gm.Render(program, key);
            all.emplace_back(std::string("FluidR3 ") + name + ", keys " + std::to_string(lo) + "-" +
                                 std::to_string(hi),
                             std::to_string(key), std::move(k.voice), k.followed);
        }
    return all;
}

// 16-bit mono WAV; the samples are left as the file holds them.
bool WriteWav(const std::string& path, Voice& v) {
    std::vector<int16_t> pcm(v.samples.size());
    for (size_t i = 0; i < pcm.size(); ++i) {
        const double x = std::clamp(double(v.samples[i]), -1.0, 32767.0 / 32768.0);
        pcm[i] = int16_t(std::lround(x * 32768.0));
        v.samples[i] = float(pcm[i] / 32768.0);
    }
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::WriteOnly)) return false;
    auto u32 = [&](uint32_t x) { f.write(reinterpret_cast<const char*>(&x), 4); };
    auto u16 = [&](uint16_t x) { f.write(reinterpret_cast<const char*>(&x), 2); };
    const uint32_t rate = uint32_t(v.sampleRate), bytes = uint32_t(pcm.size() * 2);
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    f.write(reinterpret_cast<const char*>(pcm.data()), qint64(bytes));
    return f.error() == QFile::NoError;
}

// --- the trackers ------------------------------------------------------------------

std::vector<TrackerReading> RunProgram(const Voice& v) {
    CPitchTracker tracker(v.sampleRate);
    std::vector<PitchFrame> frames;
    std::vector<TrackerReading> readings;
    const size_t hop = tracker.HopFrames();
    for (size_t i = 0; i < v.samples.size(); i += hop) {
        const size_t n = std::min(hop, v.samples.size() - i);
        frames.clear();
        tracker.Process(v.samples.data() + i, n, frames);
        for (const PitchFrame& f : frames)
            readings.push_back(
                {f.time, f.voiced ? f.frequency : 0.0, double(i + n) / v.sampleRate});
    }
    return readings;
}

bool Run(const QString& program, const QStringList& args, QByteArray* out, int timeoutMs) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) return false;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    *out = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     p.readAllStandardError().constData());
        return false;
    }
    return true;
}

// "time frequency" per line; `centre` and `ready` (s) turn a line's time
// into the reading's time and its moment.
std::vector<TrackerReading> ParseLines(const QByteArray& text, double centre, double ready) {
    std::vector<TrackerReading> readings;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2) continue;
        bool okT = false, okF = false;
        const double t = parts[0].toDouble(&okT), f = parts[1].toDouble(&okF);
        if (!okT || !okF) continue;
        readings.push_back({t + centre, f > 0.0 ? f : 0.0, t + ready});
    }
    return readings;
}

constexpr int kAubioWindow = 2048, kAubioHop = 110;

std::vector<TrackerReading> RunAubio(const std::string& path, const char* method) {
    QByteArray out;
    if (!Run("aubiopitch",
             {"-i", QString::fromStdString(path), "-p", method, "-B", QString::number(kAubioWindow),
              "-H", QString::number(kAubioHop), "-u", "hertz"},
             &out, 120000))
        return {};
    // A line's time is the start of the newest hop: the window ends one hop
    // later and is centred half a window before that.
    const double rate = 44100.0;
    return ParseLines(out, (kAubioHop - kAubioWindow / 2) / rate, kAubioHop / rate);
}

const char* kPraatScript = R"(form Pitch of every file in a list
    sentence List list.txt
    real Octave_jump_cost 0.35
    real Voiced_unvoiced_cost 0.14
    word Suffix praat
endform
strings = Read Strings from raw text file: list$
n = Get number of strings
for i to n
    selectObject: strings
    path$ = Get string: i
    sound = Read from file: path$
    pitch = To Pitch (ac): 0.0025, 75, 15, "no", 0.03, 0.45, 0.01, octave_jump_cost, voiced_unvoiced_cost, 1500
    frames = Get number of frames
    out$ = ""
    for f to frames
        t = Get time from frame number: f
        hz = Get value in frame: f, "Hertz"
        if hz = undefined
            hz = 0
        endif
        out$ = out$ + fixed$ (t, 6) + " " + fixed$ (hz, 4) + newline$
    endfor
    writeFile: path$ + "." + suffix$ + ".txt", out$
    removeObject: sound, pitch
endfor
)";

// Every file in one Praat process; false when it failed.
bool RunPraat(const QString& dir, const std::vector<Material>& all, double jumpCost,
              double voicingCost, const QString& suffix) {
    QFile script(dir + "/pitch.praat"), list(dir + "/list.txt");
    if (!script.open(QIODevice::WriteOnly) || !list.open(QIODevice::WriteOnly)) return false;
    script.write(kPraatScript);
    script.close();
    for (const Material& m : all) list.write((m.path + "\n").c_str());
    list.close();
    QByteArray out;
    return Run("praat",
               {"--run", script.fileName(), list.fileName(), QString::number(jumpCost),
                QString::number(voicingCost), suffix},
               &out, 3600000);
}

std::vector<TrackerReading> ReadPraat(const std::string& path, const QString& suffix) {
    QFile f(QString::fromStdString(path) + "." + suffix + ".txt");
    if (!f.open(QIODevice::ReadOnly)) return {};
    // A frame's time is its window's centre; the window (3 periods of the
    // 75 Hz floor, 40 ms) ends 20 ms later.
    return ParseLines(f.readAll(), 0.0, 0.020);
}

// --- scoring -------------------------------------------------------------------------

struct Tracker {
    explicit Tracker(std::string n) : name(std::move(n)) {}
    std::string name;
    std::vector<std::vector<TrackerReading>> readings;  // per material; empty: did not run
    double shift = 0.0;                                 // s, added to every reading's time
};

PitchScore Score(const Tracker& t, const std::vector<Material>& all, size_t i, double shift) {
    std::vector<TrackerReading> r = t.readings[i];
    for (TrackerReading& x : r) x.time += shift;
    return ScoreReadings(r, all[i].voice, all[i].exact);
}

// The shift within +-30 ms (1 ms steps) that gives the lowest median error
// over the nine voices at -25 dB.
double BestShift(const Tracker& t, const std::vector<Material>& all) {
    double best = 0.0, lowest = 1e9;
    for (int ms = -30; ms <= 30; ++ms) {
        PitchScore s;
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].group == all.front().group && !t.readings[i].empty())
                s.Add(Score(t, all, i, ms * 1e-3));
        if (!s.errors.empty() && s.MedianCents() < lowest) {
            lowest = s.MedianCents();
            best = ms * 1e-3;
        }
    }
    return best;
}

std::string Percent(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f %%", 100.0 * share);
    return text;
}

void PrintGroup(const std::string& group, const std::vector<Tracker>& trackers,
                const std::vector<Material>& all, bool signedColumn) {
    std::printf(
        "\n| %s | gross (> 50 c) | octave | median \\|error\\| | non-gross within 15 c "
        "| recall | readings in breaths/silence | first within 5 c of a step (median) |%s\n",
        group.c_str(), signedColumn ? " median error (signed) |" : "");
    std::printf("|---|---|---|---|---|---|---|---|%s\n", signedColumn ? "---|" : "");
    for (const Tracker& t : trackers) {
        PitchScore s;
        std::vector<double> signedErrors;
        size_t files = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i].group != group || t.readings[i].empty()) continue;
            ++files;
            s.Add(Score(t, all, i, t.shift));
            if (signedColumn)
                for (const TrackerReading& r : t.readings[i]) {
                    const double truth = all[i].voice.FrequencyAt(r.time + t.shift);
                    if (r.frequency > 0.0 && all[i].voice.SungAround(r.time + t.shift, 0.05))
                        signedErrors.push_back(1200.0 * std::log2(r.frequency / truth));
                }
        }
        if (!files) continue;
        std::string step = "—";
        if (!s.stepDelays.empty()) {
            char text[64];
            std::snprintf(text, sizeof text, "%.1f ms%s", 1000.0 * s.MedianStepDelay(),
                          s.MissedSteps() ? (" (" + std::to_string(s.MissedSteps()) + " of " +
                                             std::to_string(s.stepDelays.size()) + " never)")
                                                .c_str()
                                          : "");
            step = text;
        }
        char median[32] = "—", within[32] = "—";
        if (!s.errors.empty()) {
            std::snprintf(median, sizeof median, "%.2f c", s.MedianCents());
            std::snprintf(within, sizeof within, "%.1f %%", 100.0 * s.WithinShare(15.0));
        }
        std::string quiet = s.quiet ? Percent(s.QuietShare()) : "—";
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |", t.name.c_str(),
                    Percent(s.GrossShare()).c_str(), Percent(s.OctaveShare()).c_str(), median,
                    within, Percent(s.Recall()).c_str(), quiet.c_str(), step.c_str());
        if (signedColumn) {
            double m = 0.0;
            if (!signedErrors.empty()) {
                std::nth_element(signedErrors.begin(),
                                 signedErrors.begin() + std::ptrdiff_t(signedErrors.size() / 2),
                                 signedErrors.end());
                m = signedErrors[signedErrors.size() / 2];
            }
            std::printf(" %+.2f c |", m);
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bool peers = true;
    int lo = 40, hi = 84;
    QString keep;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == "--no-peers")
            peers = false;
        else if (a.startsWith("--keys=")) {
            const QStringList r = a.mid(7).split('-');
            lo = r.value(0).toInt();
            hi = r.value(1, r.value(0)).toInt();
        } else if (a.startsWith("--keep="))
            keep = a.mid(7);
        else {
            std::fprintf(stderr, "usage: %s [--no-peers] [--keys=LO-HI] [--keep=DIR]\n", argv[0]);
            return 2;
        }
    }
    QTemporaryDir temporary;
    const QString dir = keep.isEmpty() ? temporary.path() : keep;
    QDir().mkpath(dir);

    std::fprintf(stderr, "making the voices...\n");
    std::vector<Material> all = SungMaterial();
    std::string gmError;
    std::vector<Material> recorded = RecordedMaterial(lo, hi, &gmError);
    if (!gmError.empty()) std::printf("The recorded voices are left out: %s\n", gmError.c_str());
    size_t followed = 0;
    for (Material& m : recorded) {
        followed += m.exact ? 1 : 0;
        all.push_back(std::move(m));
    }
    for (size_t i = 0; i < all.size(); ++i) {
        all[i].path = (dir + "/voice" + QString::number(i) + ".wav").toStdString();
        if (!WriteWav(all[i].path, all[i].voice)) {
            std::fprintf(stderr, "cannot write %s\n", all[i].path.c_str());
            return 1;
        }
    }

    std::vector<Tracker> trackers;
    trackers.emplace_back("this program");
    std::fprintf(stderr, "the program's tracker...\n");
    for (const Material& m : all) trackers.back().readings.push_back(RunProgram(m.voice));

    const bool havePraat = !QStandardPaths::findExecutable("praat").isEmpty();
    const bool haveAubio = !QStandardPaths::findExecutable("aubiopitch").isEmpty();
    if (peers && !havePraat)
        std::printf("praat is not installed (Debian package praat): its rows are left out.\n");
    if (peers && !haveAubio)
        std::printf(
            "aubiopitch is not installed (Debian package aubio-tools): its rows are left out.\n");
    if (peers && havePraat) {
        for (auto [name, jump, voicing, suffix] :
             {std::tuple{"Praat ac, default costs (path over the whole file)", 0.35, 0.14, "praat"},
              std::tuple{"Praat ac, jump and voicing costs 0 (frame by frame)", 0.0, 0.0,
                         "praat0"}}) {
            std::fprintf(stderr, "%s...\n", name);
            Tracker t(name);
            if (RunPraat(dir, all, jump, voicing, suffix))
                for (const Material& m : all) t.readings.push_back(ReadPraat(m.path, suffix));
            else
                std::printf("praat failed: the row \"%s\" is left out.\n", name);
            t.readings.resize(all.size());
            trackers.push_back(std::move(t));
        }
    }
    if (peers && haveAubio) {
        for (auto [name, method] :
             {std::pair{"aubio yin", "yin"}, std::pair{"aubio yinfft (its default)", "yinfft"}}) {
            std::fprintf(stderr, "%s...\n", name);
            Tracker t(name);
            for (const Material& m : all) t.readings.push_back(RunAubio(m.path, method));
            trackers.push_back(std::move(t));
        }
    }

    std::printf("Every tracker's readings are moved by the shift that fits it best:");
    for (Tracker& t : trackers) {
        t.shift = BestShift(t, all);
        std::printf(" %s %+.0f ms;", t.name.c_str(), 1000.0 * t.shift);
    }
    std::printf("\nFluidR3 keys %d-%d: the partial meter followed %zu of %zu renders.\n", lo, hi,
                followed, recorded.size());
    std::vector<std::string> groups;
    for (const Material& m : all)
        if (std::find(groups.begin(), groups.end(), m.group) == groups.end())
            groups.push_back(m.group);
    for (const std::string& g : groups)
        PrintGroup(g, trackers, all, g.find("synthesizer") != std::string::npos);

    // Where the program's gross errors lie, voice by voice.
    std::printf("\nThe program, voice by voice (gross errors, octave errors, median):\n");
    for (const std::string& g : groups) {
        std::printf("  %s:", g.c_str());
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i].group != g) continue;
            const PitchScore s = Score(trackers[0], all, i, trackers[0].shift);
            if (s.gross == 0 && g.find("FluidR3") != std::string::npos) continue;
            std::printf(" [%s %zu/%zu %zu %.1fc]", all[i].name.c_str(), s.gross, s.voiced, s.octave,
                        s.MedianCents());
        }
        std::printf("\n");
    }
    return 0;
}
