#include "memory/CMemoryReader.h"

#include <QStringDecoder>
#include <cstring>

namespace {
// Shift_JIS lead bytes of two-byte characters: 0x81-0x9F and 0xE0-0xFC.
bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Cuts `bytes` so that it does not end in the first half of a two-byte
// character, for a name line longer than the bytes kept of it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The line every document of the program begins with.
constexpr QByteArrayView kHeaderPrefix("% Kanvoxer DATA");

qsizetype WholeCharacters(const QByteArray& bytes) {
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype width = IsLeadByte(uint8_t(bytes[i])) ? 2 : 1;
        if (i + width > bytes.size()) break;
        i += width;
    }
    return i;
}
}  // namespace

CMemoryReader::CMemoryReader(const MemoryArray& memories) {
    for (size_t n = 0; n < m_memories.size(); ++n) {
        const CPhrase& phrase = *memories[n];
        Memory& memory = m_memories[n];
        memory.events = phrase.m_events;
        memory.times = phrase.m_times;
        memory.count = phrase.m_nCount;
        memory.firstPitchClass = phrase.m_nFirstPitchClass;
        memory.name = phrase.m_strName;
        memory.warmUp = phrase.m_warmUp;
    }
}

void CMemoryReader::Feed(QByteArrayView bytes) {
    if (Done() || bytes.isEmpty()) return;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    // A NUL byte ends the reading: no text document holds one.
    const char* nul = static_cast<const char*>(std::memchr(p, 0, size_t(bytes.size())));
    FeedLines(p, nul ? nul : end);
    if (nul && !Done()) m_bNul = true;
}

void CMemoryReader::FeedLines(const char* p, const char* const end) {
    while (p < end && !Done()) {
        // Lines whose remaining bytes change nothing are skipped at memchr
        // speed: comments, events lines once the memory is full (and that
        // has been noted), over-long names.
        const bool skipping = (m_line == Line::Comment && !m_bWarmUpLine && !m_bHeaderLine) ||
                              (m_line == Line::Events && m_nSlot >= int(Current().events.size()) &&
                               m_bPastCapacityNoted) ||
                              (m_line == Line::Name && m_name.size() > kMaxNameBytes);
        if (skipping) {
            const void* lineEnd = std::memchr(p, '\n', size_t(end - p));
            if (!lineEnd) return;
            p = static_cast<const char*>(lineEnd);
        }
        const char c = *p++;
        if (c == '\n') {
            EndLine();
            ++m_nLine;
            continue;
        }
        switch (m_line) {
            case Line::Start:
                BeginLine(c);
                break;
            case Line::StartCR:
                // A CR that does not end the line is part of an events line.
                BeginEvents();
                PutEvents('\r');
                PutEvents(c);
                break;
            case Line::Comment:
                PutComment(c);
                break;
            case Line::PitchClass:
                m_word.Put(c);
                if (m_wordText.size() <= kMaxProblemText) m_wordText.append(c);
                break;
            case Line::Name:
                m_name.append(c);  // one byte past the limit marks the cut
                break;
            case Line::Events:
                PutEvents(c);
                break;
        }
    }
}

void CMemoryReader::Finish() {
    if (m_line != Line::Start && !Done()) EndLine();
}

void CMemoryReader::BeginLine(char c) {
    switch (c) {
        case '%':
            m_line = Line::Comment;
            m_comment = "%";
            m_bWarmUpLine = true;
            m_bHeaderLine = true;
            break;
        case '$':
            m_line = Line::PitchClass;
            m_word.Reset();
            m_wordText.clear();
            break;
        case '!':
            m_line = Line::Name;
            m_name.clear();
            break;
        case '\r':
            m_line = Line::StartCR;  // an empty CR LF line, or an events line
            break;
        default:
            BeginEvents();
            PutEvents(c);
            break;
    }
}

void CMemoryReader::BeginEvents() {
    m_line = Line::Events;
    m_nSlot = 0;
    m_bInTime = false;
    m_word.Reset();
    m_time.Reset();
    m_wordText.clear();
    m_timeText.clear();
    m_bPastCapacityNoted = false;
    if (m_bAfterPitchClass) Current().count = 0;
}

void CMemoryReader::PutEvents(char c) {
    Memory& memory = Current();
    if (m_nSlot >= int(memory.events.size())) {
        // The memory is full. What follows is left out, and that is noted
        // once, unless it is only the line's end.
        if (!m_bPastCapacityNoted && !IsBlank(c)) {
            Note(Problem::Kind::TooManyPairs, QByteArray());
            m_bPastCapacityNoted = true;
        }
        return;
    }
    if (c != ',') {
        // One byte past the limit marks the cut.
        QByteArray& text = m_bInTime ? m_timeText : m_wordText;
        if (text.size() <= kMaxProblemText) text.append(c);
        (m_bInTime ? m_time : m_word).Put(c);
        return;
    }
    if (!m_bInTime) {
        m_nWord = m_word.Value();
        m_bInTime = true;
        return;
    }
    memory.events[size_t(m_nSlot)] = m_nWord;
    memory.times[size_t(m_nSlot)] = m_time.Value();
    memory.count = ++m_nSlot;
    if (m_word.IsWhole() && m_time.IsWhole()) m_bUnderstood = true;
    if (!m_word.IsWhole()) Note(Problem::Kind::BadWord, m_wordText);
    if (!m_time.IsWhole()) Note(Problem::Kind::BadTime, m_timeText);
    m_word.Reset();
    m_time.Reset();
    m_wordText.clear();
    m_timeText.clear();
    m_bInTime = false;
}

