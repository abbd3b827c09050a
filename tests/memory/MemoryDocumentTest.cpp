// Writing and reading the memory document: exact bytes, round trips, the
// reader's rules for hand-edited and broken files, and file failures.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <csignal>
#include <random>
#include <string>
#include <vector>

#include "common/MessageRecorder.h"
#include "memory/CMemoryReader.h"
#include "memory/MemoryDocument.h"
#include "memory/PhraseSet.h"

namespace memory_document_test {

namespace {
// What a memory shows: its counted events and times, first pitch class, name.
struct Snapshot {
    // Only the first m_nCount events and times are copied in, so entries past the count never take
    // part in a comparison.
    std::vector<uint32_t> events;
    std::vector<uint32_t> times;
    int firstPitchClass = 0;
    QString name;
    bool operator==(const Snapshot&) const = default;
};

// GoogleTest finds this PrintTo by argument-dependent lookup when a Snapshot comparison fails; it
// prints at most eight events in hex with their times, so a thousand-event memory stays readable.
void PrintTo(const Snapshot& s, std::ostream* os) {
    *os << s.events.size() << " events, pitch class " << s.firstPitchClass << ", name \""
        << s.name.toStdString() << "\":";
    for (size_t i = 0; i < s.events.size() && i < 8; ++i)
        *os << ' ' << std::hex << s.events[i] << std::dec << '@' << s.times[i];
}

// The begin() + m_nCount ranges need m_nCount to lie within both arrays' sizes.
Snapshot SnapshotOf(const CPhrase& phrase) {
    Snapshot s;
    s.events.assign(phrase.m_events.begin(), phrase.m_events.begin() + phrase.m_nCount);
    s.times.assign(phrase.m_times.begin(), phrase.m_times.begin() + phrase.m_nCount);
    s.firstPitchClass = phrase.m_nFirstPitchClass;
    s.name = phrase.m_strName;
    return s;
}

// One snapshot per memory, in memory order, so two vectors compare memory by memory.
std::vector<Snapshot> SnapshotsOf(const MemoryArray& memories) {
    std::vector<Snapshot> all;
    for (const auto& memory : memories) all.push_back(SnapshotOf(*memory));
    return all;
}

// Turns (word, time) pairs into the parallel vectors; pitch class 0 and an empty name unless
// given.
Snapshot Make(std::vector<std::pair<uint32_t, uint32_t>> pairs, int pitchClass = 0,
              QString name = QString()) {
    Snapshot s;
    for (const auto& [word, time] : pairs) {
        s.events.push_back(word);
        s.times.push_back(time);
    }
    s.firstPitchClass = pitchClass;
    s.name = name;
    return s;
}

// A file that will not open records a failure and yields an empty array, so the comparison that
// follows fails as well.
QByteArray Fixture(const char* name) {
    QFile file(QStringLiteral(KANVOXER_TEST_DATA "/memory/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// A file that will not open gives "<unreadable>", which equals neither an empty file nor any saved
// document.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The count is reset first so the pairs replace what was there; an ASSERT inside a void helper
// returns only from the helper, and Append returns false once the phrase is full.
void Fill(CPhrase& phrase, const std::vector<std::pair<uint32_t, uint32_t>>& pairs) {
    phrase.m_nCount = 0;
    for (const auto& [word, time] : pairs) ASSERT_TRUE(phrase.Append(word, time));
}

// A fixed saving time makes the header, and so the whole written document, the same on every run.
const QDateTime kSavedAt(QDate(2024, 5, 6), QTime(7, 8, 9));
}  // namespace

// ---------------------------------------------------------------- writing

TEST(WriteMemories, ShiftJisCodecIsAvailable) {
    // The header and names are encoded as windows-31j, so the codec must exist in the Qt build.
    EXPECT_TRUE(QStringEncoder("windows-31j").isValid());
    EXPECT_TRUE(QStringDecoder("windows-31j").isValid());
    // Code page 932 keeps 0x5C a backslash and maps 0x8160 to the fullwidth tilde.
    QStringDecoder decoder("windows-31j");
    EXPECT_EQ(QString(decoder.decode(QByteArray("\\\x81\x60"))), QStringLiteral("\\～"));
}

TEST(WriteMemories, StartingMemoriesGiveTheKnownBytes) {
    const PhraseSet set = CreateStartingPhrases();
    const QByteArray written = WriteMemories(set.memories, kSavedAt);
    // The exact bytes of the starting memories saved at kSavedAt are kept as a fixture.
    EXPECT_EQ(written, Fixture("starting.kvx"));
    EXPECT_TRUE(written.startsWith("% Kanvoxer DATA "));
}

TEST(WriteMemories, HeaderCarriesTheSavingTime) {
    const PhraseSet set = CreateStartingPhrases();
    const QByteArray written =
        WriteMemories(set.memories, QDateTime(QDate(2031, 12, 31), QTime(23, 59, 58)));
    // The header is everything before the first carriage return, decoded from windows-31j.
    const QString header =
        QStringDecoder("windows-31j").decode(written.left(written.indexOf('\r')));
    EXPECT_EQ(header, QStringLiteral("% Kanvoxer DATA 作成日:[2031年12月31日23時59分58秒]"));
}

TEST(WriteMemories, EmptyMemoryNegativeOffsetAndSignedTime) {
    PhraseSet set = CreateStartingPhrases();
    // Memory 1 holds no events and memory 2 takes pitch class 11.
    set.memories[1]->m_nCount = 0;
    set.memories[2]->m_nFirstPitchClass = 11;
    // Offset -5 is the note byte 0xFB; a time of 0xFFFFFFFB ms is written "-5".
    Fill(*set.memories[2], {{0x007F0090, 0}, {0x007FFB90, 0xFFFFFFFB}, {0xFF0000FB, 4000000000u}});
    // Splitting at '\n' leaves each CRLF line ending in '\r'. A header line comes first, then
    // three lines per memory, a comment, the "$" pitch-class line and the events line, so memory k
    // occupies indices 3k+1 to 3k+3.
    const QList<QByteArray> lines = WriteMemories(set.memories, kSavedAt).split('\n');
    ASSERT_EQ(lines.size(), 1 + 8 * 3 + 1);  // the last split is what follows the final line end
    // Memory 1's pitch-class line and its empty events line.
    EXPECT_EQ(lines[5], "$0\r");
    EXPECT_EQ(lines[6], "\r");
    // Pitch class 11 is written in hex as "b".
    EXPECT_EQ(lines[8], "$b\r");
    // Words are written as unsigned lowercase hex without leading zeros and times as signed
    // decimal: 4000000000 − 4294967296 gives -294967296.
    EXPECT_EQ(lines[9], "7f0090,0,7ffb90,-5,ff0000fb,-294967296,\r");
    EXPECT_EQ(lines[25], "");
}

// ---------------------------------------------------------------- round trip

TEST(MemoryDocument, RoundTripRestoresEveryMemory) {
    // Memory 0 mixes note-on and note-off words with offsets; memory 1 is empty with a pitch class
    // other than the default.
    PhraseSet source = CreateStartingPhrases();
    Fill(*source.memories[0],
         {{0x00643090, 0}, {0x0064FB90, 250}, {0x0000FB80, 900}, {0x00000080, 901}});
    source.memories[0]->m_nFirstPitchClass = 4;
    source.memories[1]->m_nCount = 0;  // a recording of nothing
    source.memories[1]->m_nFirstPitchClass = 9;
    std::vector<std::pair<uint32_t, uint32_t>> full;
    // A full memory of 1000 pairs, the note byte cycling through all 256 values and times up to
    // 999 × 7919 = 7911081.
    for (uint32_t i = 0; i < 1000; ++i)
        full.emplace_back(0x90 | (i % 256) << 8 | 0x7F0000, i * 7919);
    Fill(*source.memories[3], full);
    source.memories[3]->m_nFirstPitchClass = 11;
    // Extreme values: 0xFFFFFFFF is written as -1 and 0x80000000 as -2147483648, and both must
    // come back unchanged.
    Fill(*source.memories[5], {{0x7F0090, 0}, {0xFFFFFFFF, 0xFFFFFFFF}, {0x80000000, 0x80000000}});
    // Memory 7 holds a single pair; memories 2, 4 and 6 keep their starting contents.
    Fill(*source.memories[7], {{0x00000080, 0}});

    // Read into memories that hold something else, so nothing passes by luck.
    PhraseSet target = CreateStartingPhrases();
    for (auto& memory : target.memories) {
        Fill(*memory, {{0x11, 1}, {0x22, 2}, {0x33, 3}});
        memory->m_nFirstPitchClass = 6;
    }
    // The written bytes are fed straight back into ReadMemories without touching a file.
    ReadMemories(WriteMemories(source.memories, kSavedAt), target.memories);
    EXPECT_EQ(SnapshotsOf(target.memories), SnapshotsOf(source.memories));
}

TEST(MemoryDocument, FileRoundTrip) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A Japanese file name checks that a non-ASCII path survives writing and reading.
    const QString path = dir.filePath(QStringLiteral("練習.kvx"));
    PhraseSet source = CreateStartingPhrases();
    Fill(*source.memories[4], {{0x7F0090, 0}, {0x7F0290, 120}, {0x0280, 480}});
    source.memories[4]->m_nFirstPitchClass = 2;

    MessageRecorder messages;
    ASSERT_TRUE(WriteMemoriesToFile(path, source.memories));
    PhraseSet target = CreateStartingPhrases();
    // Memory 4 is emptied in the target, so the read has to restore it.
    target.memories[4]->m_nCount = 0;
    ASSERT_TRUE(ReadMemoriesFromFile(path, target.memories));
    EXPECT_EQ(SnapshotsOf(target.memories), SnapshotsOf(source.memories));
    EXPECT_TRUE(messages.texts.isEmpty());
    // The folder must hold only the saved file afterwards.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("練習.kvx")});
}

// ---------------------------------------------------------------- reading rules

void PrintTo(const CMemoryReader::Problem& p, std::ostream* os) {
    *os << "line " << p.line << " kind " << int(p.kind) << " \"" << p.text.toStdString() << '"'
        << (p.cut ? " cut" : "");
}

namespace {
using Problem = CMemoryReader::Problem;
using Kind = CMemoryReader::Problem::Kind;

// One row of the parameterized read test below.
struct ReadCase {
    const char* name;
    std::string document;
    // Memories the document changes; every other one must keep the starting contents.
    std::vector<std::pair<int, Snapshot>> changed;
    // What did not read as written, and whether it is a memory document at all.
    std::vector<Problem> problems = {};
    bool isDocument = true;
};
void PrintTo(const ReadCase& row, std::ostream* os) { *os << row.name; }

// kTriad matches memory 0's starting events: cases whose lines set only a name or pitch class
// leave those events in place.
const Snapshot kTriad = Make({{0x007F0090, 0},
                              {0x007F0490, 500},
                              {0x007F0790, 1000},
                              {0x00000080, 1800},
                              {0x00000480, 1800},
                              {0x00000780, 1800}});

// A problem keeps at most 24 bytes of its field, cut back to a whole Shift_JIS character: "x" plus
// twelve two-byte characters is 25 bytes, so the kept text is "x" and eleven characters, 23 bytes,
// with cut set.
std::vector<ReadCase> ReadCases() {
    // nineLines holds nine "$n" lines each followed by an events line, then a name line and a
    // pitch-class line.
    std::string nineLines;
    for (int n = 1; n <= 9; ++n)
        nineLines += "$" + std::to_string(n) + "\n" + std::to_string(n) + ",1,\n";
    nineLines += "!late\n$5\n";
    // Only the first eight take effect: memory n−1 gets word n at time 1 with pitch class n; the
    // ninth pair, the trailing name and "$5" change nothing.
    std::vector<std::pair<int, Snapshot>> eight;
    for (int n = 1; n <= 8; ++n) eight.push_back({n - 1, Make({{uint32_t(n), 1}}, n)});

    // Fields pair up in order whatever fails: in MalformedNumbers "zz,12ms" gives (0, 12),
    // "7f0090x,abc" gives (0x7F0090, 0) from the digits before the stop, two empty fields give (0,
    // 0) and "-,-3" gives (0, 0xFFFFFFFD); with no pair read whole, the line does not make a
    // document.
    return {
        {"Empty", "", {}, {}, false},
        {"OnlyComments", "% Kanvoxer DATA\r\n% メモリ1\r\n%\r\n", {}},
        {"TwoEventsLines",
         "7f0c90,0,c80,250,\n7f0090,5,\n",
         {{0, Make({{0x7F0C90, 0}, {0xC80, 250}})}, {1, Make({{0x7F0090, 5}})}}},
        {"UpperCaseAndPrefix",
         "$B\r\n0X7F0490,10,0x80,+20, 7F0790 , 30 ,\r\n",
         {{0, Make({{0x7F0490, 10}, {0x80, 20}, {0x7F0790, 30}}, 11)}}},
        {"MalformedNumbers",
         "zz,12ms,7f0090x,abc,,,-,-3,\n",
         {{0, Make({{0, 12}, {0x7F0090, 0}, {0, 0}, {0, 0xFFFFFFFD}})}},
         {{1, Kind::BadWord, "zz"},
          {1, Kind::BadTime, "12ms"},
          {1, Kind::BadWord, "7f0090x"},
          {1, Kind::BadTime, "abc"},
          {1, Kind::BadWord, ""},
          {1, Kind::BadTime, ""},
          {1, Kind::BadWord, "-"}},
         false},
        {"WordWithoutTimeIgnored",
         "7f0090,0,80,\n",
         {{0, Make({{0x7F0090, 0}})}},
         {{1, Kind::Unpaired, "80,"}}},
        {"TextAfterLastCommaIgnored",
         "7f0090,0,80,1800\n",
         {{0, Make({{0x7F0090, 0}})}},
         {{1, Kind::Unpaired, "80,1800"}}},
        {"NegativeTimeReadsModulo2To32", "7f0090,-5,\n", {{0, Make({{0x7F0090, 0xFFFFFFFB}})}}},
        // A line without a complete pair that follows no $ line changes
        // nothing but still uses up memory 1.
        {"FreeLineWithoutPairMovesOn",
         "xyz\n7f0090,0,\n",
         {{1, Make({{0x7F0090, 0}})}},
         {{1, Kind::Unpaired, "xyz"}}},
        {"EmptyLineAfterPitchClassEmptiesMemory",
         "$3\n\n$4\n7f0090,0,\n",
         {{0, Make({}, 3)}, {1, Make({{0x7F0090, 0}}, 4)}}},
        {"EmptyCrLfLineAfterPitchClass",
         "% メモリ1\r\n$3\r\n\r\n% メモリ2\r\n$4\r\n7f0090,0,\r\n",
         {{0, Make({}, 3)}, {1, Make({{0x7F0090, 0}}, 4)}}},
        {"LineWithoutPairAfterPitchClassEmptiesMemory",
         "$1\nnone\n",
         {{0, Make({}, 1)}},
         {{2, Kind::Unpaired, "none"}}},
        {"NameAndCommentBetweenPitchClassAndEvents",
         "$2\n!A\n% note\n\n7f0090,0,\n",
         {{0, Make({}, 2, QStringLiteral("A"))}, {1, Make({{0x7F0090, 0}})}}},
        {"EmptyLinesElsewherePassedOver", "\n\r\n7f0090,0,\n\n\n", {{0, Make({{0x7F0090, 0}})}}},
        {"NameKeepsTrailingBlanks",
         "!ab \t\r\n",
         {{0,
           [] {
               // A name runs to the line end; only the CRLF's carriage return is dropped, so the
               // blank and the tab stay.
               Snapshot s = kTriad;
               s.name = QStringLiteral("ab \t");
               return s;
           }()}}},
        {"PitchClassWithBlanksAndJunk",
         "$ 5 junk\r\n",
         {{0,
           [] {
               // The pitch class is taken from " 5" despite the junk after it, and the problem
               // quotes everything after "$", carriage return included.
               Snapshot s = kTriad;
               s.firstPitchClass = 5;
               return s;
           }()}},
         {{1, Kind::BadPitchClass, " 5 junk\r"}},
         false},
        {"PitchClassOutOfRangeWrapsToTwelve",
         "$1f\n",
         {{0,
           [] {
               Snapshot s = kTriad;
               // "1f" is hexadecimal 31, and 31 % 12 = 7.
               s.firstPitchClass = 31 % 12;
               return s;
           }()}}},
        {"NoLineEndAtEndOfFile", "$5\n7f0090,7,", {{0, Make({{0x7F0090, 7}}, 5)}}},
        {"CarriageReturnStartingAnEventsLine", "\r7f0090,7,\n", {{0, Make({{0x7F0090, 7}})}}},
        {"LinesAfterTheEighthEventsLineIgnored", nineLines, eight},
        // What makes a document: one line the reader understands.
        {"OnlyOtherCommentsAreNoDocument", "% Other Program DATA\r\n% memo\r\n", {}, {}, false},
        {"AWarmUpLineIsUnderstood", "% warmup tempo=75\n", {}, {}, true},
        {"TheHeaderWithoutItsDateIsUnderstood", "% Kanvoxer DATA", {}, {}, true},
        {"ABrokenPairBesideAWholeOne",
         "7f0090,0,7f0490,5O0,\n",
         {{0, Make({{0x7F0090, 0}, {0x7F0490, 5}})}},
         {{1, Kind::BadTime, "5O0"}},
         true},
        {"ANulByteEndsTheReading",
         std::string("7f0090,0,\0"
                     "80,5,\n",
                     16),
         {{0, Make({{0x7F0090, 0}})}},
         {},
         false},
        {"AProblemShowsTheStartOfItsField",
         "7f0090,0," + std::string(40, 'z') + ",0,\n",
         {{0, Make({{0x7F0090, 0}, {0, 0}})}},
         {{1, Kind::BadWord, QByteArray(24, 'z'), true}}},
        // Cut at a whole character: "あ" is 0x82 0xA0 in Shift_JIS.
        {"AProblemsTextEndsAtAWholeCharacter",
         "7f0090,0,x" + QByteArray("\x82\xA0").repeated(12).toStdString() + ",0,\n",
         {{0, Make({{0x7F0090, 0}, {0, 0}})}},
         {{1, Kind::BadWord, "x" + QByteArray("\x82\xA0").repeated(11), true}}},
    };
}
}  // namespace

class ReadMemoriesTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadMemoriesTest, ReadsDocument) {
    const ReadCase& c = GetParam();
    // Expected memories start from the starting contents with only the listed ones replaced.
    std::vector<Snapshot> expected = SnapshotsOf(CreateStartingPhrases().memories);
    for (const auto& [index, snapshot] : c.changed) expected[size_t(index)] = snapshot;

