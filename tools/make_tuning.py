#!/usr/bin/env python3
"""Writes data/tuning.txt, the temperament definitions shipped with the program.

Every table is computed here from its definition (frequency ratios, or the
tempering of each fifth of the circle in fractions of a comma), not copied
from a printed table, so that a definition can be checked against its source
and a new one added in a few lines. Each table is given as cents away from
equal temperament for C, C#, D, ... B, moved as a whole so that A is 0: the
base frequency then remains the pitch of A4 in every temperament.

The file is Shift_JIS (code page 932) with CR LF line ends, as the program
reads it. Run from anywhere:  python3 tools/make_tuning.py
"""

import math
import pathlib
from fractions import Fraction


def cents(ratio):
    return 1200.0 * math.log2(float(ratio))


PURE_FIFTH = cents(Fraction(3, 2))              # 701.955 cents
PYTHAGOREAN_COMMA = cents(Fraction(531441, 524288))  # 3^12 / 2^19 = 23.460 cents
SYNTONIC_COMMA = cents(Fraction(81, 80))        # 21.506 cents
SCHISMA = PYTHAGOREAN_COMMA - SYNTONIC_COMMA    # 1.954 cents

# The circle of fifths upward from C, as pitch classes (0 = C): the i-th
# fifth of a circle runs from CIRCLE[i] to CIRCLE[i + 1].
CIRCLE = [0, 7, 2, 9, 4, 11, 6, 1, 8, 3, 10, 5]
FIFTH_NAMES = ["C-G", "G-D", "D-A", "A-E", "E-B", "B-F#",
               "F#-C#", "C#-G#", "G#-D#", "D#-A#", "A#-F", "F-C"]


def from_fifths(narrowing):
    """Pitch classes C..B in cents above C, for a circle of fifths whose
    i-th fifth (FIFTH_NAMES) is narrower than pure by narrowing[i] cents. The
    circle closes only when the narrowings add up to the Pythagorean comma."""
    assert len(narrowing) == 12
    assert abs(sum(narrowing) - PYTHAGOREAN_COMMA) < 1e-9, sum(narrowing)
    pitch = [0.0] * 12
    position = 0.0
    for i in range(11):
        position += PURE_FIFTH - narrowing[i]
        pitch[CIRCLE[i + 1]] = position % 1200.0
    return pitch


def from_ratios(ratios):
    return [cents(r) for r in ratios]


def tempered(names_and_amounts):
    """A narrowing list from {"C-G": amount, ...}; fifths not named are pure."""
    narrowing = [0.0] * 12
    for name, amount in names_and_amounts.items():
        narrowing[FIFTH_NAMES.index(name)] = amount
    return narrowing


def meantone(fraction):
    """Regular meantone: every fifth from E-flat to G-sharp narrowed by
    `fraction` of the syntonic comma; the wolf G#-Eb takes what is left."""
    narrowing = [fraction * SYNTONIC_COMMA] * 12
    wolf = FIFTH_NAMES.index("G#-D#")
    narrowing[wolf] = PYTHAGOREAN_COMMA - 11 * fraction * SYNTONIC_COMMA
    return narrowing


def deviations(pitch):
    """Cents away from equal temperament, moved so that A (9) is 0."""
    raw = [pitch[p] - 100.0 * p for p in range(12)]
    return [d - raw[9] for d in raw]


PC = PYTHAGOREAN_COMMA
SC = SYNTONIC_COMMA

