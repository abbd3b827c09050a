#pragma once
// The texts of the wave stream's error boxes, by message number.
#include <QCoreApplication>
#include <QString>

enum WaveOutMessage {
    kMsgWaveFormatRefused = 102,
    kMsgWaveOpenFailed = 103,
    kMsgWaveCloseFailed = 104,
    kMsgWaveMemoryFailed = 105,
    kMsgWaveDeviceLost = 106,  // the audio server went away under the running stream
};

inline QString WaveOutMessageText(WaveOutMessage number) {
    switch (number) {
        case kMsgWaveFormatRefused:
            return QStringLiteral(
                "オーディオ出力装置がこの形式(44100 Hz, 16 bit, モノラル)に対応していません");
        case kMsgWaveOpenFailed:
            return QCoreApplication::translate("WaveOut", "オーディオ出力装置を開けませんでした");
        case kMsgWaveCloseFailed:
            return QCoreApplication::translate("WaveOut",
                                               "オーディオ出力装置を閉じられませんでした");
        case kMsgWaveMemoryFailed:
            return QCoreApplication::translate("WaveOut",
                                               "音声バッファのメモリを確保できませんでした");
        case kMsgWaveDeviceLost:
            return QCoreApplication::translate(
                "WaveOut", "オーディオ出力装置が使えなくなりました。音は鳴りません");
    }
    return {};
}

// The status line's mark on a synthesizer whose sound goes nowhere: its audio
// output did not open or was lost, and it plays on the null device.
inline QString NoAudioOutputMark() {
    return QCoreApplication::translate("WaveOut", "（オーディオ出力なし）");
}

// The cure under an open that failed: another audio system.
inline QString AudioApiHint() {
    return QCoreApplication::translate(
        "WaveOut",
        "別のオーディオシステムで鳴らすには、--audio-api=pulse、alsa、jack のいずれかを付けて"
        "起動してください。");
}

// The cure under a lost device: it is opened again later.
inline QString ReopenHint() {
    return QCoreApplication::translate(
        "WaveOut",
        "「MIDI デバイス の選択」を閉じたとき、または次に起動したときに、もう一度開きます。");
}

// The detail of a box: the audio system's own words (when it gave any), then
// the cure.
inline QString WaveOutDetail(const QString& reason, const QString& cure) {
    return reason.isEmpty() ? cure : reason + QStringLiteral("\n\n") + cure;
}
