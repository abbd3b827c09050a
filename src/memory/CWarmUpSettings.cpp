/*
 * Checks, scales, writes and reads warm-up settings. IsValid bounds every field, and Scaled turns
 * a duration at 100 % into one at the tempo. ToCommentLine writes the prefix and then key=value
 * tokens. FromCommentLine starts from the defaults and changes a field only when its token parses,
 * and ParseSmall applies the same numeric limits that IsValid uses, so a bad or unknown token
 * leaves that field at its default. The two name tables give the enum words in both directions.
 */
#include "memory/CWarmUpSettings.h"

#include <array>
#include <utility>

#include "base/NoteName.h"

namespace {

// The prefix as a view, used both to write the line's start and to test a line's start when
// reading.
const QByteArrayView kPrefix = CWarmUpSettings::kCommentPrefix;

// IsValid accepts any enum value below the table's size, so each enumerator needs a row here.
constexpr std::array<std::pair<WarmUpDirection, const char*>, 4> kDirections{{
    {WarmUpDirection::Up, "up"},
    {WarmUpDirection::Down, "down"},
    {WarmUpDirection::UpDown, "updown"},
    {WarmUpDirection::DownUp, "downup"},
}};
constexpr std::array<std::pair<WarmUpCue, const char*>, 3> kCues{{
    {WarmUpCue::None, "none"},
    {WarmUpCue::StartNote, "note"},
    {WarmUpCue::Chord, "chord"},
}};

template <class E, size_t N>
const char* NameOf(const std::array<std::pair<E, const char*>, N>& table, E value) {
    for (const auto& [v, name] : table)
        if (v == value) return name;
    // A value missing from the table writes the first row's name, so a direction outside the enum
    // is written as "up".
    return table[0].second;
}

template <class E, size_t N>
bool ParseName(const std::array<std::pair<E, const char*>, N>& table, QByteArrayView text,
               E* value) {
    for (const auto& [v, name] : table) {
        // Names match exactly, case included. With no match, *value is left as it was, which keeps
        // the default in FromCommentLine.
        if (text == QByteArrayView(name)) {
            *value = v;
            return true;
        }
    }
    return false;
}

// A decimal number of at most three digits within [low, high]; no sign, no
// blanks, nothing after it.
bool ParseSmall(QByteArrayView text, int low, int high, int* value) {
    // More than three digits is refused before the loop, which also keeps n small. Leading zeros
    // are accepted, so "050" reads 50.
    if (text.isEmpty() || text.size() > 3) return false;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    // Out of range writes nothing: "0" for step fails kMinStep, and the step keeps its default.
    if (n < low || n > high) return false;
    *value = n;
    return true;
}

bool IsSettingBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

bool CWarmUpSettings::IsValid() const {
    auto within = [](int v, int low, int high) { return v >= low && v <= high; };
    return within(m_nLowNote, 0, 127) && within(m_nHighNote, m_nLowNote, 127) &&
           within(m_nStep, kMinStep, kMaxStep) &&
           within(m_nRepetitions, kMinRepetitions, kMaxRepetitions) &&
           within(m_nGapBeats, 0, kMaxGapBeats) && within(m_nTempoPercent, kMinTempo, kMaxTempo) &&
           within(m_nCueBeats, kMinCueBeats, kMaxCueBeats) &&
           within(m_nCountInBeats, 0, kMaxCountInBeats) &&
           within(int(m_direction), 0, int(kDirections.size()) - 1) &&
           within(int(m_cue), 0, int(kCues.size()) - 1);
}

int64_t CWarmUpSettings::Scaled(int64_t microsAt100) const {
    // A tempo of 0 or below would divide by zero, so it counts as 100 %.
    const int64_t tempo = m_nTempoPercent > 0 ? m_nTempoPercent : 100;
    // Adding half the tempo rounds to the nearest microsecond: 500'000 us at 70 % is (50'000'000 +
    // 35) / 70 = 714'286.
    return (microsAt100 * 100 + tempo / 2) / tempo;
}

QByteArray CWarmUpSettings::ToCommentLine() const {
    QByteArray line = kPrefix.toByteArray();
    auto add = [&line](const char* key, const QByteArray& value) {
        line += ' ';
        line += key;
        line += '=';
        line += value;
    };
    add("low", NoteName(m_nLowNote).toLatin1());
    add("high", NoteName(m_nHighNote).toLatin1());
    add("step", QByteArray::number(m_nStep));
    add("direction", NameOf(kDirections, m_direction));
    add("repeat", QByteArray::number(m_nRepetitions));
    add("gap", QByteArray::number(m_nGapBeats));
    add("tempo", QByteArray::number(m_nTempoPercent));
    add("cue", NameOf(kCues, m_cue));
    add("cuebeats", QByteArray::number(m_nCueBeats));
    add("countin", QByteArray::number(m_nCountInBeats));
    return line;
}

bool CWarmUpSettings::IsCommentLine(QByteArrayView line) {
    // The character after the prefix must be a blank, so "% warmupx" is not a settings line, while
    // "% warmup" alone is.
    return line.startsWith(kPrefix) &&
           (line.size() == kPrefix.size() || IsSettingBlank(line[kPrefix.size()]));
}

CWarmUpSettings CWarmUpSettings::FromCommentLine(QByteArrayView line) {
    CWarmUpSettings s;
    if (!IsCommentLine(line)) return s;
    qsizetype i = kPrefix.size();
    while (i < line.size()) {
        while (i < line.size() && IsSettingBlank(line[i])) ++i;
        const qsizetype start = i;
        while (i < line.size() && !IsSettingBlank(line[i])) ++i;
        const QByteArrayView token = line.sliced(start, i - start);
        const qsizetype eq = token.indexOf('=');
        // Skips a token without '=' (indexOf gives -1), a token that starts with '=', and the
        // empty token that trailing blanks leave.
        if (eq <= 0) continue;
        const QByteArrayView key = token.first(eq);
        const QByteArrayView value = token.sliced(eq + 1);
        // Unknown keys match no branch and are ignored. A repeated key overrides the earlier one
        // only when its value parses.
        if (key == "low" || key == "high") {
            const int note = ParseNoteName(value);
            if (note >= 0) (key == "low" ? s.m_nLowNote : s.m_nHighNote) = note;
        } else if (key == "step") {
            ParseSmall(value, kMinStep, kMaxStep, &s.m_nStep);
        } else if (key == "direction") {
            ParseName(kDirections, value, &s.m_direction);
        } else if (key == "repeat") {
            ParseSmall(value, kMinRepetitions, kMaxRepetitions, &s.m_nRepetitions);
        } else if (key == "gap") {
            ParseSmall(value, 0, kMaxGapBeats, &s.m_nGapBeats);
        } else if (key == "tempo") {
            ParseSmall(value, kMinTempo, kMaxTempo, &s.m_nTempoPercent);
        } else if (key == "cue") {
            ParseName(kCues, value, &s.m_cue);
        } else if (key == "cuebeats") {
            ParseSmall(value, kMinCueBeats, kMaxCueBeats, &s.m_nCueBeats);
        } else if (key == "countin") {
            ParseSmall(value, 0, kMaxCountInBeats, &s.m_nCountInBeats);
        }
    }
    // Low and high are compared only after the whole line is read. With low=C5 and no high, 72 >
    // 60 resets both to 48..60.
    if (s.m_nLowNote > s.m_nHighNote) {
        const CWarmUpSettings defaults;
        s.m_nLowNote = defaults.m_nLowNote;
        s.m_nHighNote = defaults.m_nHighNote;
    }
    return s;
}
