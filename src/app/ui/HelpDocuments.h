#pragma once
// The help menu's two documents (commands 32819 and 32821), handed to the
// desktop's default application.
//
// The shipped files are root's and Shift_JIS, which a Linux editor shows as
// garbage and cannot save. So:
//  - "プログラムの説明" opens a UTF-8 copy of the description in the
//    program's language, ReadMe.txt (Japanese) or ReadMe-en.txt (English),
//    in the user's data folder, written afresh each time; without an English
//    one shipped, the Japanese one;
//  - "音律定義ファイルの参照" opens the user's own tuning.txt, copied as UTF-8
//    from the shipped file the first time (UserTuningFile); the temperament
//    dialog reads that copy from then on. Opening it neither checks nor
//    reloads it; edits show at the next opening of the dialog.
// When no copy can be written (a read-only or unnamed data folder), a message
// says why and the shipped file opens as it is, to be read. A missing shipped
// ReadMe.txt is not reported: nothing visible happens.
#include <QString>

#include "app/Language.h"

class QWidget;

// Command 32819 "プログラムの説明".
void OpenReadMe(QWidget* owner);
// The description's file name for `language`: "ReadMe.txt", "ReadMe-en.txt".
QString ReadMeFileName(UiLanguage language);
// The shipped description "プログラムの説明" opens for `language`, found in
// `folders` (FindDataFileIn): the Japanese one where no other is shipped.
QString ShippedReadMe(UiLanguage language, const QStringList& folders);
// Command 32821 "音律定義ファイルの参照".
void OpenTuningFile(QWidget* owner);

// Hands `path` to the desktop when the file exists; false (nothing done)
// when it does not. The desktop's own outcome is not looked at.
bool OpenDataDocument(const QString& path);
