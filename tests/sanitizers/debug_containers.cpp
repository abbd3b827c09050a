// The warm-up plan under the standard library's debug mode (_GLIBCXX_DEBUG),
// which checks every container operation the sanitizers cannot see as wrong:
// a range inserted into its own vector, an iterator of one container used
// with another, a range whose ends are swapped. Debug mode changes the
// containers' layout, so this program builds the plan's few sources again
// for itself (tests/CMakeLists.txt) and links nothing else of the program;
// it reports on its own, without the test framework. Exit status 0 when
// every plan came out as expected; a fault aborts with the library's report.
#include <cstdio>
#include <vector>

#include "memory/CWarmUpPlan.h"
#include "midi/GsScaleTuning.h"
#include "midi/NoteEvent.h"

namespace {

int g_failures = 0;

void Expect(bool ok, const char* what, long got, long expected) {
    if (ok) return;
    std::fprintf(stderr, "%s: %ld, expected %ld\n", what, got, expected);
    ++g_failures;
}

// Memory 1 as created: C E G arpeggiated, released at 1800 ms.
CPhrase Triad() {
    CPhrase p(1000);
    const uint8_t offsets[] = {0, 4, 7};
    for (uint32_t i = 0; i < 3; ++i) p.Append(NoteEvent::Make(0x90, offsets[i], 127), 500 * i);
    for (uint8_t o : offsets) p.Append(NoteEvent::Make(0x80, o, 0), 1800);
    return p;
}

}  // namespace

int main() {
    // Every direction, C3..C4 by a whole tone: 7 notes one way, 13 both.
    const struct {
        WarmUpDirection direction;
        long notes;
    } directions[] = {{WarmUpDirection::Up, 7},
                      {WarmUpDirection::Down, 7},
                      {WarmUpDirection::UpDown, 13},
                      {WarmUpDirection::DownUp, 13}};
    for (const auto& d : directions) {
        CWarmUpSettings s;
        s.m_nStep = 2;
        s.m_direction = d.direction;
        s.m_nCountInBeats = 2;
        s.m_cue = WarmUpCue::Chord;
        const std::vector<int> notes = CWarmUpPlan::StartingNotes(s);
        Expect(long(notes.size()) == d.notes, "starting notes", long(notes.size()), d.notes);

        // The whole run, each step with a GS tuning of its turn.
        const CWarmUpPlan plan(s, Triad());
        const std::array<double, 12> cents{};
        const CPhraseScheduler::RunRequest run =
            plan.MakeRun(0x00C0, [&cents](int shift) {
                TuningSends t;
                std::vector<uint8_t> gs(GsScaleTuning::kLength, 0x40);
                const uint8_t head[] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x40};
                std::copy(std::begin(head), std::end(head), gs.begin());
                gs[GsScaleTuning::kChecksumByte] =
                    GsScaleTuning::Checksum(gs.data(), 5, GsScaleTuning::kChecksumByte);
                gs.back() = 0xF7;
                t.m_sysEx.push_back(gs);
                t.m_gsExactCents = GsScaleTuning::Rotated(cents, shift);
                return t;
            });
        // Per step: its cue (3 on, 3 off), 6 notes, and from the second step
        // on its tuning and program; a Cue each, and the count-in's turn and
        // 2 x 6 cue notes.
        const long steps = d.notes;
        const long expected = steps * (1 + 6 + 6) + (steps - 1) * 2 + 1 + 12;
        Expect(long(run.events.size()) == expected, "events", long(run.events.size()), expected);
        Expect(long(run.sysEx.size()) == steps * long(GsScaleTuning::kLength), "SysEx bytes",
               long(run.sysEx.size()), steps * long(GsScaleTuning::kLength));
    }
    if (g_failures == 0) std::puts("every plan as expected");
    return g_failures == 0 ? 0 : 1;
}
