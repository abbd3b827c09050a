#pragma once
// The practice history's tables, as steps from one version to the next. A
// database says its version in SQLite's user_version (0: new and empty);
// opening it runs the steps it lacks, each in one transaction with the
// version it reaches, so that a database is always at some version whole.
// A new step goes at the end and never changes the ones before it: files of
// every version are out there.
//
//   1  singers, sessions, takes, graded notes
//   2  ranges: the singer's range each time it was measured
#include <QString>
#include <vector>

#include "history/HistoryError.h"

class QSqlDatabase;

namespace HistorySchema {

constexpr int kVersion = 2;

// The statements of the step from version n to n + 1, at index n.
const std::vector<std::vector<QString>>& Steps();

int VersionOf(const QSqlDatabase& db, HistoryError* error);
// Brings `db` from its version to `target` (at most kVersion). TooNew for a
// database newer than this program, which is left as it is.
HistoryError Migrate(const QSqlDatabase& db, int target = kVersion);

}  // namespace HistorySchema
