// A warm-up on a MIDI Out device through a real JACK server, recorded by a
// peer: three steps at 200 %, each with its turned GS tuning, its program,
// its cue and the exercise moved to its starting note, byte for byte, in
// order, and none arriving before its grid time. How late they arrive
// depends on the machine's load: bench_warmup measures it.
#include <gtest/gtest.h>
#include <jack/jack.h>

#include <algorithm>
#include <iostream>
#include <mutex>

#include "common/JackMidiPeer.h"
#include "common/JackServer.h"
#include "common/PerformanceFixture.h"
#include "base/CSteadyClock.h"
#include "midi/NoteEvent.h"
#include "midi/device/CRtMidiDevices.h"
#include "tuning/ScaleTuning.h"

namespace test_warmup_jack {

namespace {

using Bytes = std::vector<unsigned char>;
using NoteEvent::Make;

// What the peer received, each message with the steady clock at its arrival
// (the peer's callback runs in JACK's process cycle).
struct Arrivals {
    std::mutex lock;
    std::vector<std::pair<int64_t, Bytes>> messages;
    static void Received(double, std::vector<unsigned char>* m, void* self) {
        auto* a = static_cast<Arrivals*>(self);
        const int64_t now = CSteadyClock().NowMicros();
        std::lock_guard<std::mutex> guard(a->lock);
        a->messages.emplace_back(now, *m);
    }
    std::vector<std::pair<int64_t, Bytes>> Get() {
        std::lock_guard<std::mutex> guard(lock);
        return messages;
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(lock);
        messages.clear();
    }
};

// The JACK server's period, in microseconds.
int64_t PeriodMicros() {
    jack_status_t status;
    jack_client_t* c =
        jack_client_open("kvx-period", jack_options_t(JackNoStartServer | JackServerName), &status,
                         std::getenv("JACK_DEFAULT_SERVER"));
    if (!c) return 0;
    const int64_t us = int64_t(jack_get_buffer_size(c)) * 1'000'000 / jack_get_sample_rate(c);
    jack_client_close(c);
    return us;
}

// One expected message: its grid time from the run's start and its bytes.
struct Expected {
    int64_t micros;
    Bytes bytes;
};

TEST(WarmUpJack, ThreeStepsArriveExactlyAndOnTime) {
    std::string why;
    ASSERT_TRUE(JackServerRunning(&why)) << why;
    const int64_t period = PeriodMicros();
    ASSERT_GT(period, 0);

    JackMidiPeer peer;
    Arrivals arrivals;
    CRtMidiDevices devices({RtMidi::UNIX_JACK});
    RecordingPerformance perf(&devices);
    std::mutex probeLock;
    std::vector<CPhraseScheduler::SendRecord> sends;
    perf.SetSendProbe([&](const CPhraseScheduler::SendRecord& r) {
        std::lock_guard<std::mutex> guard(probeLock);
        sends.push_back(r);
    });
    perf.Create();
    ASSERT_TRUE(ConnectToPeer(perf, devices, peer, &why)) << why;
    // From here on the arrivals keep their own times (the connection's reset
    // has been counted and dropped by the peer's own callback).
    peer.in.cancelCallback();
    peer.in.setCallback(&Arrivals::Received, &arrivals);

    // MIDI Out plays program 40 in a temperament from the file; the set's
    // slot k is recognisable by its data bytes 0x30 + ((m - k) mod 12).
    perf.m_bSynth = 0;
    perf.m_nProgram = 40;
    perf.m_nTemperament = 1;
    uint8_t row[12];
    for (int i = 0; i < 12; ++i) row[i] = uint8_t(0x30 + i);
    const TuningMessageSet set = BuildTuningMessages(row);
    std::copy(set.begin(), set.end(), perf.m_tuningSysEx.begin());
    // Memory 1's triad, quicker: on at 0, 100, 200 ms, all off at 400 ms.
    CPhrase& memory = *perf.m_ppMemories[0];
    for (int i = 1; i < 6; ++i) memory.m_times[size_t(i)] = i < 3 ? uint32_t(100 * i) : 400;
    CWarmUpSettings& s = memory.m_warmUp;
    s.m_nLowNote = 60;
    s.m_nHighNote = 64;
    s.m_nStep = 2;
    s.m_direction = WarmUpDirection::Up;
    s.m_nTempoPercent = 200;

    // Each step (C4, D4, E4; turned by 0, 2, 4) at 200 %, where a beat lasts
    // 250 ms: the cue for a beat less a quarter, the exercise (200 ms), a beat
    // of rest: 700 ms.
    std::vector<Expected> expected;
    for (int k = 0; k < 3; ++k) {
        const uint8_t note = uint8_t(60 + 2 * k);
        const int64_t at = 700'000 * k;
        expected.push_back(
            {at, Bytes(set.begin() + 30 * (2 * k), set.begin() + 30 * (2 * k) + 22)});
        expected.push_back({at, {0xC0, 40}});
        expected.push_back({at, {0x90, note, 100}});
        expected.push_back({at + 187'500, {0x80, note, 0}});
        const int offsets[] = {0, 4, 7};
        for (int i = 0; i < 3; ++i)
            expected.push_back(
                {at + 250'000 + 50'000 * i, {0x90, uint8_t(note + offsets[i]), 127}});
        for (int o : offsets) expected.push_back({at + 450'000, {0x80, uint8_t(note + o), 0}});
    }
    // After the run: the unturned temperament again.
    const Bytes slot0(set.begin(), set.begin() + 22);

    ASSERT_TRUE(perf.StartWarmUp());
    ASSERT_TRUE(PumpUntil([&] { return !perf.WarmUp().IsRunning(); }, 20000));
    ASSERT_TRUE(PumpUntil([&] { return arrivals.Get().size() >= expected.size() + 1; }, 5000))
        << arrivals.Get().size() << " of " << expected.size() + 1;
    const auto got = arrivals.Get();
    ASSERT_EQ(got.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(got[i].second, expected[i].bytes) << "message " << i;
    EXPECT_EQ(got.back().second, slot0);

    // The grid times the program went by, from the probe: each message's
    // time from the grid's start (the first step's Cue, once the prelude is
    // out); and each arrival after it.
    std::vector<CPhraseScheduler::SendRecord> records;
    int64_t start = -1;
    {
        std::lock_guard<std::mutex> guard(probeLock);
        for (const auto& r : sends) {
            if (r.kind != CPhraseScheduler::Event::Kind::Cue)
                records.push_back(r);
            else if (start < 0)
                start = r.nDueMicros;
        }
    }
    ASSERT_EQ(records.size(), expected.size());
    int64_t worst = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        // The prelude (the first tuning and program) is due as the run
        // begins, just before the grid starts.
        if (i < 2)
            EXPECT_LE(records[i].nDueMicros, start) << "message " << i;
        else
            EXPECT_EQ(records[i].nDueMicros - start, expected[i].micros) << "message " << i;
        const int64_t lateness = got[i].first - records[i].nDueMicros;
        EXPECT_GE(lateness, 0) << "message " << i << " arrived before its time";
        worst = std::max(worst, lateness);
    }
    std::cout << "[   info   ] " << expected.size() << " messages, latest " << worst
              << " us after its grid time (JACK's period " << period << " us)\n";
}

}  // namespace

}  // namespace test_warmup_jack
