// The phrase scheduler on its own: grid times, order, stops and the limit,
// in simulated time, and once on the steady clock.
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>

#include "memory/CPhraseScheduler.h"
#include "midi/CSimulatedClock.h"
#include "base/CSteadyClock.h"
#include "midi/NoteEvent.h"

namespace phrase_scheduler_test {

namespace {

using Event = CPhraseScheduler::Event;
using Kind = Event::Kind;
using NoteEvent::Make;

// What the scheduler handed over, with the clock at that moment.
struct Performed {
    uint64_t run;
    Kind kind;
    uint32_t word;
    int64_t at;
    std::vector<uint8_t> bytes;
    bool operator==(const Performed&) const = default;
};

class RecordingTarget : public CPhraseScheduler::ITarget {
public:
    explicit RecordingTarget(IClock& clock) : m_clock(clock) {}
    void Perform(uint64_t run, uint64_t, const Event& e, const uint8_t* sysEx) override {
        if (during) during(e);
        std::lock_guard<std::mutex> guard(m_lock);
        m_performed.push_back(
            {run, e.kind, e.word, m_clock.NowMicros(),
             sysEx ? std::vector<uint8_t>(sysEx, sysEx + e.nSysExLength) : std::vector<uint8_t>{}});
    }
    std::vector<Performed> Get() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_performed;
    }
    std::vector<uint32_t> Words() {
        std::vector<uint32_t> words;
        for (const Performed& p : Get()) words.push_back(p.word);
        return words;
    }
    // Runs on the scheduler thread inside Perform, before it is recorded.
    std::function<void(const Event&)> during;

private:
    IClock& m_clock;
    std::mutex m_lock;
    std::vector<Performed> m_performed;
};

Event Short(int64_t ms, uint32_t word) {
    Event e;
    e.nOffsetMicros = ms * 1000;
    e.word = word;
    return e;
}

struct SchedulerFixture : ::testing::Test {
    CSimulatedClock clock{1'000'000};
    RecordingTarget target{clock};
    CPhraseScheduler scheduler;
    std::mutex endLock;
    std::vector<std::pair<uint64_t, CPhraseScheduler::RunEnd>> ends;

