#pragma once
// The application: the start-up sequence and the objects it makes, the one
// document, the main frame and, inside it, the keyboard view.
//
// Start-up, in order:
//   1-2. the single-instance guard: a later start hands its document path to
//        the running program, which comes to the front, and ends;
//   5-6. the profile (QSettings "Hollinwerk" / "カンヴォクサ") with the
//        recent-file list of four;
//   7-8. document, frame and view; an untitled document is made and the
//        command line's document is opened; one that cannot be read is
//        told about, and the program goes on untitled;
//   9.   the window is shown in its normal state;
//   10.  the program answers later starts from now on, and offers the
//        changes that an end by signal left behind (app/CRecoveryCopy.h);
//   then, once the window has been painted, the work that need not hold it
//   up (SetAfterShow: the system's MIDI ports listed, MIDI In opened).
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/ui/CInstanceGuard.h"

class CMainFrame;
class MemoriesDocument;
class KeyboardView;
class Performance;

class Application : public QObject {
    Q_OBJECT
public:
    // Makes the performance with its devices: called once, after the guard,
    // so that a later start opens no device. The application owns it; the
    // view plays it.
    using PerformanceFactory = std::function<std::unique_ptr<Performance>()>;
    // Called once the frame and the view exist, before the document is
    // opened: where the commands of the dialogs are given their handlers
    // (CMainFrame::SetCommandHandler).
    using FrameSetup = std::function<void(CMainFrame& frame, KeyboardView& view)>;

    explicit Application(PerformanceFactory performanceFactory,
                         const QString& instanceName = CInstanceGuard::DefaultName(),
                         QObject* parent = nullptr);
    ~Application() override;

    void SetFrameSetup(FrameSetup setup) { m_frameSetup = std::move(setup); }
    // Called once, from the event loop, after the view's first paint has
    // reached the screen: device work that would otherwise keep the window
    // from showing. Not called when the program ends before.
    using AfterShow = std::function<void(KeyboardView& view)>;
    void SetAfterShow(AfterShow afterShow) { m_afterShow = std::move(afterShow); }
    // A window that has not been painted 2 s after it was shown gets it then.
    static constexpr int kAfterShowLatest = 2000;  // ms

    // True: the window is up, run the event loop. False: the process ends
    // with ExitCode() (0 after handing over to the running program).
    bool InitInstance(const QString& documentPath);
    int ExitCode() const { return m_nExitCode; }

    CMainFrame* MainFrame() const { return m_pFrame; }
    MemoriesDocument* Document() const { return m_pDoc; }

    // A later start asked for the window and named `documentPath` (or none).
    void OnSecondInstance(const QString& documentPath);

    // SIGTERM or SIGINT (CQuitSignals): closes the open menus, message boxes
    // and dialogs as Esc would, then the window without asking (changes go
    // to the recovery copy, not over the user's file), and ends the event
    // loops with status 0. The view, and with it the profile and the
    // devices, goes when this object does.
    void CloseOnRequest();
    // A request came before the event loop ran: main() ends at once.
    bool QuitRequested() const { return m_bQuitRequested; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenPendingDocument();
    void RunAfterShow();

    PerformanceFactory m_performanceFactory;
    std::unique_ptr<Performance> m_pPerformance;  // outlives the frame and its view
    FrameSetup m_frameSetup;
    AfterShow m_afterShow;
    QPointer<KeyboardView> m_pView;  // until its first paint
    CInstanceGuard m_guard;
    MemoriesDocument* m_pDoc = nullptr;
    CMainFrame* m_pFrame = nullptr;
    int m_nExitCode = 0;
    bool m_bQuitRequested = false;
    // A document handed over while a dialog is open waits for it to close.
    QString m_strPendingDocument;
    QTimer m_pendingTimer;
};
