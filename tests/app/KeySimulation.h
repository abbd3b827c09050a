#pragma once
// Key presses and releases delivered the way the window system delivers
// them: a press goes to the window's accelerators first (the focus widget
// may claim it with ShortcutOverride) and reaches the focus widget only if
// no enabled accelerator took it; a release always goes to the widget.
// Unlike QTest's key events these carry a native scan code where the test
// gives one, as the X11 and Wayland platforms do.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// The entry of Qt's shortcut handling that QTest itself uses (exported by
// QtGui): true when an accelerator took the press.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods,
                                               const QString& text = QString(),
                                               bool autorep = false, ushort count = 1);

namespace KeySimulation {

inline ulong NextTimestamp() {
    static ulong t = 1000;
    return t += 20;
}

inline QString KeyText(int key, Qt::KeyboardModifiers mods) {
    if (mods & (Qt::ControlModifier | Qt::AltModifier)) return {};
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return QString(QChar(key)).toLower();
    return {};
}

// True when an accelerator took the press.
inline bool Press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                  quint32 scanCode = 0, bool autoRepeat = false) {
    const QString text = KeyText(key, mods);
    if (qt_sendShortcutOverrideEvent(w, NextTimestamp(), key, mods, text, autoRepeat)) return true;
    QKeyEvent e(QEvent::KeyPress, key, mods, scanCode, 0, 0, text, autoRepeat);
    QApplication::sendEvent(w, &e);
    return false;
}

inline void Release(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                    quint32 scanCode = 0, bool autoRepeat = false) {
    QKeyEvent e(QEvent::KeyRelease, key, mods, scanCode, 0, 0, KeyText(key, mods), autoRepeat);
    QApplication::sendEvent(w, &e);
}

inline void Click(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                  quint32 scanCode = 0) {
    Press(w, key, mods, scanCode);
    Release(w, key, mods, scanCode);
}

}  // namespace KeySimulation
