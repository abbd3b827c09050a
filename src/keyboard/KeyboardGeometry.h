#pragma once
// Where things are on the keyboard view, in client pixels (x to the right,
// y downwards; a rectangle holds its left and top edges, not its right and
// bottom ones). The drawing and the mouse share these numbers, so a key is
// clicked exactly where it is drawn.
//
// The keyboard spans notes 36 (C2) to 84 (C6): 29 white-key slots 15 px
// apart from x = 20, each key 13 px wide and 54 px high (y 120..173), and 20
// black keys 12 px wide over the top 30 px (y 120..149). Middle C (60) is
// white key 14, at x 230..242.
#include <QPoint>
#include <QRect>
#include <QString>

namespace KeyboardGeometry {

constexpr int kLowestNote = 36;   // C2, white key 0
constexpr int kHighestNote = 84;  // C6, white key 28
constexpr int kWhiteKeys = 29;
constexpr int kBlackPlaces = 28;  // places 0..27; 20 of them hold a key

// The view's client area: the drawing reaches x = 455 (the last white key's
// hit band) and y = 229 (the help line); anything smaller cuts it off.
constexpr int kMinimumWidth = 453;
constexpr int kMinimumHeight = 230;

// White key k (0..28): left 20 + 15k, top 120, 13 x 54 px.
QRect WhiteKeyRect(int k);
// Black-key place n (0..27): left 28 + 15n, top 120, 12 x 30 px. Places with
// n mod 7 = 2 or 6 (between E and F, B and C) hold no key.
QRect BlackKeyRect(int n);
bool HasBlackKey(int n);

// Semitone offset within the octave of white position 0..6 (C D E F G A B).
int WhiteOffset(int position);

// The note under the cursor for a mouse click, -1 for none. The black band
// (y 120..149) is tested first, and for hit testing it sits 5 px right of
// the white slots: black slot k spans x 25 + 15k .. 39 + 15k. Below it, or
// at a black slot without a key, the white slot k spans x 20 + 15k ..
// 34 + 15k (gaps included). (20, 160) -> 36, (30, 130) -> 37,
// (30, 160) -> 36, (450, 130) -> 84, (460, 130) -> -1.
int HitTestNote(int x, int y);

// True for the pitch classes C#, D#, F#, G#, A#.
bool IsBlackNote(int note);

// The 7 x 12 px sounding marker of `note`, 3 px inside a white key and 36 px
// below the keys' top, or 2 px inside a black key and 12 px below: note 36 ->
// x 23..29, y 156..167; note 37 -> x 30..36, y 132..143. A null rectangle for
// notes off the keyboard (below 36, above 84).
QRect MarkerRect(int note);

// Computer-key labels, one character a key of the octave from C3 (note 48):
// under white keys 7..17 at (125 + 15k, 180) and over black places 7..17 at
// (133 + 15n, 100), a blank where there is no black key.
inline const QString kWhiteKeyLabels = QStringLiteral("ZXCVBNM,./\\");
inline const QString kBlackKeyLabels = QStringLiteral("SD GHJ L; ]");
QPoint WhiteLabelPos(int k);  // k = 0..10
QPoint BlackLabelPos(int n);  // n = 0..10

// Status line i (0..3 the four status lines, 10 the help line): the label box
// spans x 30..107 and the value box x 110..`right`, both y 10 + 20i ..
// 28 + 20i. A line without a label has no label box, and its value box
// starts at 80. The value boxes end at x 369, unless a text needs more room
// (the English "Built-in synthesizer (no audio output)"): then they reach
// as far as that text needs, up to x 454, where the keyboard ends.
constexpr int kStatusValueRight = 369;
constexpr int kWidestStatusValueRight = 454;
QRect StatusLabelRect(int line);
QRect StatusValueRect(int line, bool labelled, int right = kStatusValueRight);
constexpr int kMemoryStatusLine = 3;
constexpr int kHelpLine = 10;

}  // namespace KeyboardGeometry
