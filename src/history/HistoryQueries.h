#pragma once
// What the history window and the progress view ask of the history: the
// takes of a singer in a period, each key's progress over a period, and one
// key's progress day by day. Only graded notes count toward progress (an
// ungraded one, without voice, has no deviation to count).
//
// The takes are found by singer and start (an index), their notes by take
// (another): a year of daily practice (27,000 graded notes) lists in about
// 13 ms and gives its progress over all time in about 18 ms; a teacher's
// 1,000,000 notes of thirty singers, per singer, about the same; one singer
// with all 1,000,000, 0.7 s (CPU time; bench/bench_history.cpp).
#include <vector>

#include "history/HistoryError.h"
#include "history/HistoryTypes.h"

class CPracticeHistory;

namespace HistoryQueries {

// Newest first. A take whose audio file is gone is listed, marked
// audioMissing (one look at the disk per take listed).
HistoryError ListTakes(const CPracticeHistory& history, int64_t singerId, const Period& period,
                       std::vector<TakeRow>& out);
// One row per key sung in the period, lowest key first.
HistoryError ProgressByKey(const CPracticeHistory& history, int64_t singerId, const Period& period,
                           std::vector<KeyProgress>& out);
// One key, one row per day it was sung, oldest first.
HistoryError KeySeries(const CPracticeHistory& history, int64_t singerId, int note,
                       const Period& period, std::vector<KeyDay>& out);

}  // namespace HistoryQueries
