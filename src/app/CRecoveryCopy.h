#pragma once
// Changes the program could not ask about. SIGTERM (the session ends) and
// SIGINT (Ctrl+C) leave no time for a question, and writing over the user's
// file unasked could destroy what the user meant to keep; so the memories go
// to a file of the program's own instead:
//   ~/.local/share/Hollinwerk/カンヴォクサ/recovery.kvx
// with the document they belong to in the profile ([Recovery] Document=).
// The next start offers to open it, once: opened, it is removed (the open
// document now holds it, modified); declined, it stays in the same folder
// under a dated name ("recovery-20240506-070809.kvx") and is not offered
// again.
#include <QDateTime>
#include <QString>

#include "memory/PhraseSet.h"

class CRecoveryCopy {
public:
    // The copy's path; empty when the system names no data folder.
    static QString Path();
    // A copy is waiting to be offered.
    static bool Exists();
    // The document the copy was made of, as it was named then; empty for
    // an untitled one.
    static QString DocumentPath();

    // Writes `memories` as the copy of `documentPath` (empty: untitled). A
    // copy still waiting is first kept aside, so no recovery is ever lost.
    // False with the system's words in `error`.
    static bool Write(const MemoryArray& memories, const QString& documentPath,
                      QString* error = nullptr);

    // The offer was taken: the copy goes.
    static void Remove();
    // The offer was declined: the copy moves to `DatedPath(now)`, which is
    // returned (empty if it could not be moved; then it stays, and is
    // offered again at the next start).
    static QString KeepAside(const QDateTime& now = QDateTime::currentDateTime());
    // Where KeepAside puts the copy: a name free in that folder.
    static QString DatedPath(const QDateTime& now);
};
