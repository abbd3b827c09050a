// The warm-up settings in the memory document: one comment line per memory
// that has settings of its own, read back exactly, skipped by every reader
// that takes % lines for comments, and never an error when broken.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/MessageRecorder.h"
#include "memory/CMemoryReader.h"
#include "memory/MemoryDocument.h"
#include "memory/PhraseSet.h"

namespace warm_up_document_test {

namespace {

const QDateTime kSavedAt(QDate(2024, 5, 6), QTime(7, 8, 9));

QByteArray Fixture(const char* name) {
    QFile file(QStringLiteral(KANVOXER_TEST_DATA "/memory/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

CWarmUpSettings Settings(int low, int high, int step, WarmUpDirection direction, int repeat,
                         int gap, int tempo, WarmUpCue cue, int cueBeats, int countIn) {
    CWarmUpSettings s;
    s.m_nLowNote = low;
    s.m_nHighNote = high;
    s.m_nStep = step;
    s.m_direction = direction;
    s.m_nRepetitions = repeat;
    s.m_nGapBeats = gap;
    s.m_nTempoPercent = tempo;
    s.m_cue = cue;
    s.m_nCueBeats = cueBeats;
    s.m_nCountInBeats = countIn;
    return s;
}

// What a reader that knows nothing of warm-ups reads: the events, times,
// counts, first pitch classes and names.
struct Memories {
    std::vector<std::vector<uint32_t>> events, times;
    std::vector<int> firstPitchClasses;
    QStringList names;
    bool operator==(const Memories&) const = default;
};

Memories WithoutSettings(const MemoryArray& memories) {
    Memories m;
    for (const auto& p : memories) {
        m.events.emplace_back(p->m_events.begin(), p->m_events.begin() + p->m_nCount);
        m.times.emplace_back(p->m_times.begin(), p->m_times.begin() + p->m_nCount);
        m.firstPitchClasses.push_back(p->m_nFirstPitchClass);
        m.names << p->m_strName;
    }
    return m;
}

// The document with every warm-up line taken out.
QByteArray Stripped(const QByteArray& document) {
    QByteArray out;
    for (const QByteArray& line : document.split('\n'))
        if (!line.startsWith("% warmup")) out += line + '\n';
    out.chop(1);
    return out;
}

using D = WarmUpDirection;
using C = WarmUpCue;

// Settings of their own on two memories go out as one comment line each,
// right after the memory's comment line, and come back exactly; memories at
// the defaults write no line at all, so their bytes are as they always were.
TEST(WarmUpDocument, SettingsRoundTrip) {
    PhraseSet source = CreateStartingPhrases();
    source.memories[0]->m_warmUp = Settings(50, 69, 2, D::Down, 3, 0, 120, C::Chord, 2, 4);
    source.memories[2]->m_warmUp = Settings(0, 127, 12, D::DownUp, 4, 8, 50, C::None, 4, 8);
    const QByteArray written = WriteMemories(source.memories, kSavedAt);
    const QList<QByteArray> lines = written.split('\n');
    ASSERT_EQ(lines.size(), 1 + 8 * 3 + 2 + 1);
    EXPECT_EQ(lines[2],
              "% warmup low=D3 high=A4 step=2 direction=down repeat=3 gap=0 tempo=120 cue=chord "
              "cuebeats=2 countin=4\r");
    EXPECT_EQ(lines[9],
              "% warmup low=C-1 high=G9 step=12 direction=downup repeat=4 gap=8 tempo=50 cue=none "
              "cuebeats=4 countin=8\r");
    EXPECT_EQ(Stripped(written), Fixture("starting.kvx"));

    PhraseSet target = CreateStartingPhrases();
    for (auto& m : target.memories) m->m_warmUp.m_nTempoPercent = 77;
    ReadMemories(written, target.memories);
    for (size_t n = 0; n < 8; ++n)
        EXPECT_EQ(target.memories[n]->m_warmUp, source.memories[n]->m_warmUp) << "memory " << n + 1;
    EXPECT_EQ(WithoutSettings(target.memories), WithoutSettings(source.memories));
}

// A document from before warm-ups: every memory it gives events gets the
// default settings; memories it does not reach keep theirs.
TEST(WarmUpDocument, DocumentWithoutSettingsGivesTheDefaults) {
    PhraseSet target = CreateStartingPhrases();
    for (auto& m : target.memories) m->m_warmUp.m_nRepetitions = 3;
    ReadMemories(Fixture("two_events_lines.kvx"), target.memories);
    for (size_t n = 0; n < 8; ++n)
        EXPECT_EQ(target.memories[n]->m_warmUp.m_nRepetitions, n < 2 ? 1 : 3) << "memory " << n + 1;
}

// A hand-edited file: a line with every value bad, a low note above the high
// one, two lines for one memory (the last one counts), lines that only look
// like warm-up lines. Nothing is an error; what is bad takes its default.
TEST(WarmUpDocument, BrokenValuesTakeTheirDefaults) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("warmup.kvx"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Fixture("warmup_settings.kvx"));
    }
    MessageRecorder messages;
    PhraseSet target = CreateStartingPhrases();
    for (size_t n = 4; n < 8; ++n) target.memories[n]->m_warmUp.m_nGapBeats = 5;
    ASSERT_TRUE(ReadMemoriesFromFile(path, target.memories));
    EXPECT_TRUE(messages.texts.isEmpty());

    CWarmUpSettings lowOnly;
    lowOnly.m_nLowNote = 49;
    CWarmUpSettings downUp;
    downUp.m_direction = D::DownUp;
    CWarmUpSettings untouched;
    untouched.m_nGapBeats = 5;
    const CWarmUpSettings expected[8] = {Settings(50, 69, 2, D::Down, 3, 0, 120, C::Chord, 2, 4),
                                         lowOnly,
                                         downUp,
                                         CWarmUpSettings(),
                                         untouched,
                                         untouched,
                                         untouched,
                                         untouched};
    for (size_t n = 0; n < 8; ++n)
        EXPECT_EQ(target.memories[n]->m_warmUp, expected[n]) << "memory " << n + 1;
    EXPECT_EQ(target.memories[1]->m_nFirstPitchClass, 2);
    EXPECT_EQ(target.memories[3]->m_times[1], 2000u);
}

// The settings are comments to the format: the document reads into the same
// memories with its warm-up lines as without them, also fed a byte at a
// time (a line cut by a chunk border), and a line too long to be settings
// is only a comment.
TEST(WarmUpDocument, OtherReadersSkipTheSettings) {
    QByteArray document = Fixture("warmup_settings.kvx");
    document.replace("direction=downup", "direction=downup " + QByteArray(600, 'x'));
    PhraseSet plain = CreateStartingPhrases();
    ReadMemories(Stripped(document), plain.memories);

    PhraseSet whole = CreateStartingPhrases();
    ReadMemories(document, whole.memories);
    EXPECT_EQ(WithoutSettings(whole.memories), WithoutSettings(plain.memories));

    PhraseSet bytewise = CreateStartingPhrases();
    CMemoryReader reader(bytewise.memories);
    for (char c : document) reader.Feed(QByteArrayView(&c, 1));
    reader.Finish();
    reader.CommitTo(bytewise.memories);
    EXPECT_EQ(WithoutSettings(bytewise.memories), WithoutSettings(plain.memories));
    for (size_t n = 0; n < 8; ++n)
        EXPECT_EQ(bytewise.memories[n]->m_warmUp, whole.memories[n]->m_warmUp) << n + 1;
    // Memory 3's long line is ignored: the line before it counts.
    EXPECT_EQ(whole.memories[2]->m_warmUp.m_nTempoPercent, 75);
    EXPECT_EQ(whole.memories[2]->m_warmUp.m_direction, D::UpDown);
}

}  // namespace

}  // namespace warm_up_document_test
