#include "sound/AudioOutputNotices.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <array>
#include <optional>

#include "base/MessageBox.h"
#include "sound/InstrumentNames.h"
#include "sound/WaveOutMessages.h"

namespace {

// What waits for its box, by problem and synthesizer: the reason of each
// report. UI thread only.
std::array<std::array<std::optional<QString>, 2>, 2> g_pending;

QString GeneralMidiName() { return QCoreApplication::translate("CFluidSynthOut", "内蔵 GM 音源"); }

QString SingleText(AudioSynth who, AudioProblem problem) {
    if (who == AudioSynth::BuiltIn)
        return WaveOutMessageText(problem == AudioProblem::OpenFailed ? kMsgWaveOpenFailed
                                                                      : kMsgWaveDeviceLost);
    return problem == AudioProblem::OpenFailed
               ? QCoreApplication::translate("CFluidSynthOut",
                                             "内蔵 GM 音源のオーディオ出力装置を開けませんでした")
               : QCoreApplication::translate(
                     "CFluidSynthOut",
                     "内蔵 GM 音源のオーディオ出力装置が使えなくなりました。音は鳴りません");
}

}  // namespace

AudioOutputNotices::Box AudioOutputNotices::Compose(AudioProblem problem,
                                                    const QString* builtInReason,
                                                    const QString* generalMidiReason) {
    const QString cure = problem == AudioProblem::OpenFailed ? AudioApiHint() : ReopenHint();
    if (!builtInReason || !generalMidiReason) {
        const AudioSynth who = builtInReason ? AudioSynth::BuiltIn : AudioSynth::GeneralMidi;
        const QString* reason = builtInReason ? builtInReason : generalMidiReason;
        return {SingleText(who, problem), WaveOutDetail(reason ? *reason : QString(), cure)};
    }
    Box box;
    box.text = problem == AudioProblem::OpenFailed
                   ? QCoreApplication::translate(
                         "AudioOutputNotices",
                         "オリジナル音源と内蔵 GM 音源のオーディオ出力装置を開けませんでした")
                   : QCoreApplication::translate("AudioOutputNotices",
                                                 "オリジナル音源と内蔵 GM 音源のオーディオ出力装置"
                                                 "が使えなくなりました。音は鳴りません");
    // One reason when both streams were told the same, else each its own.
    QString reasons = *builtInReason;
    if (*builtInReason != *generalMidiReason) {
        reasons.clear();
        if (!builtInReason->isEmpty())
            reasons = OriginalInstrumentName() + QStringLiteral(": ") + *builtInReason;
        if (!generalMidiReason->isEmpty()) {
            if (!reasons.isEmpty()) reasons += QLatin1Char('\n');
            reasons += GeneralMidiName() + QStringLiteral(": ") + *generalMidiReason;
        }
    }
    box.detail = WaveOutDetail(reasons, cure);
    return box;
}

void AudioOutputNotices::Report(AudioSynth who, AudioProblem problem, const QString& reason) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        const Box box = Compose(problem, who == AudioSynth::BuiltIn ? &reason : nullptr,
                                who == AudioSynth::GeneralMidi ? &reason : nullptr);
        ShowMessage(box.text, MessageIcon::Error, box.detail);
        return;
    }
    if (QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(
            app, [who, problem, reason] { Report(who, problem, reason); }, Qt::QueuedConnection);
        return;
    }
    bool waiting = false;
    for (const auto& kind : g_pending)
        for (const auto& r : kind) waiting = waiting || r.has_value();
    g_pending[size_t(problem)][size_t(who)] = reason;
    if (!waiting) QTimer::singleShot(kGatherMs, app, &AudioOutputNotices::Flush);
}

void AudioOutputNotices::Flush() {
    for (AudioProblem problem : {AudioProblem::OpenFailed, AudioProblem::Lost}) {
        auto& kind = g_pending[size_t(problem)];
        if (!kind[0] && !kind[1]) continue;
        const std::optional<QString> builtIn = kind[0], generalMidi = kind[1];
        kind = {};
        const Box box =
            Compose(problem, builtIn ? &*builtIn : nullptr, generalMidi ? &*generalMidi : nullptr);
        ShowMessage(box.text, MessageIcon::Error, box.detail);
    }
}