    void SetUp() override { scheduler.Start(&clock); }
    void TearDown() override { scheduler.Shutdown(); }
    CPhraseScheduler::RunRequest Request(std::vector<Event> events) {
        CPhraseScheduler::RunRequest request;
        request.events = std::move(events);
        request.pTarget = &target;
        request.onEnd = [this](uint64_t id, CPhraseScheduler::RunEnd how) {
            std::lock_guard<std::mutex> guard(endLock);
            ends.emplace_back(id, how);
        };
        return request;
    }
    // Moves the clock to `us` after `t0` and waits for the scheduler to have
    // done what is due; runs started before begin at the time before.
    void At(int64_t t0, int64_t us) {
        ASSERT_TRUE(clock.WaitForIdle());
        clock.SetMicros(t0 + us);
        ASSERT_TRUE(clock.WaitForIdle());
    }
};

// Each event is performed when the clock reaches start + its offset: not a
// microsecond before, and late ones at once, in order, without moving the
// grid of the ones after them.
TEST_F(SchedulerFixture, EventsKeepTheGridOfTheirStart) {
    const int64_t t0 = clock.NowMicros();
    ASSERT_NE(scheduler.StartRun(Request(
                  {Short(0, 1), Short(250, 2), Short(500, 3), Short(501, 4), Short(900, 5)})),
              0u);
    const struct {
        int64_t us;
        std::vector<uint32_t> words;
    } steps[] = {
        {0, {1}},
        {249'999, {1}},
        {250'000, {1, 2}},
        {700'000, {1, 2, 3, 4}},  // two late ones at once
        {899'999, {1, 2, 3, 4}},  // the grid stays where the start put it
        {900'000, {1, 2, 3, 4, 5}},
    };
    for (const auto& step : steps) {
        At(t0, step.us);
        EXPECT_EQ(target.Words(), step.words) << step.us;
    }
    const auto performed = target.Get();
    EXPECT_EQ(performed[2].at, t0 + 700'000);
    EXPECT_EQ(performed[4].at, t0 + 900'000);
    EXPECT_EQ(scheduler.ActiveRuns(), 0u);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].second, CPhraseScheduler::RunEnd::Finished);
}

// An event whose time lies before the one ahead of it follows that one at
// once; a negative time is due at once.
TEST_F(SchedulerFixture, EventsKeepTheirOrderWithinARun) {
    const int64_t t0 = clock.NowMicros();
    scheduler.StartRun(Request({Short(-5, 1), Short(300, 2), Short(100, 3), Short(400, 4)}));
    At(t0, 0);
    EXPECT_EQ(target.Words(), (std::vector<uint32_t>{1}));
    At(t0, 299'999);
    EXPECT_EQ(target.Words(), (std::vector<uint32_t>{1}));
    At(t0, 300'000);
    EXPECT_EQ(target.Words(), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(clock.WaiterDeadline(), t0 + 400'000);
}

// The prelude goes first and the grid starts once it is out: a tuning
// message that had to wait does not make the first notes late.
TEST_F(SchedulerFixture, TheGridStartsWhenThePreludeIsOut) {
    const int64_t begun = clock.NowMicros();
    target.during = [this](const Event& e) {
        if (e.kind == Kind::SysEx) clock.SetMicros(clock.NowMicros() + 30'000);
    };
    CPhraseScheduler::RunRequest request = Request({Short(0, 0x90), Short(100, 0x80)});
    request.sysEx = {0xF0, 0x41, 0xF7};
    Event sysEx;
    sysEx.kind = Kind::SysEx;
    sysEx.nSysExLength = 3;
    request.prelude = {sysEx, Short(0, 0xC0)};
    scheduler.StartRun(std::move(request));
    ASSERT_TRUE(clock.WaitForIdle());
    const auto performed = target.Get();
    ASSERT_EQ(performed.size(), 3u);
    EXPECT_EQ(performed[0].bytes, (std::vector<uint8_t>{0xF0, 0x41, 0xF7}));
    EXPECT_EQ(performed[1].word, 0xC0u);
    EXPECT_EQ(performed[2].at, begun + 30'000);
    EXPECT_EQ(clock.WaiterDeadline(), begun + 130'000);
}

// Stopping a run sends a note-off for each note it holds, at once, and
// nothing of it afterwards.
TEST_F(SchedulerFixture, StopReleasesTheNotesTheRunHolds) {
    const int64_t t0 = clock.NowMicros();
    const uint64_t id = scheduler.StartRun(Request(
        {Short(0, Make(0x90, 60, 90)), Short(0, Make(0x90, 64, 90)), Short(0, Make(0x90, 67, 90)),
         Short(100, Make(0x80, 60, 0)), Short(120, Make(0x90, 67, 0)),
         Short(200, Make(0x80, 64, 0)), Short(300, Make(0x90, 72, 90))}));
    At(t0, 150'000);
    ASSERT_TRUE(scheduler.StopRun(id));
    ASSERT_TRUE(clock.WaitForIdle());
    EXPECT_FALSE(scheduler.IsRunning(id));
    EXPECT_FALSE(scheduler.StopRun(id));
    At(t0, 1'000'000);
    const auto performed = target.Get();
    ASSERT_EQ(performed.size(), 6u);
    EXPECT_EQ(performed[5].word, Make(0x80, 64, 0));
    EXPECT_EQ(performed[5].at, t0 + 150'000);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], std::make_pair(id, CPhraseScheduler::RunEnd::Stopped));
}

// Stopping every run releases what each holds, run by run, and nothing of
// them comes afterwards.
TEST_F(SchedulerFixture, StopAllReleasesEveryRunsNotes) {
    const int64_t t0 = clock.NowMicros();
    scheduler.StartRun(Request({Short(0, Make(0x90, 60, 90)), Short(100, Make(0x80, 60, 0))}));
    scheduler.StartRun(Request({Short(0, Make(0x90, 62, 90)), Short(100, Make(0x80, 62, 0))}));
    At(t0, 50'000);
    scheduler.StopAll();
    ASSERT_TRUE(scheduler.WaitForNoRuns(std::chrono::seconds(10)));
    At(t0, 200'000);
    EXPECT_EQ(target.Words(), (std::vector<uint32_t>{Make(0x90, 60, 90), Make(0x90, 62, 90),
                                                     Make(0x80, 60, 0), Make(0x80, 62, 0)}));
    EXPECT_EQ(ends.size(), 2u);
}

// A run whose notes lack their note-offs (a damaged document, a clipped
// file, a recording of a key held to its end) releases them as its last
// event goes, in note order, before its end is reported: nothing it turned
// on keeps sounding. What it turned off itself is not released again; a
// note-on with velocity 0 counts as a release.
TEST_F(SchedulerFixture, ARunThatEndsByItselfReleasesWhatItStillHolds) {
    const int64_t t0 = clock.NowMicros();
    const uint64_t id = scheduler.StartRun(Request(
        {Short(0, Make(0x90, 64, 90)), Short(0, Make(0x90, 60, 90)), Short(0, Make(0x90, 67, 90)),
         Short(100, Make(0x90, 67, 0)), Short(300, 0x000000B0)}));
    At(t0, 299'999);
    EXPECT_EQ(target.Words().size(), 4u);
    At(t0, 300'000);
    const auto performed = target.Get();
    ASSERT_EQ(performed.size(), 7u);
    EXPECT_EQ(performed[4].word, 0x000000B0u);
    EXPECT_EQ(performed[5], (Performed{id, Kind::Short, Make(0x80, 60, 0), t0 + 300'000, {}}));
    EXPECT_EQ(performed[6], (Performed{id, Kind::Short, Make(0x80, 64, 0), t0 + 300'000, {}}));
    EXPECT_EQ(scheduler.ActiveRuns(), 0u);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], std::make_pair(id, CPhraseScheduler::RunEnd::Finished));
}

// A run stopped before the scheduler began it performs nothing at all, not
// even its prelude.
TEST_F(SchedulerFixture, ARunStoppedBeforeItBeganSendsNothing) {
    std::mutex gateLock;
    std::condition_variable gate;
    bool inside = false, open = false;
    target.during = [&](const Event& e) {
        if (e.word != 1) return;
        std::unique_lock<std::mutex> lk(gateLock);
        inside = true;
        gate.notify_all();
        gate.wait(lk, [&] { return open; });
    };
    scheduler.StartRun(Request({Short(0, 1)}));
    {
        // The scheduler thread is held inside the first run's event.
        std::unique_lock<std::mutex> lk(gateLock);
        ASSERT_TRUE(gate.wait_for(lk, std::chrono::seconds(10), [&] { return inside; }));
    }
    CPhraseScheduler::RunRequest second = Request({Short(0, 2)});
    second.prelude = {Short(0, 3)};
    const uint64_t id = scheduler.StartRun(std::move(second));
    EXPECT_TRUE(scheduler.StopRun(id));
    {
        std::lock_guard<std::mutex> guard(gateLock);
        open = true;
    }
    gate.notify_all();
    ASSERT_TRUE(scheduler.WaitForNoRuns(std::chrono::seconds(10)));
    EXPECT_EQ(target.Words(), (std::vector<uint32_t>{1}));
    std::lock_guard<std::mutex> guard(endLock);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[1], std::make_pair(id, CPhraseScheduler::RunEnd::Stopped));
}

TEST_F(SchedulerFixture, SixtyFourRunsAtMost) {
    std::vector<uint64_t> ids;
    for (size_t i = 0; i < CPhraseScheduler::kMaxRuns; ++i) {
        ids.push_back(scheduler.StartRun(Request({Short(0, 1), Short(1000, 2)})));
        EXPECT_NE(ids.back(), 0u) << i;
    }
    EXPECT_EQ(scheduler.StartRun(Request({Short(0, 3)})), 0u);
    EXPECT_EQ(scheduler.ActiveRuns(), 64u);
    ASSERT_TRUE(scheduler.StopRun(ids[7]));
    ASSERT_TRUE(clock.WaitForIdle());
    EXPECT_NE(scheduler.StartRun(Request({Short(0, 3)})), 0u);
    ASSERT_TRUE(clock.WaitForIdle());
    EXPECT_EQ(scheduler.ActiveRuns(), 63u);
}

// Cues reach the target with the owner's number; waits reach nobody.
TEST_F(SchedulerFixture, CuesAreHandedOnAndWaitsKeepTheirPlace) {
    Event cue = Short(10, 42);
    cue.kind = Kind::Cue;
    Event wait = Short(20, 7);
    wait.kind = Kind::Wait;
    scheduler.StartRun(Request({cue, wait, Short(5, 1)}));
    const int64_t t0 = clock.NowMicros();
    At(t0, 0);
    EXPECT_TRUE(target.Get().empty());
    At(t0, 20'000);
    const auto performed = target.Get();
    ASSERT_EQ(performed.size(), 2u);
    EXPECT_EQ(performed[0].kind, Kind::Cue);
    EXPECT_EQ(performed[0].word, 42u);
    EXPECT_EQ(performed[1].word, 1u);  // due at 5 ms, but after the wait at 20
}

TEST(SchedulerNotStarted, DropsEveryStart) {
    CSimulatedClock clock;
    RecordingTarget target(clock);
    CPhraseScheduler scheduler;
    CPhraseScheduler::RunRequest request;
    request.pTarget = &target;
    EXPECT_EQ(scheduler.StartRun(request), 0u);
    scheduler.Start(&clock);
    request.pTarget = nullptr;
    EXPECT_EQ(scheduler.StartRun(request), 0u);
    scheduler.Shutdown();
    scheduler.Shutdown();
}

// On the real clock: nothing early, the probe sees every event with the
// time it was due and the time it went, and the order holds.
TEST(SchedulerSteadyClock, NothingIsEarly) {
    CSteadyClock clock;
    RecordingTarget target(clock);
    std::mutex lock;
    std::vector<CPhraseScheduler::SendRecord> records;
    CPhraseScheduler scheduler;
    scheduler.Start(&clock, [&](const CPhraseScheduler::SendRecord& r) {
        std::lock_guard<std::mutex> guard(lock);
        records.push_back(r);
    });
    for (int run = 0; run < 3; ++run) {
        CPhraseScheduler::RunRequest request;
        for (int i = 0; i < 10; ++i)
            request.events.push_back(Short(2 * i, uint32_t(100 * run + i)));
        request.pTarget = &target;
        ASSERT_NE(scheduler.StartRun(std::move(request)), 0u);
    }
    ASSERT_TRUE(scheduler.WaitForNoRuns(std::chrono::seconds(30)));
    scheduler.Shutdown();
    ASSERT_EQ(records.size(), 30u);
    std::map<uint64_t, uint32_t> last;
    for (const auto& r : records) {
        EXPECT_GE(r.nSentMicros, r.nDueMicros) << r.word;
        if (last.count(r.nRunId)) {
            EXPECT_EQ(r.word, last[r.nRunId] + 1);
        }
        last[r.nRunId] = r.word;
    }
}

}  // namespace

}  // namespace phrase_scheduler_test
