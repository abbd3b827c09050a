// The mode line and the enable and check states of the memory commands.
#include <gtest/gtest.h>

#include "performance/MemoryCommands.h"

namespace memory_commands_test {

namespace {
constexpr Mode kIdle = Mode::Idle, kPlay = Mode::Play, kRecord = Mode::Record;
}

TEST(MemoryCommands, StatusText) {
    struct Row {
        Mode mode;
        int memory;
        QString name;
        QString text;
    };
    // Idle shows the same text whatever the memory and name; otherwise the memory is shown
    // one-based, 2 as (3), and an empty name leaves two spaces before the mode word. A name
    // holding %1 comes out unchanged, so the name is not filled into a further placeholder.
    const Row rows[] = {
        {kIdle, 0, QString(), QStringLiteral("演奏")},
        {kIdle, 4, QStringLiteral("練習"), QStringLiteral("演奏")},
        {kPlay, 2, QString(), QStringLiteral("メモリ情報(3)  再生")},
        {kPlay, 7, QStringLiteral("発声 %1"), QStringLiteral("メモリ情報(8) 発声 %1 再生")},
        {kRecord, 0, QString(), QStringLiteral("メモリ情報(1)  録音")},
        {kRecord, 4, QStringLiteral("練習"), QStringLiteral("メモリ情報(5) 練習 録音")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(MemoryStatusText(row.mode, row.memory, row.name), row.text)
            << int(row.mode) << " " << row.memory;
}

TEST(MemoryCommands, ButtonStates) {
    const int selected = 3;
    // With button 3 selected: Idle gives {true, false} to every button, Play sets the second
    // member only for the selected one, and Record makes the first member false for all.
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(MemoryButtonState(kIdle, selected, n), (CommandState{true, false}));
        EXPECT_EQ(MemoryButtonState(kPlay, selected, n), (CommandState{true, n == selected}));
        EXPECT_EQ(MemoryButtonState(kRecord, selected, n), (CommandState{false, n == selected}));
    }
    // The record button's pair is {false, false} when idle, {true, false} in Play and {true, true}
    // in Record.
    EXPECT_EQ(RecordButtonState(kIdle), (CommandState{false, false}));
    EXPECT_EQ(RecordButtonState(kPlay), (CommandState{true, false}));
    EXPECT_EQ(RecordButtonState(kRecord), (CommandState{true, true}));
}

}  // namespace memory_commands_test