    PhraseSet set = CreateStartingPhrases();
    // The view carries an explicit size so documents holding a NUL byte are passed whole.
    ReadMemories(QByteArrayView(c.document.data(), qsizetype(c.document.size())), set.memories);
    EXPECT_EQ(SnapshotsOf(set.memories), expected);

    // A file arrives in chunks that split lines anywhere; the result must not
    // depend on where.
    for (qsizetype chunk : {1, 2, 3, 5, 7}) {
        PhraseSet chunked = CreateStartingPhrases();
        CMemoryReader reader(chunked.memories);
        // The last slice is shorter when the size is not a multiple of the chunk.
        for (qsizetype at = 0; at < qsizetype(c.document.size()); at += chunk)
            reader.Feed(QByteArrayView(c.document.data() + at,
                                       std::min(chunk, qsizetype(c.document.size()) - at)));
        // Finish handles a last line with no line end; CommitTo then writes the result into the
        // memories, which are compared only after it.
        reader.Finish();
        reader.CommitTo(chunked.memories);
        EXPECT_EQ(SnapshotsOf(chunked.memories), expected) << "chunks of " << chunk;
        EXPECT_EQ(reader.Problems(), c.problems) << "chunks of " << chunk;
        // ProblemCount counts every problem, kept or not; below kMaxProblems it equals the list's
        // size.
        EXPECT_EQ(reader.ProblemCount(), qint64(c.problems.size()));
        EXPECT_EQ(reader.IsDocument(), c.isDocument) << "chunks of " << chunk;
    }
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Documents, ReadMemoriesTest, ::testing::ValuesIn(ReadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadMemories, MoreThanCapacityPairsLoadsTheFirstThousand) {
    std::string line;
    // Each word is 0x90 + 0x100 × (i % 100) written in decimal; the time is i.
    for (int i = 0; i < 1005; ++i)
        line += std::to_string(0x90 + 0x100 * (i % 100)) + "," + std::to_string(i) + ",";
    const std::string document = line + "\n7f0090,3,\n";
    PhraseSet set = CreateStartingPhrases();
    ReadMemories(QByteArrayView(document.data(), qsizetype(document.size())), set.memories);
    // Decimal digits read as hexadecimal: what matters is which pairs arrive.
    ASSERT_EQ(set.memories[0]->m_nCount, 1000);
    CMemoryReader reader(CreateStartingPhrases().memories);
    reader.Feed(QByteArrayView(document.data(), qsizetype(document.size())));
    reader.Finish();
    EXPECT_EQ(reader.Problems(), std::vector<Problem>({{1, Kind::TooManyPairs, ""}}));
    // Times are decimal, so the thousandth pair's "999" reads as 999.
    EXPECT_EQ(set.memories[0]->m_times[999], 999u);
    EXPECT_EQ(SnapshotOf(*set.memories[1]), Make({{0x7F0090, 3}}));
}

TEST(ReadMemories, HugeLineIsReadInOnePass) {
    // About 20 MB of pairs on one line, then the next memory's line.
    const QByteArray pair = "7f0090,1800,";
    // 20 MiB / 12 bytes = 1747626 pairs on one line; only 1000 are kept, and the line after still
    // reaches memory 1 with pitch class 7.
    QByteArray document = pair.repeated(20 * 1024 * 1024 / pair.size());
    document += "\r\n$7\r\n80,9,\r\n";
    PhraseSet set = CreateStartingPhrases();
    ReadMemories(document, set.memories);
    EXPECT_EQ(set.memories[0]->m_nCount, 1000);
    EXPECT_EQ(SnapshotOf(*set.memories[1]), Make({{0x80, 9}}, 7));
}

// Broken fields beyond twenty are counted, not kept: memory stays flat
// whatever the file holds.
TEST(ReadMemories, ProblemsBeyondTheKeptOnesAreCounted) {
    std::string line;
    // Thirty pairs with broken words "q0" to "q29", each with a good time of 0.
    for (int n = 0; n < 30; ++n) line += "q" + std::to_string(n) + ",0,";
    const std::string document = "7f0090,0,\n" + line + "\n";
    PhraseSet set = CreateStartingPhrases();
    CMemoryReader reader(set.memories);
    reader.Feed(QByteArrayView(document.data(), qsizetype(document.size())));
    reader.Finish();
    EXPECT_EQ(reader.ProblemCount(), 30);
    ASSERT_EQ(reader.Problems().size(), CMemoryReader::kMaxProblems);
    EXPECT_EQ(reader.Problems().back(), (Problem{2, Kind::BadWord, "q19"}));
    EXPECT_TRUE(reader.IsDocument());
}

TEST(ReadMemories, LongNameIsCutAtAWholeCharacter) {
    // "あ" is two bytes in Shift_JIS: 0x82 0xA0. One ASCII byte first puts a
    // character across the 1000-byte limit.
    const QByteArray document = "!x" + QByteArray("\x82\xA0").repeated(600) + "\n";
    PhraseSet set = CreateStartingPhrases();
    ReadMemories(document, set.memories);
    // 'x' plus 499 characters is 999 bytes; the next character would end at byte 1001, past the
    // 1000-byte limit, so it is left out.
    EXPECT_EQ(set.memories[0]->m_strName, "x" + QStringLiteral("あ").repeated(499));
}

TEST(ReadMemories, BinaryGarbageNeverBreaksTheMemories) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 random(seed);
        // 1 MiB of random bytes per seed, differing between seeds but the same on every run.
        QByteArray garbage(1 << 20, Qt::Uninitialized);
        for (char& b : garbage) b = char(random());
        // Odd seeds turn every '\n' into 0xFF, so the whole MiB is a single line.
        if (seed % 2) garbage.replace('\n', '\xff');  // one line of 1 MB
        PhraseSet set = CreateStartingPhrases();
        ReadMemories(garbage, set.memories);
        // Whatever is read, each memory keeps its count between 0 and its capacity, 1000 event
        // slots and a pitch class from 0 to 11.
        for (const auto& memory : set.memories) {
            EXPECT_GE(memory->m_nCount, 0);
            EXPECT_LE(memory->m_nCount, memory->m_nCapacity);
            EXPECT_EQ(memory->m_events.size(), 1000u);
            EXPECT_GE(memory->m_nFirstPitchClass, 0);
            EXPECT_LE(memory->m_nFirstPitchClass, 11);
        }
    }
}

TEST(ReadMemories, ChunkBoundariesNeverMatter) {
    // Documents made of the characters the grammar cares about, read whole
    // and in chunks of random sizes.
    const char alphabet[] = "%$!,\r\n\n\n0x9fF- +7a\x82\xA0";
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        QByteArray document;
        const int length = int(random() % 400);
        // '\n' appears three times in the alphabet to make line ends more frequent; sizeof
        // alphabet − 1 leaves out the terminating NUL.
        for (int i = 0; i < length; ++i) document += alphabet[random() % (sizeof alphabet - 1)];

        PhraseSet whole = CreateStartingPhrases();
        ReadMemories(document, whole.memories);
        PhraseSet chunked = CreateStartingPhrases();
        CMemoryReader reader(chunked.memories);
        for (qsizetype at = 0; at < document.size();) {
            // Chunk sizes run from 1 to 9, clipped to what is left.
            const qsizetype size = std::min<qsizetype>(1 + random() % 9, document.size() - at);
            reader.Feed(QByteArrayView(document.constData() + at, size));
            at += size;
        }
        reader.Finish();
        reader.CommitTo(chunked.memories);
        // On a mismatch the document is printed, and ASSERT stops at the first failing round.
        ASSERT_EQ(SnapshotsOf(chunked.memories), SnapshotsOf(whole.memories))
            << document.toStdString();
    }
}

