#pragma once
// What the memory and record commands show, as plain functions of the
// performance mode and the memory selection, so
// that the view recomputes every action's state from one place.
#include <QString>

#include "performance/Mode.h"

struct CommandState {
    bool enabled = false;
    bool checked = false;
    bool operator==(const CommandState&) const = default;
};

// The mode line, status line 3 ("状態"): "演奏" in Idle,
// "メモリ情報(3)  再生" in Play with memory index 2 and no name (the empty
// name leaves two blanks), "メモリ情報(3) 練習 録音" in Record with the name
// "練習".
QString MemoryStatusText(Mode mode, int memoryIndex, const QString& name);

// Memory command n (0..7): enabled outside Record; checked when it is the
// selected memory in Play or Record. The selection cannot change in Record,
// so keeping the Play check there is the same as leaving it as it was.
CommandState MemoryButtonState(Mode mode, int selectedMemory, int n);

// Record command: disabled in Idle, enabled in Play and Record, checked in
// Record.
CommandState RecordButtonState(Mode mode);
