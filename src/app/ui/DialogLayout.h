#pragma once
// What every dialog of the program shares: its Japanese face and the
// conversion of its layout from dialog units to pixels.
//
// A dialog unit is a quarter of the face's average character width
// horizontally and an eighth of its height vertically. For the 9-point
// "ＭＳ Ｐゴシック" (12 px high, 6 px wide on average) that is 1.5 px across
// and 1.5 px down, so the temperament dialog's 187 x 143 units become
// 281 x 215 px. The layouts keep the units; only this scale maps them.
#include <QFont>
#include <QRect>
#include <QSize>

// "ＭＳ Ｐゴシック" where installed, else "IPAPGothic" (the same metrics), 12 px.
QFont DialogFont();

// Pixels of a rectangle given in dialog units.
QRect DialogRect(int x, int y, int cx, int cy);
QSize DialogSize(int cx, int cy);