// ---------------------------------------------------------------- files

TEST(ReadMemoriesFromFile, FixtureWithNamesAndLfLines) {
    PhraseSet set = CreateStartingPhrases();
    MessageRecorder messages;
    ASSERT_TRUE(
        ReadMemoriesFromFile(QStringLiteral(KANVOXER_TEST_DATA "/memory/names.kvx"), set.memories));
    // Memories 0 and 1 take their names from "!" lines; memory 2 keeps its starting contents.
    EXPECT_EQ(SnapshotOf(*set.memories[0]),
              Make({{0x7F0090, 0}, {0x80, 400}}, 7, QStringLiteral("発声練習 ド～ソ")));
    EXPECT_EQ(SnapshotOf(*set.memories[1]),
              Make({{0x7F0590, 0}, {0x580, 250}}, 0, QStringLiteral("Ａ")));
    EXPECT_EQ(SnapshotOf(*set.memories[2]), SnapshotOf(*CreateStartingPhrases().memories[2]));
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST(ReadMemoriesFromFile, TwoEventsLinesLeaveTheOtherMemories) {
    PhraseSet set = CreateStartingPhrases();
    // Memories 2 to 7 get distinct contents so any change to them shows.
    for (size_t n = 2; n < 8; ++n) Fill(*set.memories[n], {{0x123, n}});
    const std::vector<Snapshot> before = SnapshotsOf(set.memories);
    ASSERT_TRUE(ReadMemoriesFromFile(
        QStringLiteral(KANVOXER_TEST_DATA "/memory/two_events_lines.kvx"), set.memories));
    std::vector<Snapshot> expected = before;
    expected[0] = Make({{0x7F0C90, 0}, {0xC80, 250}});
    expected[1] = Make({{0x7F0090, 5}});
    EXPECT_EQ(SnapshotsOf(set.memories), expected);
}

TEST(ReadMemoriesFromFile, HundredMegabytesOfZerosAreNoDocument) {
    // A sparse file: no disk is used for its 100 MB of NUL bytes. The first
    // NUL ends the reading: nothing more is read, nothing changes.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("zeros.kvx"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(100 * 1024 * 1024));
    }
    PhraseSet set = CreateStartingPhrases();
    MemoryFileStatus status = MemoryFileStatus::Read;
    // status starts as Read so the call has to overwrite it.
    EXPECT_FALSE(ReadMemoriesFromFile(path, set.memories, &status));
    EXPECT_EQ(status, MemoryFileStatus::NotADocument);
    EXPECT_EQ(SnapshotsOf(set.memories), SnapshotsOf(CreateStartingPhrases().memories));
}