# name, comment lines (Japanese, for the reader of the file), pitches C..B.
TEMPERAMENTS = [
    ("ピタゴラス音律",
     ["純正5度(3:2)を E♭ から G♯ まで11回重ねた音律。",
      "G♯-E♭ の5度がピタゴラス・コンマ(23.5セント)狭いウルフ。"],
     from_ratios([Fraction(1), Fraction(2187, 2048), Fraction(9, 8), Fraction(32, 27),
                  Fraction(81, 64), Fraction(4, 3), Fraction(729, 512), Fraction(3, 2),
                  Fraction(6561, 4096), Fraction(27, 16), Fraction(16, 9), Fraction(243, 128)])),
    ("1/4コンマ中全音律",
     ["E♭ から G♯ までの5度をシントニック・コンマの1/4ずつ狭めた中全音律(5度 = 5^(1/4))。",
      "長3度 C-E などが純正(5:4)。G♯-E♭ がウルフ。"],
     from_fifths(meantone(1 / 4))),
    ("1/5コンマ中全音律",
     ["E♭ から G♯ までの5度をシントニック・コンマの1/5ずつ狭めた中全音律。G♯-E♭ がウルフ。"],
     from_fifths(meantone(1 / 5))),
    ("1/6コンマ中全音律",
     ["E♭ から G♯ までの5度をシントニック・コンマの1/6ずつ狭めた中全音律。G♯-E♭ がウルフ。"],
     from_fifths(meantone(1 / 6))),
    ("ヴェルクマイスター第3",
     ["ヴェルクマイスター第3技法(1691)。5度 C-G, G-D, D-A, B-F♯ を",
      "ピタゴラス・コンマの1/4ずつ狭め、残りの8つの5度は純正。"],
     from_fifths(tempered({"C-G": PC / 4, "G-D": PC / 4, "D-A": PC / 4, "B-F#": PC / 4}))),
    ("キルンベルガー第2",
     ["キルンベルガー第2(1771)。5度 D-A, A-E をシントニック・コンマの1/2ずつ狭め(C-E が純正長3度)、",
      "F♯-C♯ をスキスマ(2.0セント)狭める。残りの5度は純正。"],
     from_fifths(tempered({"D-A": SC / 2, "A-E": SC / 2, "F#-C#": SCHISMA}))),
    ("キルンベルガー第3",
     ["キルンベルガー第3(1779)。5度 C-G, G-D, D-A, A-E をシントニック・コンマの1/4ずつ狭め",
      "(C-E が純正長3度)、F♯-C♯ をスキスマ狭める。残りの5度は純正。"],
     from_fifths(tempered({"C-G": SC / 4, "G-D": SC / 4, "D-A": SC / 4, "A-E": SC / 4,
                           "F#-C#": SCHISMA}))),
    ("ヴァロッティ",
     ["ヴァロッティ。5度 F-C, C-G, G-D, D-A, A-E, E-B をピタゴラス・コンマの1/6ずつ狭め、",
      "残りの6つの5度は純正。"],
     from_fifths(tempered({"F-C": PC / 6, "C-G": PC / 6, "G-D": PC / 6, "D-A": PC / 6,
                           "A-E": PC / 6, "E-B": PC / 6}))),
    ("ヤング第2",
     ["ヤングの第2音律(1799)。ヴァロッティを5度ひとつ上へずらした形で、5度 C-G, G-D, D-A,",
      "A-E, E-B, B-F♯ をピタゴラス・コンマの1/6ずつ狭め、残りの6つの5度は純正。"],
     from_fifths(tempered({"C-G": PC / 6, "G-D": PC / 6, "D-A": PC / 6, "A-E": PC / 6,
                           "E-B": PC / 6, "B-F#": PC / 6}))),
    ("ケルナー",
     ["ケルナーのバッハ音律(1977)。5度 C-G, G-D, D-A, A-E, B-F♯ をピタゴラス・コンマの1/5ずつ",
      "狭め、残りの7つの5度は純正。"],
     from_fifths(tempered({"C-G": PC / 5, "G-D": PC / 5, "D-A": PC / 5, "A-E": PC / 5,
                           "B-F#": PC / 5}))),
    ("純正律",
     ["ハ長調の5リミット純正律。C を 1 として C♯ 16/15, D 9/8, E♭ 6/5, E 5/4, F 4/3,",
      "F♯ 45/32, G 3/2, G♯ 8/5, A 5/3, B♭ 16/9, B 15/8。"],
     from_ratios([Fraction(1), Fraction(16, 15), Fraction(9, 8), Fraction(6, 5),
                  Fraction(5, 4), Fraction(4, 3), Fraction(45, 32), Fraction(3, 2),
                  Fraction(8, 5), Fraction(5, 3), Fraction(16, 9), Fraction(15, 8)])),
]

HEADER = [
    "カンヴォクサ 音律定義ファイル (tuning.txt)",
    "",
    "1行に1つの音律を書きます。はじめに名前、続けて C C♯ D D♯ E F F♯ G G♯ A A♯ B の",
    "12音それぞれの、平均律からのずれをセント(半音の1/100)で書きます。",
    "  ・名前と値は半角スペースかタブで区切ります。名前に空白は使えません。",
    "  ・値には小数や符号、指数(1e1 = 10)も使えます。数でない値は0になります。",
    "  ・値が12個に足りないときは残りが0、13個目からは読みません。",
    "  ・「#」で始まる行と空行は読み飛ばします。",
    "  ・平均律(すべて0)は組み込みで、一覧の先頭にいつも表示されます。",
    "",
    "内蔵音源は書かれた値をそのまま使います。MIDI音源へは四捨五入した整数セントを",
    "スケール・チューニング(GS)で送ります。送れる範囲は -64 から +63 セントで、",
    "範囲の外の値はその端の値になります。",
    "",
    "ここにある音律は、どれも A(ラ)を0セントにしてあります。そのため、基準音の設定で",
    "決めた周波数(440Hz など)がそのまま A4 の高さになります。",
    "この一覧は tools/make_tuning.py が各音律の定義(周波数比や、5度を狭める量)から",
    "計算して書き出したものです。自分の音律を書き足すこともできます。",
]

COLUMNS = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]


def format_value(value):
    text = "%.2f" % value
    return "0.00" if text == "-0.00" else text


def render():
    lines = ["# " + line if line else "#" for line in HEADER]
    lines.append("#")
    lines.append("# 名前" + "".join("%8s" % c for c in COLUMNS))
    for name, comments, pitch in TEMPERAMENTS:
        values = deviations(pitch)
        assert all(-63.5 < v < 63.5 for v in values), (name, values)
        assert abs(values[9]) < 1e-9
        lines.append("")
        lines.extend("# " + c for c in comments)
        lines.append(name + "".join("%8s" % format_value(v) for v in values))
    return "\r\n".join(lines) + "\r\n"


def main():
    # The 1/4-comma meantone fifth is 5^(1/4) exactly: a check of the comma
    # arithmetic above against the ratio definition.
    assert abs((PURE_FIFTH - SC / 4) - cents(5 ** 0.25)) < 1e-9
    # Pythagorean as a circle of pure fifths with the wolf at G#-Eb must agree
    # with its ratio table.
    wolf = tempered({"G#-D#": PC})
    assert all(abs(a - b) < 1e-9 for a, b in zip(from_fifths(wolf), TEMPERAMENTS[0][2]))
    out = pathlib.Path(__file__).resolve().parent.parent / "data" / "tuning.txt"
    out.write_bytes(render().encode("cp932"))
    print("wrote", out)


if __name__ == "__main__":
    main()
