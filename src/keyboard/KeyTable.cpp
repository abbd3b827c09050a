/*
 * Maps a pressed key to a piano note. Arrow keys, found by Qt key code, become a step from the
 * last note. The nineteen table rows give fixed notes 48 through 66, and KeyBindingNote turns
 * either binding into the note to play.
 */
#include "keyboard/KeyTable.h"

#include <Qt>
#include <algorithm>

namespace {

struct KeyRow {
    uint32_t scanCode;  // X keycode = evdev code + 8
    int qtKey;          // the key's character on a JIS layout, unshifted
    int note;
};

constexpr KeyRow kKeys[] = {
    {52, Qt::Key_Z, 48},         {39, Qt::Key_S, 49},      {53, Qt::Key_X, 50},
    {40, Qt::Key_D, 51},         {54, Qt::Key_C, 52},      {55, Qt::Key_V, 53},
    {42, Qt::Key_G, 54},         {56, Qt::Key_B, 55},      {43, Qt::Key_H, 56},
    {57, Qt::Key_N, 57},         {44, Qt::Key_J, 58},      {58, Qt::Key_M, 59},
    {59, Qt::Key_Comma, 60},     {46, Qt::Key_L, 61},      {60, Qt::Key_Period, 62},
    {47, Qt::Key_Semicolon, 63}, {61, Qt::Key_Slash, 64},  {97, Qt::Key_Backslash, 65},
    {51, Qt::Key_BracketRight, 66},
};

}  // namespace

KeyBinding KeyBindingFor(uint32_t nativeScanCode, int qtKey) {
    switch (qtKey) {
        // Arrows are checked before the table, so they bind by Qt key even when a scan code is
        // given.
        case Qt::Key_Left: return {KeyBinding::Kind::LastNote, -1};
        case Qt::Key_Up:
        case Qt::Key_Down: return {KeyBinding::Kind::LastNote, 0};
        case Qt::Key_Right: return {KeyBinding::Kind::LastNote, +1};
        default: break;
    }
    for (const KeyRow& row : kKeys) {
        // A nonzero scan code decides alone: scan code 52 finds 48 whatever qtKey is, and only
        // with scan code 0 is the Qt key compared.
        if (nativeScanCode != 0 ? row.scanCode == nativeScanCode : row.qtKey == qtKey)
            return {KeyBinding::Kind::Note, row.note};
    }
    return {};
}

int KeyBindingNote(const KeyBinding& key, int lastNote) {
    switch (key.kind) {
        case KeyBinding::Kind::Note: return key.value;
        // Last note 60 with left gives 59; last note 127 with right gives 128, clamped to 127.
        case KeyBinding::Kind::LastNote: return std::clamp(lastNote + key.value, 0, 127);
        case KeyBinding::Kind::None: break;
    }
    return -1;
}