TEST(ReadMemoriesFromFile, UnreadableFileLeavesMemoriesUntouched) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        QString path;
        MemoryFileStatus status;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.kvx")), MemoryFileStatus::NotFound},
        {dir.path(), MemoryFileStatus::NotAFile},                   // a folder
        {QStringLiteral("/dev/zero"), MemoryFileStatus::NotAFile},  // endless, no regular file
        {QStringLiteral("/proc/self/mem"),
         MemoryFileStatus::ReadError},  // opens, reading at 0 fails
        // Mode 0200 in /proc/sys: no one reads it, root neither.
        {QStringLiteral("/proc/sys/vm/drop_caches"), MemoryFileStatus::NoPermission},
        {QStringLiteral(KANVOXER_TEST_DATA "/memory/letter.txt"), MemoryFileStatus::NotADocument},
        {QStringLiteral(KANVOXER_TEST_DATA "/memory/nul_bytes.kvx"),
         MemoryFileStatus::NotADocument},
        {QStringLiteral(KANVOXER_TEST_DATA "/memory/empty.kvx"), MemoryFileStatus::NotADocument},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        PhraseSet set = CreateStartingPhrases();
        // Memory 0 is emptied first so that a failed read which reset the memories to the starting
        // set would be noticed.
        set.memories[0]->m_nCount = 0;
        const std::vector<Snapshot> before = SnapshotsOf(set.memories);
        MessageRecorder messages;
        MemoryFileStatus status = MemoryFileStatus::Read;
        EXPECT_FALSE(ReadMemoriesFromFile(c.path, set.memories, &status));
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(SnapshotsOf(set.memories), before);
        EXPECT_TRUE(messages.texts.isEmpty());  // the caller tells the user
    }
}

