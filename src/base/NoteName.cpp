#include "base/NoteName.h"

namespace {
const char* const kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
// Pitch classes of the letters A..G.
constexpr int kLetterClass[7] = {9, 11, 0, 2, 4, 5, 7};
}  // namespace

QString NoteName(int note) {
    if (note < 0 || note > 127) return QString();
    return QString::fromLatin1(kNames[note % 12]) + QString::number(note / 12 - 1);
}

QString DisplayNoteName(int note) {
    return NoteName(note).replace(QLatin1Char('#'), QChar(0x266F));  // ♯
}

int ParseNoteName(QByteArrayView name) {
    qsizetype i = 0;
    if (name.isEmpty()) return -1;
    const char letter = char(name[i++] & ~0x20);  // upper case
    if (letter < 'A' || letter > 'G') return -1;
    int pitchClass = kLetterClass[letter - 'A'];
    if (i < name.size() && (name[i] == '#' || name[i] == 'b'))
        pitchClass += name[i++] == '#' ? 1 : -1;
    bool negative = false;
    if (i < name.size() && name[i] == '-') {
        negative = true;
        ++i;
    }
    // One digit, or two: octaves beyond 9 lie beyond 127 anyway.
    if (i >= name.size() || name.size() - i > 2) return -1;
    int octave = 0;
    for (; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        octave = octave * 10 + (name[i] - '0');
    }
    if (negative) octave = -octave;
    const int note = (octave + 1) * 12 + pitchClass;
    return note >= 0 && note <= 127 ? note : -1;
}
