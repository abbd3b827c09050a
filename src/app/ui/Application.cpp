#include "app/ui/Application.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

#include "app/CProfile.h"
#include "app/MemoriesDocument.h"
#include "app/ui/CMainFrame.h"
#include "performance/Performance.h"
#include "keyboard/ui/KeyboardView.h"

Application::Application(PerformanceFactory performanceFactory, const QString& instanceName,
                         QObject* parent)
    : QObject(parent), m_performanceFactory(std::move(performanceFactory)), m_guard(instanceName) {
    m_pendingTimer.setInterval(200);
    connect(&m_pendingTimer, &QTimer::timeout, this, &Application::OpenPendingDocument);
    connect(&m_guard, &CInstanceGuard::activationRequested, this, &Application::OnSecondInstance);
}

Application::~Application() {
    // Later starts stop finding this program before its window goes.
    m_guard.StopListening();
    delete m_pFrame;  // and with it the view, which closes the performance's devices
    m_pFrame = nullptr;
    m_pPerformance.reset();
}

bool Application::InitInstance(const QString& documentPath) {
    switch (m_guard.Acquire(documentPath)) {
        case CInstanceGuard::Result::First:
            break;
        case CInstanceGuard::Result::HandedOver:
            m_nExitCode = 0;
            return false;
        case CInstanceGuard::Result::NoAnswer:
        case CInstanceGuard::Result::Failed:
            m_nExitCode = 1;
            return false;
    }

    QCoreApplication::setOrganizationName(CProfile::kOrganization);
    QCoreApplication::setApplicationName(CProfile::kApplication);

    if (m_performanceFactory) m_pPerformance = m_performanceFactory();
    if (!m_pPerformance) {
        m_nExitCode = 1;
        return false;
    }
    auto* view = new KeyboardView(*m_pPerformance);
    m_pDoc = new MemoriesDocument(this);
    m_pFrame = new CMainFrame(m_pDoc, view);
    view->OnCreate();
    m_pDoc->SetMemories(&m_pPerformance->Memories());
    m_pFrame->UpdateCommandStates();
    if (m_frameSetup) m_frameSetup(*m_pFrame, *view);

    // A document that cannot be read has been told about, with the file and
    // the reason; the program starts untitled all the same.
    m_pDoc->OnNewDocument();
    if (!documentPath.isEmpty()) m_pFrame->OpenDocumentFile(documentPath);

    // Normal size and place, whatever state the program was started in.
    m_pFrame->setWindowState(Qt::WindowNoState);
    if (m_afterShow) {
        m_pView = view;
        view->installEventFilter(this);
        // Also where the window system never has it painted.
        QTimer::singleShot(kAfterShowLatest, this, &Application::RunAfterShow);
    }
    m_pFrame->show();
    m_pFrame->activateWindow();

    m_guard.Listen();
    // Changes left behind by SIGTERM or SIGINT, offered once the window is
    // there to show them in.
    m_pFrame->OfferRecovery();
    return true;
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pView && event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        // Queued: the paint reaches the screen when this one returns.
        QMetaObject::invokeMethod(this, &Application::RunAfterShow, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void Application::RunAfterShow() {
    KeyboardView* view = std::exchange(m_pView, nullptr);
    if (!view) return;
    view->removeEventFilter(this);
    if (m_bQuitRequested || !m_afterShow) return;
    m_afterShow(*view);
    // Commands that need an open device (a warm-up) may be enabled now.
    if (m_pFrame) m_pFrame->UpdateCommandStates();
}

void Application::OnSecondInstance(const QString& documentPath) {
    if (!m_pFrame) return;
    m_pFrame->ActivateFrame();
    if (documentPath.isEmpty()) return;
    m_strPendingDocument = documentPath;
    OpenPendingDocument();
}

void Application::OpenPendingDocument() {
    if (m_strPendingDocument.isEmpty() || !m_pFrame) {
        m_pendingTimer.stop();
        return;
    }
    // A dialog works on the view's fields while it is open: the memories are
    // replaced only once it has closed.
    if (QApplication::activeModalWidget()) {
        m_pendingTimer.start();
        return;
    }
    m_pendingTimer.stop();
    m_pFrame->OpenDocumentFile(std::exchange(m_strPendingDocument, QString()));
}

void Application::CloseOnRequest() {
    m_bQuitRequested = true;
    m_strPendingDocument.clear();
    // The innermost first. A bounded number of rounds: a widget that will
    // not close must not keep the program from ending.
    for (int round = 0; round < 64; ++round) {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            continue;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) break;
        // A dialog's handler sees the end it sees after Esc, and carries on
        // once the event loops unwind; the view still exists then.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    // No question can be answered now: changes go to the recovery copy.
    if (m_pFrame) m_pFrame->CloseWithoutQuestion();
    QCoreApplication::exit(0);
}
