/*
 * Maps key indices, notes and status-line numbers to client-pixel rectangles and points, and a
 * click back to a note, from small per-octave tables. Each table is indexed by slot mod 7 or by
 * pitch class, and the octave adds 12 semitones or 105 px, so drawing and hit testing share one
 * layout.
 */
#include "keyboard/KeyboardGeometry.h"

namespace KeyboardGeometry {

namespace {
constexpr int kWhiteOffsets[7] = {0, 2, 4, 5, 7, 9, 11};
// Black positions 0, 1, 3, 4, 5 (C#, D#, F#, G#, A#); -1 where none.
constexpr int kBlackOffsets[7] = {1, 3, -1, 6, 8, 10, -1};

constexpr int kKeysTop = 120;
constexpr int kBlackBottom = 150;
constexpr int kWhiteBottom = 174;

// Marker places by pitch class, relative to the octave: x offset, y offset.
constexpr int kMarkerX[12] = {0, 7, 15, 22, 30, 45, 52, 60, 67, 75, 82, 90};
// A y offset of 24 puts a white key's marker at y 156, lower on the key; 0 keeps a black key's
// marker at 132, inside the short black key.
constexpr int kMarkerY[12] = {24, 0, 24, 0, 24, 24, 0, 24, 0, 24, 0, 24};
}  // namespace

QRect WhiteKeyRect(int k) { return QRect(QPoint(20 + 15 * k, kKeysTop), QPoint(32 + 15 * k, 173)); }

QRect BlackKeyRect(int n) { return QRect(QPoint(28 + 15 * n, kKeysTop), QPoint(39 + 15 * n, 149)); }

// The range check runs before the table lookup, so no bad index is read; n = 9 gives 9 % 7 = 2,
// offset -1, so there is no key.
bool HasBlackKey(int n) { return n >= 0 && n < kBlackPlaces && kBlackOffsets[n % 7] >= 0; }

int WhiteOffset(int position) { return kWhiteOffsets[position % 7]; }

int HitTestNote(int x, int y) {
    if (y >= kKeysTop && y < kBlackBottom && x >= 25 && x < 445) {
        // (30, 130): k = 0, offset 1, note 37. A place without a key falls through to the white
        // test below.
        const int k = (x - 25) / 15;
        const int offset = kBlackOffsets[k % 7];
        if (offset >= 0) return kLowestNote + 12 * (k / 7) + offset;
    }
    if (y >= kKeysTop && y < kWhiteBottom && x >= 20 && x < 455) {
        const int k = (x - 20) / 15;
        return kLowestNote + 12 * (k / 7) + kWhiteOffsets[k % 7];
    }
    return -1;
}

bool IsBlackNote(int note) {
    // Adding 12 before the second % keeps negative notes in 0..11: -1 gives 11.
    const int pc = ((note % 12) + 12) % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

QRect MarkerRect(int note) {
    if (note < kLowestNote || note > kHighestNote) return QRect();
    const int octave = note / 12;
    const int pc = note % 12;
    // 105 px an octave; octave 3 (note 36) starts its C marker at x 23.
    const int left = kMarkerX[pc] + 105 * octave - 292;
    const int top = 132 + kMarkerY[pc];
    return QRect(left, top, 7, 12);
}

QPoint WhiteLabelPos(int k) { return QPoint(125 + 15 * k, 180); }

QPoint BlackLabelPos(int n) { return QPoint(133 + 15 * n, 100); }

QRect StatusLabelRect(int line) {
    return QRect(QPoint(30, 10 + 20 * line), QPoint(107, 28 + 20 * line));
}

QRect StatusValueRect(int line, bool labelled, int right) {
    return QRect(QPoint(labelled ? 110 : 80, 10 + 20 * line), QPoint(right, 28 + 20 * line));
}

}  // namespace KeyboardGeometry
