#pragma once
// The texts of every user command in one place: menu item, accelerators,
// the prompt shown in the status bar while the item or button is
// highlighted, the tooltip over a toolbar button, and the button's picture.
#include <QKeySequence>
#include <QList>
#include <QString>
#include <vector>

struct CommandText {
    int id = 0;
    QString menuText;  // empty: in no menu
    QList<QKeySequence> shortcuts;
    QString prompt;
    QString tooltip;
    QString icon;  // resource path of the toolbar picture; empty: no button
};

// Every command, in no particular order; the frame decides where each goes.
const std::vector<CommandText>& CommandTexts();
// Null for an identifier that is no command.
const CommandText* FindCommandText(int id);

// The status bar's text while nothing is highlighted: one full-width space.
inline const QString kIdleStatusText = QString(QChar(0x3000));
// The frame's caption is "<document title> - カンヴォクサ".
inline const QString kAppTitle = QStringLiteral("カンヴォクサ");
