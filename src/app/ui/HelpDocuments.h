#pragma once
// The help menu's two documents (commands 32819 and 32821): ReadMe.txt and
// tuning.txt, found beside the executable (then in the installed data
// folder, see FindDataFile) and handed to the desktop's default
// application. A missing file is not reported: nothing visible happens and
// the program carries on. Opening tuning.txt neither checks nor reloads it;
// edits show at the next opening of the temperament dialog.
#include <QString>

class QWidget;

// Command 32819 "プログラムの説明".
void OpenReadMe(QWidget* owner);
// Command 32821 "音律定義ファイルの参照".
void OpenTuningFile(QWidget* owner);

// Hands `path` to the desktop when the file exists; false (nothing done)
// when it does not. The desktop's own outcome is not looked at.
bool OpenDataDocument(const QString& path);
