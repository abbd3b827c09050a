#include "memory/MemoryCommands.h"

#include <QCoreApplication>

namespace {
constexpr int kIdle = 0;
constexpr int kPlay = 1;
constexpr int kRecord = 2;
}  // namespace

QString MemoryStatusText(int mode, int memoryIndex, const QString& name) {
    const QString number = QString::number(memoryIndex + 1);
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
