#include "performance/MemoryCommands.h"

#include <QCoreApplication>

QString MemoryStatusText(Mode mode, int memoryIndex, const QString& name) {
    const QString number = QString::number(memoryIndex + 1);
    // A memory without a name: the same two blanks in Japanese, and a text
    // of its own, so that English does not show them ("Memory (1) Playback").
    if (name.isEmpty() && mode == Mode::Play)
        return QCoreApplication::translate("MemoryCommands", "メモリ情報(%1)  再生").arg(number);
    if (name.isEmpty() && mode == Mode::Record)
        return QCoreApplication::translate("MemoryCommands", "メモリ情報(%1)  録音").arg(number);
    if (mode == Mode::Play)
        return QCoreApplication::translate("MemoryCommands", "メモリ情報(%1) %2 再生")
            .arg(number, name);
    if (mode == Mode::Record)
        return QCoreApplication::translate("MemoryCommands", "メモリ情報(%1) %2 録音")
            .arg(number, name);
    return QCoreApplication::translate("MemoryCommands", "演奏");
}

CommandState MemoryButtonState(Mode mode, int selectedMemory, int n) {
    return {mode != Mode::Record, mode != Mode::Idle && n == selectedMemory};
}

CommandState RecordButtonState(Mode mode) { return {mode != Mode::Idle, mode == Mode::Record}; }
