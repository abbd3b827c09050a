#pragma once
// The real boxes behind ShowMessage and AskQuestion (base/MessageBox.h):
// QMessageBox over the active window, with the program's name as caption.
// main() installs them; tests keep their recorders.
#include <QString>
#include <QStringList>

#include "base/MessageBox.h"

void ShowMessageBox(const QString& text, MessageIcon icon, const QString& detail);
int ShowQuestionBox(const QString& text, const QString& detail, const QStringList& buttons,
                    int defaultButton, int escapeButton);
