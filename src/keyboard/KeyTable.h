#pragma once
// Which computer key plays which note. Nineteen keys of the Japanese (JIS)
// layout form an octave and a half from C3 (note 48): the bottom row
// Z X C V B N M , . / ろ gives the white keys C3..F4 and the home row
// S D _ G H J _ L ; _ ] the black keys C#3..F#4. The arrow keys replay the
// last note a semitone lower (left), the same (up, down) or a semitone higher
// (right).
//
// The note keys are bound to physical positions, not to the characters the
// layout puts on them: on Linux desktops (X11 and Wayland) by the X keycode
// that Qt reports as the native scan code, so Z is keycode 52 under any
// layout and the ろ key (keycode 97) and the ] key at the right end of the
// home row (keycode 51) work even though their characters vary. Where the
// platform gives no scan code (0), the key's Qt::Key is used instead.
#include <cstdint>

struct KeyBinding {
    enum class Kind {
        None,      // not a piano key
        Note,      // `value` is the note
        LastNote,  // `value` semitones from the last note: -1, 0 or +1
    };
    Kind kind = Kind::None;
    int value = 0;
    bool operator==(const KeyBinding&) const = default;
};

// The binding of a key: arrow keys by `qtKey` (a Qt::Key value); note keys
// by `nativeScanCode` when it is not 0, else by `qtKey`. A scan code outside
// the table binds nothing, whatever character the layout gives it.
KeyBinding KeyBindingFor(uint32_t nativeScanCode, int qtKey);

// The note a binding plays now: a fixed note, or the last note moved by the
// binding's step and held within 0..127 (left at 0 plays 0, right at 127
// plays 127). -1 for Kind::None.
int KeyBindingNote(const KeyBinding& key, int lastNote);
