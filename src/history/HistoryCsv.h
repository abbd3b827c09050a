#pragma once
// The history as one CSV of graded notes, so that a teacher can collect a
// student's progress: the grade log's columns with the take and its setting
// in front, and the exercise at the end. UTF-8, a header line first, numbers
// with a point whatever the locale, text quoted when it holds a comma, a
// quote or a line break:
//
//   take_id,singer,temperament,base_hz,run_start,mode,step,start_note,repetition,note_index,
//   target_note,target_hz,mean_cents,spread_cents,within_green,settle_ms,coverage,passed,exercise
//   0f6c…,Aiko,平均律,440.000,2025-03-14T19:30:05+09:00,together,1,48,0,0,48,130.813,-3.42,4.10,
//   0.812,240.0,0.950,1,Memory 1
//
// Empty values as in the grade log (an ungraded note has no mean, spread,
// share within green or pass).
//
// An import adds the takes it does not have yet (by take_id) with their
// notes, and the singers it names; a take already present is left as it is,
// so importing the same file twice adds nothing the second time. It is all
// or nothing: one broken row and nothing is imported, the error naming the
// row's line and what is wrong with it. Columns may come in any order;
// `exercise` may be missing; other columns are ignored.
#include <QByteArray>
#include <QIODevice>

#include "history/HistoryError.h"
#include "history/HistoryTypes.h"

class CPracticeHistory;

namespace HistoryCsv {

QByteArray Header();
// The graded notes of a singer's takes (0: every singer) in a period, the
// oldest take first.
HistoryError Export(const CPracticeHistory& history, int64_t singerId, const Period& period,
                    QIODevice& out);

struct ImportSummary {
    int takesAdded = 0;
    int takesPresent = 0;  // already in the history: left out
    int notesAdded = 0;
    int singersAdded = 0;
};
HistoryError Import(CPracticeHistory& history, const QByteArray& csv, ImportSummary* summary);

}  // namespace HistoryCsv
