#pragma once
// Note names as singers and the warm-up settings write them: a letter, "#"
// for a sharp, and the octave in which 60 is C4 and 69 is A4. 0 is "C-1",
// 61 "C#4", 127 "G9".
#include <QByteArrayView>
#include <QString>

QString NoteName(int note);

// The same name as windows show it, with the sharp sign: "C♯4".
QString DisplayNoteName(int note);

// The note a name stands for, -1 for anything else. The letter may be lower
// case, and "b" after it is a flat ("Db4" is 61, "Cb4" is 59); the result
// must lie within 0..127 ("G#9" does not).
int ParseNoteName(QByteArrayView name);
