#pragma once
// Reads a memory document a chunk at a time into a copy of the eight
// memories, so that nothing reaches the real memories until the whole file
// has been read (CommitTo). Memory use does not depend on the file: one line
// of 100 MB is scanned like any other, and the work is linear in its bytes.
//
// Lines (CR LF or LF), by their first character:
//   %   comment: the header and the "% メモリn" lines; a comment that begins
//       "% warmup" holds the warm-up settings of the current memory
//       (memory/CWarmUpSettings.h), which take effect with that memory's
//       events line: a memory whose events line has no such line before it
//       gets the default settings. Any reader that takes every % line for a
//       comment reads the same memories from the same file.
//   $   first pitch class of the current memory, hexadecimal ("$4")
//   !   name of the current memory, Shift_JIS, kept up to 1000 bytes
//   any other: events of the current memory, "word,time," pairs with the word
//       in hexadecimal and the time in decimal ("7f0490,500,"), at most as
//       many pairs as the memory holds slots (1000); then the next memory
//       becomes current.
// The line that follows a $ line (after any % or ! lines) is that memory's
// events line even when it is empty: the count becomes the number of pairs on
// it, 0 for an empty line. This is how a memory with no events comes back
// from the file that wrote it. Elsewhere an empty line is passed over, and an
// events line without a complete pair leaves the memory's events as they are
// but still moves on. Reading stops after the eighth events line.
//
// Every byte string reads, but not every one is a memory document: a file
// with a NUL byte before the end of what is read (a picture, a UTF-16 text),
// or one without a single line the reader understands (a header
// "% Kanvoxer DATA", a warm-up line, a $ line holding a number, a ! line, an
// events line with at least one whole pair), is none (IsDocument). So a file
// without the header still reads, but a letter or a list of notes does not.
//
// Broken fields are read as strtoul reads them (memory/CUnsignedField.h: "zz"
// as 0, "12ms" as 12) and stay in the memory, as every reader of the format
// has done; each is also noted with its line (Problems), so that the user
// learns which events did not come back as written.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "memory/CUnsignedField.h"
#include "memory/CWarmUpSettings.h"
#include "memory/PhraseSet.h"

class CMemoryReader {
public:
    // Starts from the memories' present contents: what the file does not
    // mention stays as it is. All eight memories must exist.
    explicit CMemoryReader(const MemoryArray& memories);

    // A line that did not read as written. `text` is the start of what
    // stood there (at most kMaxProblemText bytes and whole characters,
    // Shift_JIS as in the file).
    struct Problem {
        enum class Kind {
            BadWord,        // an event word that is no hexadecimal number
            BadTime,        // a time that is no decimal number
            Unpaired,       // text at the end of an events line that makes no pair
            TooManyPairs,   // pairs beyond the memory's 1000 slots, left out
            BadPitchClass,  // a $ line whose rest is no hexadecimal number
        };
        qint64 line = 0;  // from 1
        Kind kind = Kind::BadWord;
        QByteArray text;
        bool cut = false;  // more stood there than `text`
        bool operator==(const Problem&) const = default;
    };
    static constexpr qsizetype kMaxProblemText = 24;
    // The problems kept, in the order of the file; any beyond this are only
    // counted, so a file of a million broken fields costs no more memory.
    static constexpr size_t kMaxProblems = 20;

    void Feed(QByteArrayView bytes);
    // Ends a last line that has no line break.
    void Finish();
    // True once the eighth events line has been read, or a NUL byte came:
    // later bytes are ignored.
    bool Done() const { return m_nCurrent >= int(m_memories.size()) || m_bNul; }
    // What was read is a memory document (above); false until a line has
    // been understood, and for good after a NUL byte.
    bool IsDocument() const { return m_bUnderstood && !m_bNul; }
    bool HasNulByte() const { return m_bNul; }
    const std::vector<Problem>& Problems() const { return m_problems; }
    // All problems, also those beyond kMaxProblems.
    qint64 ProblemCount() const { return m_nProblems; }
    // Copies events, times, count, first pitch class and name into `memories`,
    // each memory under its lock (CPhrase::m_pLock) where it has one.
    void CommitTo(MemoryArray& memories) const;

    // Bytes of a name line that are kept.
    static constexpr qsizetype kMaxNameBytes = 1000;
    // A warm-up line longer than this is no warm-up line (one the program
    // writes has about 110 bytes).
    static constexpr qsizetype kMaxWarmUpBytes = 512;

private:
    struct Memory {
        std::vector<uint32_t> events;
        std::vector<uint32_t> times;
        int count = 0;
        int firstPitchClass = 0;
        QString name;
        CWarmUpSettings warmUp;
    };
    enum class Line { Start, StartCR, Comment, PitchClass, Name, Events };

    void FeedLines(const char* p, const char* end);
    void BeginLine(char c);
    void BeginEvents();
    void PutEvents(char c);
    void PutComment(char c);
    void EndLine();
    void EndEvents();
    void Note(Problem::Kind kind, const QByteArray& text);
    Memory& Current() { return m_memories[size_t(m_nCurrent)]; }

    std::array<Memory, 8> m_memories;
    int m_nCurrent = 0;               // index of the memory the next events line fills
    bool m_bAfterPitchClass = false;  // a $ line waits for its events line
    Line m_line = Line::Start;

    QByteArray m_name;  // bytes of a name line so far
    // A comment line that may still be warm-up settings: its bytes so far.
    QByteArray m_comment;
    bool m_bWarmUpLine = false;  // the comment line being read may be one
    bool m_bHeaderLine = false;  // it may be the header "% Kanvoxer DATA"
    // The settings of the current memory, read from its "% warmup" line.
    CWarmUpSettings m_warmUp;
    bool m_bHasWarmUp = false;
    CUnsignedField m_word{16};  // the event word being read
    CUnsignedField m_time{10};  // the time being read
    bool m_bInTime = false;     // the field being read is a time
    uint32_t m_nWord = 0;       // the word waiting for its time
    int m_nSlot = 0;            // next slot of the current memory
    // The start of the field being read (of the word and its time, once
    // the time is being read), for a problem's text.
    QByteArray m_wordText;
    QByteArray m_timeText;
    bool m_bPastCapacityNoted = false;  // TooManyPairs noted for this line

    qint64 m_nLine = 1;
    bool m_bUnderstood = false;
    bool m_bNul = false;
    std::vector<Problem> m_problems;
    qint64 m_nProblems = 0;
};
