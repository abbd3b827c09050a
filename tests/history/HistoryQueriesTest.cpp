// The history window's questions on a small history whose answers can be
// worked out by hand: two singers, takes on three days (the singer's clock
// at UTC+9, one take just after midnight there), keys 60 and 62.
#include "HistoryFixture.h"
#include "history/HistoryQueries.h"

namespace history_queries_test {

namespace {

const int kTokyo = 9 * 3600;
QDateTime At(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute), Qt::OffsetFromUTC, kTokyo);
}

GradedNote Note(int key, std::optional<double> mean, double spread, std::optional<bool> passed) {
    GradedNote n;
    n.runStart = At(1, 0);
    n.mode = QStringLiteral("together");
    n.targetNote = key;
    n.targetHz = 440.0 * std::pow(2.0, (key - 69) / 12.0);
    n.meanCents = mean;
    if (mean) n.spreadCents = spread;
    n.coverage = mean ? 0.9 : 0.0;
    n.passed = passed;
    return n;
}

class HistoryQueriesTest : public HistoryFixture {
protected:
    void SetUp() override {
        HistoryFixture::SetUp();
        m_history = OpenHistory();
        ASSERT_TRUE(m_history->FindOrAddSinger(QStringLiteral("Aiko"), &m_aiko).Ok());
        ASSERT_TRUE(m_history->FindOrAddSinger(QStringLiteral("Ben"), &m_ben).Ok());
        // 10 March: key 60 at +4 and +8 (one passed), key 62 at -2 (passed).
        Add(m_aiko, At(10, 19),
            {Note(60, 4, 3, true), Note(60, 8, 5, false), Note(62, -2, 2, true)});
        // 12 March, 00:30 in Tokyo (still the 11th in UTC): key 60 at -6, and
        // a note without voice, which counts for nothing.
        Add(m_aiko, At(12, 0, 30),
            {Note(60, -6, 4, false), Note(62, std::nullopt, 0, std::nullopt)});
        // 14 March: key 60 at 0.
        Add(m_aiko, At(14, 20), {Note(60, 0, 1, true)});
        // Ben's take never shows in Aiko's answers.
        Add(m_ben, At(14, 21), {Note(60, 50, 9, false)});
    }
    void Add(int64_t singer, const QDateTime& start, const std::vector<GradedNote>& notes) {
        const int64_t take = AddTake(*m_history, singer, start);
        ASSERT_TRUE(m_history->AddGradedNotes(take, notes).Ok());
    }

    std::unique_ptr<CPracticeHistory> m_history;
    int64_t m_aiko = 0, m_ben = 0;
};

TEST_F(HistoryQueriesTest, TheListIsNewestFirstWithTheShareOfNotesPassed) {
    std::vector<TakeRow> rows;
    ASSERT_TRUE(HistoryQueries::ListTakes(*m_history, m_aiko, Period::All(), rows).Ok());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].start, At(14, 20));
    EXPECT_EQ(rows[0].start.offsetFromUtc(), kTokyo);
    EXPECT_EQ(rows[2].start, At(10, 19));
    struct Expected {
        int graded, passed;
        double share;
    };
    const Expected expected[] = {{1, 1, 1.0}, {1, 0, 0.0}, {3, 2, 2.0 / 3.0}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].gradedNotes, expected[i].graded);
        EXPECT_EQ(rows[i].passedNotes, expected[i].passed);
        EXPECT_DOUBLE_EQ(rows[i].PassShare(), expected[i].share);
        EXPECT_EQ(rows[i].temperament, QStringLiteral("平均律"));
        EXPECT_DOUBLE_EQ(rows[i].seconds, 1.0);
    }
}

TEST_F(HistoryQueriesTest, ProgressPerKeyOverAPeriod) {
    struct Case {
        const char* period;
        Period p;
        int key, notes;
        double mean, spread, scatter, pass;
    };
    // Key 60 over all: means 4, 8, -6, 0 → mean 1.5, spread (3+5+4+1)/4 =
    // 3.25, scatter sqrt((2.5² + 6.5² + 7.5² + 1.5²)/4) = 5.1720; 2 of 4 passed.
    const Case cases[] = {
        {"all", Period::All(), 60, 4, 1.5, 3.25, std::sqrt(107.0 / 4.0), 0.5},
        {"all", Period::All(), 62, 1, -2.0, 2.0, 0.0, 1.0},
        // The last 7 days up to 15 March, 12:00: from the 8th, all of it.
        {"7 days", Period::LastDays(7, At(15, 12)), 60, 4, 1.5, 3.25, std::sqrt(107.0 / 4.0), 0.5},
        // The last 3 days: from 12 March, 12:00, only the take of the 14th.
        {"3 days", Period::LastDays(3, At(15, 12)), 60, 1, 0.0, 1.0, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.period) + " key " + std::to_string(c.key));
        std::vector<KeyProgress> keys;
        ASSERT_TRUE(HistoryQueries::ProgressByKey(*m_history, m_aiko, c.p, keys).Ok());
        const auto k = std::find_if(keys.begin(), keys.end(),
                                    [&](const KeyProgress& k) { return k.note == c.key; });
        ASSERT_NE(k, keys.end());
        EXPECT_EQ(k->notes, c.notes);
        EXPECT_NEAR(k->meanCents, c.mean, 1e-9);
        EXPECT_NEAR(k->spreadCents, c.spread, 1e-9);
        EXPECT_NEAR(k->scatterCents, c.scatter, 1e-9);
        EXPECT_NEAR(k->passRate, c.pass, 1e-9);
    }
    std::vector<KeyProgress> recent;
    ASSERT_TRUE(
        HistoryQueries::ProgressByKey(*m_history, m_aiko, Period::LastDays(3, At(15, 12)), recent)
            .Ok());
    EXPECT_EQ(recent.size(), 1u);  // key 62 was last graded on the 10th
}

TEST_F(HistoryQueriesTest, OneKeyDayByDayOnTheSingersOwnDays) {
    std::vector<KeyDay> days;
    ASSERT_TRUE(HistoryQueries::KeySeries(*m_history, m_aiko, 60, Period::All(), days).Ok());
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[0].day, QDate(2025, 3, 10));
    EXPECT_EQ(days[0].notes, 2);
    EXPECT_DOUBLE_EQ(days[0].meanCents, 6.0);
    EXPECT_DOUBLE_EQ(days[0].spreadCents, 4.0);
    EXPECT_DOUBLE_EQ(days[0].passRate, 0.5);
    EXPECT_EQ(days[1].day, QDate(2025, 3, 12));  // 00:30 in Tokyo, not the 11th
    EXPECT_DOUBLE_EQ(days[1].meanCents, -6.0);
    EXPECT_EQ(days[2].day, QDate(2025, 3, 14));
    ASSERT_TRUE(HistoryQueries::KeySeries(*m_history, m_aiko, 62, Period::All(), days).Ok());
    EXPECT_EQ(days.size(), 1u);  // the voiceless note of the 12th is no day of progress
}

}  // namespace

}  // namespace history_queries_test
