#pragma once
// Every window that a command of the menus opens, walked as the user would
// open it: each enabled menu item but Exit is triggered, and every window
// that comes up is visited (a modal one from inside its own event loop, a
// modeless one once the command has returned) and then closed.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "app/CommandIds.h"
#include "app/ui/CMainFrame.h"

namespace CommandWindows {

inline QSet<QWidget*> VisibleWindows() {
    QSet<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) windows.insert(w);
    return windows;
}

inline void Close(QWidget* window) {
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

inline void CollectActions(QMenu* menu, QList<QAction*>* actions) {
    for (QAction* a : menu->actions()) {
        if (a->menu())
            CollectActions(a->menu(), actions);
        else if (!a->isSeparator() && a->isVisible())
            *actions << a;
    }
}

// The menus' commands in menu order, submenus included.
inline QList<QAction*> MenuCommands(CMainFrame& frame) {
    QList<QAction*> actions;
    for (QAction* a : frame.menuBar()->actions())
        if (a->menu()) CollectActions(a->menu(), &actions);
    return actions;
}

// Calls `visit` once for each window a command opens, before closing it.
inline void Walk(CMainFrame& frame, const std::function<void(QWidget*)>& visit) {
    for (QAction* action : MenuCommands(frame)) {
        if (action == frame.Action(CommandId::AppExit) || !action->isEnabled()) continue;
        const QSet<QWidget*> before = VisibleWindows();
        auto walkNew = [&] {
            for (QWidget* w : VisibleWindows()) {
                if (before.contains(w)) continue;
                visit(w);
                Close(w);
            }
        };
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, walkNew);
        poll.start();
        action->trigger();
        poll.stop();
        walkNew();
    }
}

}  // namespace CommandWindows