// The reason of a failed read, with the system's words where it has them.
TEST(ReadMemoryFile, AFailedReadGivesTheSystemsWords) {
    PhraseSet set = CreateStartingPhrases();
    CMemoryReader reader(set.memories);
    QString error;
    // ReadMemoryFile fills error alongside the status it returns.
    EXPECT_EQ(ReadMemoryFile(QStringLiteral("/proc/self/mem"), reader, &error),
              MemoryFileStatus::ReadError);
    EXPECT_FALSE(error.isEmpty());
}

TEST(WriteMemoriesToFile, UnwritablePathsFailWithTheSystemsWords) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An empty regular file, used below as if it were a folder.
    const QString regularFile = dir.filePath(QStringLiteral("plain"));
    {
        QFile file(regularFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The tests may run as root, for whom no permission bit stops a write:
    // these paths fail for everyone.
    const QString paths[] = {
        regularFile + QStringLiteral("/memories.kvx"),  // a file as folder
        QStringLiteral("/proc/kanvoxer-memories.kvx"),
        dir.path(),  // an existing folder as the file
    };
    const PhraseSet set = CreateStartingPhrases();
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        EXPECT_FALSE(WriteMemoriesToFile(path, set.memories, kSavedAt, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // Writing under the file as if it were a folder must leave the file itself empty.
    EXPECT_EQ(FileBytes(regularFile), QByteArray());
}

TEST(WriteMemoriesToFile, FailedWriteKeepsTheOldFile) {
    // One full memory makes a document of about 12 KB, which the file's
    // buffer takes whole and writes out at the end; eight make about 96 KB,
    // written straight through.
    for (size_t fullMemories : {size_t(1), size_t(8)}) {
        SCOPED_TRACE(fullMemories);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("memories.kvx"));
        const QByteArray old = Fixture("starting.kvx");
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(old), old.size());
        }
        PhraseSet set = CreateStartingPhrases();
        std::vector<std::pair<uint32_t, uint32_t>> full;
        // 1000 pairs "7f0090,i," make about 12 KB for one memory.
        for (uint32_t i = 0; i < 1000; ++i) full.emplace_back(0x7F0090, i);
        for (size_t n = 0; n < fullMemories; ++n) Fill(*set.memories[n], full);

        // A file size limit stops writes beyond 4 KiB even for root, so the
        // new document fails part way.
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Past the size limit the kernel sends SIGXFSZ, which would end the process; with it
        // ignored, the write fails with an error instead.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        QString error;
        const bool written = WriteMemoriesToFile(path, set.memories, kSavedAt, &error);
        // Limit and handler are restored before any expectation, so a failure does not leave them
        // in place.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        EXPECT_FALSE(written);
        EXPECT_FALSE(error.isEmpty());
        // The old fixture bytes must still be in the file.
        EXPECT_EQ(FileBytes(path), old);
        // No temporary file is left behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("memories.kvx")});
    }
}

}  // namespace memory_document_test