void CMemoryReader::PutComment(char c) {
    m_comment.append(c);
    const qsizetype n = m_comment.size();
    // Whether the line still begins as `prefix` does, now that its n-th
    // byte has come.
    const auto follows = [&](QByteArrayView prefix) {
        return n > prefix.size() || prefix[n - 1] == c;
    };
    if (m_bHeaderLine && !follows(kHeaderPrefix)) m_bHeaderLine = false;
    if (m_bHeaderLine && n == kHeaderPrefix.size()) {
        m_bUnderstood = true;
        m_bHeaderLine = false;
    }
    // Off the prefix, or too long: no warm-up line.
    if (m_bWarmUpLine &&
        (!follows(QByteArrayView(CWarmUpSettings::kCommentPrefix)) || n > kMaxWarmUpBytes))
        m_bWarmUpLine = false;
    // An ordinary comment, skipped from here on.
    if (!m_bWarmUpLine && !m_bHeaderLine) m_comment.clear();
}

void CMemoryReader::EndEvents() {
    Current().warmUp = m_bHasWarmUp ? m_warmUp : CWarmUpSettings();
    m_bHasWarmUp = false;
    m_bAfterPitchClass = false;
    ++m_nCurrent;
}

void CMemoryReader::EndLine() {
    switch (m_line) {
        case Line::Start:
        case Line::StartCR:
            // The writer writes a memory without events as an empty line after
            // its $ line; any other empty line means nothing.
            if (m_bAfterPitchClass) {
                Current().count = 0;
                EndEvents();
            }
            break;
        case Line::Comment:
            if (m_bWarmUpLine && CWarmUpSettings::IsCommentLine(m_comment)) {
                m_warmUp = CWarmUpSettings::FromCommentLine(m_comment);
                m_bHasWarmUp = true;
                m_bUnderstood = true;
            }
            m_bWarmUpLine = false;
            m_bHeaderLine = false;
            m_comment.clear();
            break;
        case Line::PitchClass:
            // A pitch class is 0..11; playback picks the turned temperament
            // from it, so a stray "$1f" must not push that out of range.
            Current().firstPitchClass = int(m_word.Value() % 12);
            m_bAfterPitchClass = true;
            if (m_word.IsWhole())
                m_bUnderstood = true;
            else
                Note(Problem::Kind::BadPitchClass, m_wordText);
            break;
        case Line::Name: {
            QByteArray bytes = m_name;
            if (bytes.size() > kMaxNameBytes)
                bytes.truncate(WholeCharacters(bytes.left(kMaxNameBytes)));
            else if (bytes.endsWith('\r'))
                bytes.chop(1);
            QStringDecoder decoder("windows-31j");
            Current().name = decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
            m_name.clear();
            m_bUnderstood = true;
            break;
        }
        case Line::Events:
            // A word without its time, or a pair without its closing comma:
            // the reader has always left such an end out.
            if (m_bInTime)
                Note(Problem::Kind::Unpaired, m_wordText + ',' + m_timeText);
            else if (!m_word.IsBlank())
                Note(Problem::Kind::Unpaired, m_wordText);
            EndEvents();
            break;
    }
    m_line = Line::Start;
}

void CMemoryReader::Note(Problem::Kind kind, const QByteArray& text) {
    ++m_nProblems;
    if (m_problems.size() >= kMaxProblems) return;
    const bool cut = text.size() > kMaxProblemText;
    m_problems.push_back(
        {m_nLine, kind, cut ? text.left(WholeCharacters(text.left(kMaxProblemText))) : text, cut});
}

void CMemoryReader::CommitTo(MemoryArray& memories) const {
    for (size_t n = 0; n < m_memories.size(); ++n) {
        CPhrase& phrase = *memories[n];
        const Memory& memory = m_memories[n];
        std::unique_lock<std::recursive_mutex> guard;
        if (phrase.m_pLock) guard = std::unique_lock<std::recursive_mutex>(*phrase.m_pLock);
        phrase.m_events = memory.events;
        phrase.m_times = memory.times;
        phrase.m_nCount = memory.count;
        phrase.m_nFirstPitchClass = memory.firstPitchClass;
        phrase.m_strName = memory.name;
        phrase.m_warmUp = memory.warmUp;
    }
}
