#pragma once
// What every dialog of the program shares: its Japanese face, the conversion
// of its layout from dialog units to pixels, and the last step that makes
// every text fit its control.
//
// A dialog unit is a quarter of the dialog font's average character width
// horizontally and an eighth of its height vertically, measured the way the
// original platform measures them: the average width is that of the 52
// letters A..Z a..z, halved and rounded ((width / 26 + 1) / 2), the height is
// ascent + descent. For the 12 px "IPAPGothic" the letters are 369 px wide and
// the face 13 px high: 7 by 13, so a unit is 1.75 px across and 1.625 px
// down, and the temperament dialog's 187 x 143 units become 327 x 232 px.
// The layouts keep the units; only the face decides the pixels, so a wider
// face gets wider controls.
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

class QLabel;
class QWidget;

// "ＭＳ Ｐゴシック" where installed, else "IPAPGothic" (the same metrics), 12 px.
QFont DialogFont();

// The base units of a face: average character width and height, in pixels.
struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};
DialogBaseUnits MeasureDialogBaseUnits(const QFont& font);

// Pixels of a rectangle or a size given in dialog units, in `font`'s units.
// Each edge is converted on its own and rounded to the nearest pixel, so
// controls that touch in units touch in pixels.
QRect DialogRect(const QFont& font, int x, int y, int cx, int cy);
QSize DialogSize(const QFont& font, int cx, int cy);
// The same in DialogFont()'s units.
QRect DialogRect(int x, int y, int cx, int cy);
QSize DialogSize(int cx, int cy);

// The last step of a dialog's construction, once its texts are set: a label
// or check box whose text is wider than the control grows, on the side its
// alignment leaves free, where no other control and no dialog edge is in the
// way; one that still does not fit (or is too low for its text) gets a
// smaller face, down to 10 px and no smaller. One that does not fit even
// so grows on either side where there is room, and else the dialog widens
// to make room for it. No text is drawn smaller than 10 px: below that it
// no longer reads.
void FitDialogTexts(QWidget* dialog);

// For a cell of a fixed size whose text changes (the temperament dialog's
// cents): shrinks the cell's face, down to 10 px, until `widest`, the
// widest text it will show, fits. Nothing changes when it fits already.
void FitCellFont(QLabel* cell, const QString& widest);
