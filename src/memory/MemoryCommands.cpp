#include "memory/MemoryCommands.h"

#include <QCoreApplication>

namespace {
constexpr int kIdle = 0;
constexpr int kPlay = 1;
constexpr int kRecord = 2;
}  // namespace

QString MemoryStatusText(int mode, int memoryIndex, const QString& name) {
    const QString number = QString::number(memoryIndex + 1);
    // A memory without a name: the same two blanks in Japanese, and a text
    // of its own, so that English does not show them ("Memory (1) Playback").
    if (name.isEmpty() && mode == kPlay)
        return QCoreApplication::translate("MemoryCommands", "メモリ情報(%1)  再生").arg(number);
    if (name.isEmpty() && mode == kRecord)
        return QCoreApplication::translate("MemoryCommands", "メモリ情報(%1)  録音").arg(number);
    if (mode == kPlay)
        return QCoreApplication::translate("MemoryCommands", "メモリ情報(%1) %2 再生")
            .arg(number, name);
    if (mode == kRecord)
        return QCoreApplication::translate("MemoryCommands", "メモリ情報(%1) %2 録音")
            .arg(number, name);
    return QCoreApplication::translate("MemoryCommands", "演奏");
}

CommandState MemoryButtonState(int mode, int selectedMemory, int n) {
    return {mode != kRecord, mode != kIdle && n == selectedMemory};
}

CommandState RecordButtonState(int mode) { return {mode != kIdle, mode == kRecord}; }
