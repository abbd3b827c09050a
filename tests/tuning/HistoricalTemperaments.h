#pragma once
// The historical temperaments shipped in data/tuning.txt, each worked out
// from its definition (ratios, or the tempering of its fifths) as pitches in
// cents above C. Shared by the test of the shipped file and the Scala tests,
// which take them as the reference an imported scale must meet.
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace historical {

using Pitches = std::array<double, 12>;  // cents above C, C..B

inline double Cents(double ratio) { return 1200.0 * std::log2(ratio); }

inline const double kFifth = Cents(3.0 / 2.0);
inline const double kPythagoreanComma = Cents(std::pow(3.0, 12) / std::pow(2.0, 19));
inline const double kSyntonicComma = Cents(81.0 / 80.0);

inline Pitches FromRatios(const std::array<std::pair<int, int>, 12>& ratios) {
    Pitches p;
    for (size_t i = 0; i < 12; ++i) p[i] = Cents(double(ratios[i].first) / ratios[i].second);
    return p;
}

// A regular meantone from E-flat to G-sharp: the pitch class k fifths above C
// (k = -3..8) lies k fifths of size `fifth` away, folded into one octave.
inline Pitches Meantone(double fifth) {
    Pitches p;
    for (int k = -3; k <= 8; ++k) {
        const int pc = ((7 * k) % 12 + 12) % 12;
        p[size_t(pc)] = std::fmod(k * fifth + 1200.0 * 12, 1200.0);
    }
    return p;
}

// A circulating temperament: walking up the circle of fifths from C, each
// fifth is pure less the narrowing given for the note it starts from.
inline Pitches Circle(const std::map<int, double>& narrowingFrom) {
    Pitches p{};
    double position = 0.0;
    int pc = 0;
    for (int step = 0; step < 11; ++step) {
        const auto it = narrowingFrom.find(pc);
        position += kFifth - (it == narrowingFrom.end() ? 0.0 : it->second);
        pc = (pc + 7) % 12;
        p[size_t(pc)] = std::fmod(position, 1200.0);
    }
    return p;
}

// Deviations from equal temperament with A at 0.
inline std::array<double, 12> FromEqualWithAAtZero(const Pitches& p) {
    std::array<double, 12> d;
    for (size_t i = 0; i < 12; ++i) d[i] = (p[i] - 100.0 * i) - (p[9] - 900.0);
    return d;
}

enum { C = 0, Cs = 1, D = 2, Ds = 3, E = 4, F = 5, Fs = 6, G = 7, Gs = 8, A = 9, As = 10, B = 11 };

using Ratios = std::array<std::pair<int, int>, 12>;

// The two temperaments given by ratios above C.
inline const Ratios kPythagoreanRatios{{{1, 1},
                                        {2187, 2048},
                                        {9, 8},
                                        {32, 27},
                                        {81, 64},
                                        {4, 3},
                                        {729, 512},
                                        {3, 2},
                                        {6561, 4096},
                                        {27, 16},
                                        {16, 9},
                                        {243, 128}}};
inline const Ratios kJustRatios{{{1, 1},
                                 {16, 15},
                                 {9, 8},
                                 {6, 5},
                                 {5, 4},
                                 {4, 3},
                                 {45, 32},
                                 {3, 2},
                                 {8, 5},
                                 {5, 3},
                                 {16, 9},
                                 {15, 8}}};

struct Expected {
    const char* name;
    Pitches pitches;
    const Ratios* ratios = nullptr;  // where the definition is rational
};

inline std::vector<Expected> Definitions() {
    const double pc = kPythagoreanComma, sc = kSyntonicComma;
    const double schisma = pc - sc;
    return {
        {"ピタゴラス音律", FromRatios(kPythagoreanRatios), &kPythagoreanRatios},
        {"1/4コンマ中全音律", Meantone(Cents(std::pow(5.0, 0.25)))},
        {"1/5コンマ中全音律", Meantone(kFifth - sc / 5)},
        {"1/6コンマ中全音律", Meantone(kFifth - sc / 6)},
        {"ヴェルクマイスター第3", Circle({{C, pc / 4}, {G, pc / 4}, {D, pc / 4}, {B, pc / 4}})},
        {"キルンベルガー第2", Circle({{D, sc / 2}, {A, sc / 2}, {Fs, schisma}})},
        {"キルンベルガー第3",
         Circle({{C, sc / 4}, {G, sc / 4}, {D, sc / 4}, {A, sc / 4}, {Fs, schisma}})},
        {"ヴァロッティ",
         Circle({{F, pc / 6}, {C, pc / 6}, {G, pc / 6}, {D, pc / 6}, {A, pc / 6}, {E, pc / 6}})},
        {"ヤング第2",
         Circle({{C, pc / 6}, {G, pc / 6}, {D, pc / 6}, {A, pc / 6}, {E, pc / 6}, {B, pc / 6}})},
        {"ケルナー", Circle({{C, pc / 5}, {G, pc / 5}, {D, pc / 5}, {A, pc / 5}, {B, pc / 5}})},
        {"純正律", FromRatios(kJustRatios), &kJustRatios},
    };
}

}  // namespace historical
