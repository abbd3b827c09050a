#pragma once
// The texts of the wave stream's error boxes, by message number.
#include <QString>

enum WaveOutMessage {
    kMsgWaveFormatRefused = 102,
    kMsgWaveOpenFailed = 103,
    kMsgWaveCloseFailed = 104,
    kMsgWaveMemoryFailed = 105,
};

inline QString WaveOutMessageText(WaveOutMessage number) {
    switch (number) {
        case kMsgWaveFormatRefused:
            return QStringLiteral(
                "オーディオ出力装置がこの形式(44100 Hz, 16 bit, モノラル)に対応していません");
        case kMsgWaveOpenFailed:
            return QStringLiteral("オーディオ出力装置を開けませんでした");
        case kMsgWaveCloseFailed:
            return QStringLiteral("オーディオ出力装置を閉じられませんでした");
        case kMsgWaveMemoryFailed:
            return QStringLiteral("音声バッファのメモリを確保できませんでした");
    }
    return {};
}
