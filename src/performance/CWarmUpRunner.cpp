#include "performance/CWarmUpRunner.h"

#include "performance/Performance.h"

using Kind = CPhraseScheduler::Event::Kind;

CWarmUpRunner::CWarmUpRunner(Performance& performance) : m_perf(performance) {}

bool CWarmUpRunner::Start(CWarmUpPlan plan, int memory, CPhraseScheduler::RunRequest run) {
    Stop(false);
    m_plan = std::move(plan);
    m_nMemory = memory;
    m_nStep = -1;
    run.pTarget = this;
    run.onEnd = [this](uint64_t id, CPhraseScheduler::RunEnd) { OnRunEnd(id); };
    // Keys played from now on sound as in Idle, also the first ones of the
    // run, before the scheduler has begun it.
    m_bRunning = true;
    m_nRun = m_perf.Scheduler().StartRun(std::move(run));
    if (m_nRun == 0) m_bRunning = false;
    return m_nRun != 0;
}

void CWarmUpRunner::Stop(bool restoreTuning) {
    const uint64_t id = m_nRun;
    if (id == 0) return;
    CPhraseScheduler& scheduler = m_perf.Scheduler();
    scheduler.StopRun(id);
    // The run has ended once the scheduler no longer counts it, a moment
    // after its end was reported; a scheduler that was shut down ends its
    // runs without reporting them.
    const auto deadline = std::chrono::steady_clock::now() + kStopWait;
    std::unique_lock<std::mutex> lk(m_endLock);
    while (scheduler.IsRunning(id) && std::chrono::steady_clock::now() < deadline)
        m_ended.wait_for(lk, std::chrono::milliseconds(1));
    lk.unlock();
    Finish(id, restoreTuning);
}

void CWarmUpRunner::Perform(uint64_t runId, uint64_t tag, const CPhraseScheduler::Event& event,
                            const uint8_t* sysEx) {
    if (event.kind != Kind::Cue) {
        m_perf.PhraseTarget().Perform(runId, tag, event, sysEx);
        return;
    }
    m_perf.SetTuningShiftOfRun(CWarmUpPlan::CueShift(event.word));
    if (CWarmUpPlan::IsTurnOnly(event.word)) return;  // a count-in: no step yet
    m_nStep = CWarmUpPlan::CueStep(event.word);
    m_perf.PostToUiThread([this, runId] {
        if (runId == m_nRun) m_perf.WarmUpChanged();
    });
}

void CWarmUpRunner::PerformPrelude(uint64_t runId, const CPhraseScheduler::RunRequest& run) {
    m_perf.PhraseTarget().PerformPrelude(runId, run);
}

void CWarmUpRunner::PerformTuning(uint64_t runId, uint64_t tag,
                                  const CPhraseScheduler::Event& event, const uint8_t* sysEx,
                                  const std::array<double, 12>& cents) {
    m_perf.PhraseTarget().PerformTuning(runId, tag, event, sysEx, cents);
}

void CWarmUpRunner::OnRunEnd(uint64_t id) {
    {
        std::lock_guard<std::mutex> guard(m_endLock);  // a stop waiting is woken
    }
    m_ended.notify_all();
    m_perf.PostToUiThread([this, id] { Finish(id, true); });
}

void CWarmUpRunner::Finish(uint64_t id, bool restore) {
    if (id == 0 || id != m_nRun) return;
    m_nRun = 0;
    m_nStep = -1;
    m_bRunning = false;
    m_perf.EndWarmUpTuning(restore);
    m_perf.WarmUpChanged();
}
