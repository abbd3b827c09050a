#pragma once
// A main frame with its view and document on the loopback MIDI devices, as
// the application builds them, for tests of menus, commands and documents.
#include <qtestsupport_widgets.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "app/MemoriesDocument.h"
#include "app/ProfileSandbox.h"
#include "app/ui/CMainFrame.h"
#include "midi/CLoopbackMidiDevices.h"
#include "keyboard/ui/KeyboardView.h"

struct FrameUnderTest {
    FrameUnderTest() {
        view = new KeyboardView(perf);
        frame = std::make_unique<CMainFrame>(&doc, view);
        view->OnCreate();
        doc.SetMemories(&perf.Memories());
        doc.OnNewDocument();
        frame->UpdateCommandStates();
    }
    // Shown and active, so that its accelerators work.
    bool ShowActive() {
        frame->show();
        frame->activateWindow();
        view->setFocus();
        if (!QTest::qWaitForWindowActive(frame.get())) return false;
        QCoreApplication::processEvents();
        return QApplication::focusWidget() == view;
    }

    CLoopbackMidiDevices devices;  // outlives the view, which closes its ports
    MemoriesDocument doc;
    Performance perf{&devices};    // outlives the view
    KeyboardView* view = nullptr;  // owned by the frame
    std::unique_ptr<CMainFrame> frame;
};

// The caption as the window system shows it: "scales.kvx* - カンヴォクサ"
// while the document has changes, the "[*]" of windowTitle() resolved.
inline QString ShownTitle(QWidget* window) {
    window->winId();  // the window system's window, which carries the caption
    return window->windowHandle()->title();
}
