#include "app/ui/CMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLayout>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>

#include "app/CProfile.h"
#include "app/CRecoveryCopy.h"
#include "app/MemoriesDocument.h"
#include "app/CommandIds.h"
#include "base/MessageBox.h"
#include "app/ui/CSmfCommands.h"
#include "app/ui/CommandTable.h"
#include "base/ui/FileDialogs.h"
#include "memory/CMemoryReader.h"
#include "performance/MemoryCommands.h"
#include "keyboard/ui/KeyboardView.h"

// The pictures live in the kanvoxer_ui library, which the linker would leave
// out unless something names them.
static void InitResources() { Q_INIT_RESOURCE(kanvoxer); }

namespace {
const QString kDefaultSuffix = QStringLiteral("kvx");
}  // namespace

CMainFrame::CMainFrame(MemoriesDocument* doc, KeyboardView* view, QWidget* parent)
    : QMainWindow(parent),
      m_pDoc(doc),
      m_pView(view),
      m_pSmf(std::make_unique<CSmfCommands>(this, doc, view)) {
    InitResources();
    // A caption, the system menu, minimise and close; no sizing border and
    // no maximise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // No menu for hiding the toolbar: the bars stay where they are.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setWindowIcon(QIcon(QStringLiteral(":/icons/kanvoxer.svg")));

    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    setCentralWidget(m_pView);
    // The window takes the size its parts ask for and keeps it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    SetBuiltInHandlers();
    m_recentFiles = CProfile().RecentFiles();
    UpdateRecentMenu();

    connect(m_pView, &KeyboardView::modeChanged, this, &CMainFrame::UpdateCommandStates);
    connect(m_pView, &KeyboardView::documentModified, this,
            [this] { m_pDoc->SetModifiedFlag(true); });
    connect(m_pDoc, &MemoriesDocument::titleChanged, this, &CMainFrame::UpdateTitle);
    connect(m_pDoc, &MemoriesDocument::modifiedChanged, this, &QWidget::setWindowModified);

    QList<QKeyCombination> keys;
    for (const auto& [id, action] : m_actions)
        for (const QKeySequence& s : action->shortcuts())
            if (!s.isEmpty()) keys.append(s[0]);
    m_pView->SetAcceleratorKeys(keys);

    UpdateTitle();
    UpdateCommandStates();
    m_pView->setFocus();
}

CMainFrame::~CMainFrame() = default;

QAction* CMainFrame::Action(int id) const {
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::CreateActions() {
    for (const CommandText& c : CommandTexts()) {
        auto* action = new QAction(this);
        action->setObjectName(QStringLiteral("command%1").arg(c.id));
        action->setText(c.menuText.isEmpty() ? c.tooltip : c.menuText);
        action->setShortcuts(c.shortcuts);
        action->setStatusTip(c.prompt);
        if (!c.tooltip.isEmpty()) action->setToolTip(c.tooltip);
        if (!c.icon.isEmpty()) action->setIcon(QIcon(c.icon));
        // Accelerators work wherever the focus is in the window.
        action->setShortcutContext(Qt::WindowShortcut);
        const int id = c.id;
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        addAction(action);
        m_actions[id] = action;
    }
    for (int n = 0; n < 8; ++n) m_actions[CommandId::Memory(n)]->setCheckable(true);
    m_actions[CommandId::Record]->setCheckable(true);

    // The recent files: 57616 shows the grey placeholder while the list is
    // empty, the others stand by for entries 2..4.
    m_recentActions[0] = m_actions[CommandId::FileMru1];
    for (int i = 1; i < CProfile::kRecentFiles; ++i) {
        auto* action = new QAction(this);
        const int id = CommandId::FileMru1 + i;
        action->setObjectName(QStringLiteral("command%1").arg(id));
        action->setStatusTip(m_recentActions[0]->statusTip());
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        m_actions[id] = action;
        m_recentActions[size_t(i)] = action;
    }
}

void CMainFrame::CreateMenus() {
    using namespace CommandId;
    m_pFileMenu = menuBar()->addMenu(tr("ファイル(&F)"));
    m_pFileMenu->addAction(m_actions[FileOpen]);
    m_pFileMenu->addAction(m_actions[FileSave]);
    m_pFileMenu->addAction(m_actions[FileSaveAs]);
    m_pFileMenu->addSeparator();
    for (int id : {FileImportSmf, FileExportSmf, FileExportAllSmf})
        m_pFileMenu->addAction(m_actions[id]);
    m_pFileMenu->addSeparator();
    for (QAction* a : m_recentActions) m_pFileMenu->addAction(a);
    m_pFileMenu->addSeparator();
    m_pFileMenu->addAction(m_actions[AppExit]);

    QMenu* settings = menuBar()->addMenu(tr("設定(&S)"));
    for (int id : {MidiDevice, Instrument, Temperament, BaseFrequency})
        settings->addAction(m_actions[id]);
    settings->addSeparator();
    settings->addAction(m_actions[PitchMeter]);
    settings->addAction(m_actions[WarmUp]);

    QMenu* help = menuBar()->addMenu(tr("ヘルプ(&H)"));
    help->addAction(m_actions[HelpReadMe]);
    help->addAction(m_actions[HelpTuningFile]);
    help->addSeparator();
    help->addAction(m_actions[AppAbout]);
}

void CMainFrame::CreateToolBar() {
    using namespace CommandId;
    m_pToolBar = new QToolBar(this);
    m_pToolBar->setObjectName(QStringLiteral("toolbar"));
    m_pToolBar->setMovable(false);
    m_pToolBar->setFloatable(false);
    m_pToolBar->setIconSize(QSize(16, 16));
    m_pToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_pToolBar->setFocusPolicy(Qt::NoFocus);
    m_pToolBar->addAction(m_actions[FileOpen]);
    m_pToolBar->addAction(m_actions[FileSave]);
    m_pToolBar->addSeparator();
    for (int n = 0; n < 8; ++n) m_pToolBar->addAction(m_actions[Memory(n)]);
    m_pToolBar->addSeparator();
    m_pToolBar->addAction(m_actions[Record]);
    m_pToolBar->addSeparator();
    m_pToolBar->addAction(m_actions[Instrument]);
    m_pToolBar->addSeparator();
    m_pToolBar->addAction(m_actions[Temperament]);
    m_pToolBar->addAction(m_actions[BaseFrequency]);
    m_pToolBar->addSeparator();
    m_pToolBar->addAction(m_actions[PitchMeter]);
    m_pToolBar->addAction(m_actions[WarmUp]);
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
    // Clicking a button leaves the keyboard focus on the view.
    for (QAction* a : m_pToolBar->actions())
        if (QWidget* w = m_pToolBar->widgetForAction(a)) w->setFocusPolicy(Qt::NoFocus);
}

void CMainFrame::CreateStatusBar() {
    statusBar()->setSizeGripEnabled(false);
    statusBar()->showMessage(kIdleStatusText);
}

bool CMainFrame::event(QEvent* e) {
    // The one message pane shows the highlighted item's prompt, and the idle
    // text (a full-width space) otherwise.
    if (e->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
        statusBar()->showMessage(tip.isEmpty() ? kIdleStatusText : tip);
        return true;
    }
    return QMainWindow::event(e);
}

void CMainFrame::closeEvent(QCloseEvent* e) {
    if (!m_bCloseWithoutQuestion) {
        EndRecording();
        // A signal that came while the question was open has closed it
        // unanswered and wants the window closed.
        if (!SaveModified() && !m_bCloseWithoutQuestion) {
            e->ignore();
            return;
        }
    }
    e->accept();
}

// ---------------------------------------------------------------------------
// Commands

void CMainFrame::SetBuiltInHandlers() {
    using namespace CommandId;
    m_handlers[FileNew] = [this] { OnFileNew(); };
    m_handlers[FileOpen] = [this] { OnFileOpen(); };
    m_handlers[FileSave] = [this] { OnFileSave(); };
    m_handlers[FileSaveAs] = [this] { OnFileSaveAs(); };
    m_handlers[AppExit] = [this] { close(); };
    m_handlers[FileExportSmf] = [this] { m_pSmf->OnExportSmf(); };
    m_handlers[FileExportAllSmf] = [this] { m_pSmf->OnExportAllSmf(); };
    m_handlers[FileImportSmf] = [this] { m_pSmf->OnImportSmf(); };
    for (int i = 0; i < CProfile::kRecentFiles; ++i)
        m_handlers[FileMru1 + i] = [this, i] { OnOpenRecentFile(i); };
    for (int n = 0; n < 8; ++n) m_handlers[Memory(n)] = [this, n] { m_pView->Perf().SelectMemory(n); };
    m_handlers[Record] = [this] { m_pView->Perf().OnRecord(); };
    m_handlers[Connect] = [this] { m_pView->Perf().OnConnect(); };
    m_handlers[Disconnect] = [this] { m_pView->Perf().OnDisconnect(); };
}

void CMainFrame::SetCommandHandler(int id, std::function<void()> handler) {
    m_handlers[id] = std::move(handler);
    UpdateCommandStates();
}

void CMainFrame::SetCommandCheck(int id, std::function<bool()> isChecked) {
    if (QAction* action = Action(id)) action->setCheckable(true);
    m_checks[id] = std::move(isChecked);
    UpdateCommandStates();
}

bool CMainFrame::IsCommandEnabled(int id) const {
    using namespace CommandId;
    const Mode mode = m_pView->Perf().CurrentMode();
    if (id == Record) return RecordButtonState(mode).enabled;
    // A memory filled from a file while a recording goes into it would be
    // overwritten when the recording ends.
    if (id == FileImportSmf) return mode != Mode::Record;
    for (int n = 0; n < 8; ++n)
        if (id == Memory(n)) return MemoryButtonState(mode, m_pView->Perf().SelectedMemory(), n).enabled;
    if (id >= FileMru1 && id < FileMru1 + CProfile::kRecentFiles)
        return id - FileMru1 < m_recentFiles.size();
    // A warm-up plays the selected memory on MIDI Out's source; never into
    // a recording.
    if (id == WarmUp && !m_pView->Perf().CanStartWarmUp()) return false;
    auto it = m_handlers.find(id);
    return it != m_handlers.end() && it->second;
}

bool CMainFrame::RunCommand(int id) {
    if (!IsCommandEnabled(id)) {
        UpdateCommandStates();  // undo the check mark a click may have toggled
        return false;
    }
    // A copy: the handler may replace itself.
    const std::function<void()> handler = m_handlers[id];
    handler();
    UpdateCommandStates();
    return true;
}

void CMainFrame::UpdateCommandStates() {
    using namespace CommandId;
    const Mode mode = m_pView->Perf().CurrentMode();
    for (auto& [id, action] : m_actions) action->setEnabled(IsCommandEnabled(id));
    for (int n = 0; n < 8; ++n)
        m_actions[Memory(n)]->setChecked(MemoryButtonState(mode, m_pView->Perf().SelectedMemory(), n).checked);
    m_actions[Record]->setChecked(RecordButtonState(mode).checked);
    for (const auto& [id, isChecked] : m_checks) m_actions[id]->setChecked(isChecked());
}

// ---------------------------------------------------------------------------
// Documents

QString CMainFrame::AskFileName(bool save, const QString& proposed) {
    if (m_fileDialog) return m_fileDialog(save, proposed);
    FileRequest request;
    request.kind = FileKind::Document;
    request.mode = save ? FileRequest::Mode::Save : FileRequest::Mode::Open;
    request.title = save ? tr("名前を付けて保存") : tr("開く");
    request.filters = QStringList{tr("KVX メモリ情報(*.kvx)"), tr("すべてのファイル (*)")};
    request.defaultSuffix = kDefaultSuffix;
    return ChooseFile(this, request, proposed);
}

void CMainFrame::OnFileNew() {
    // The memories stay, so there is nothing to ask.
    m_pDoc->OnNewDocument();
    m_pView->DrawView();
}

void CMainFrame::OnFileOpen() {
    const QString path = AskFileName(false, QString());
    if (!path.isEmpty()) OpenDocumentFile(path);
}

bool CMainFrame::OpenDocumentFile(const QString& path) {
    const std::unique_ptr<CMemoryReader> reader = m_pDoc->ReadDocument(path);
    if (!reader) {
        // A recent file that cannot be read leaves the list.
        const QString absolute = QFileInfo(path).absoluteFilePath();
        if (m_recentFiles.removeAll(absolute) > 0) {
            CProfile().WriteRecentFiles(m_recentFiles);
            UpdateRecentMenu();
            UpdateCommandStates();
        }
        return false;
    }
    // Nothing that happens while the question is open changes the memories:
    // the box is modal, and a recording going on stores itself only when it
    // ends.
    if (!SaveModified()) return false;
    m_pDoc->TakeDocument(*reader, path);
    AddRecentFile(m_pDoc->GetPathName());
    // Loaded names show in the mode line.
    m_pView->DrawView();
    return true;
}

bool CMainFrame::SaveModified() {
    if (!m_pDoc->IsModified()) return true;
    enum { Save, DontSave, Cancel };
    const int answer = AskQuestion(
        tr("%1 への変更を保存しますか?").arg(m_pDoc->GetTitle()),
        tr("保存しないと、録音したフレーズなど、最後に保存してからの変更は失われます。"),
        {tr("保存"), tr("保存しない"), tr("キャンセル")}, Save, Cancel);
    switch (answer) {
        case Save:
            return OnFileSave();
        case DontSave:
            return true;
        default:
            return false;  // キャンセル, or closed unanswered
    }
}

void CMainFrame::EndRecording() {
    if (!m_pView->Perf().IsRecording()) return;
    m_pView->Perf().OnRecord();
    UpdateCommandStates();
}

void CMainFrame::CloseWithoutQuestion() {
    EndRecording();
    if (m_pDoc->IsModified() && m_pView->Perf().Memories()[0]) {
        QString error;
        if (!CRecoveryCopy::Write(m_pView->Perf().Memories(), m_pDoc->GetPathName(), &error))
            qWarning("kanvoxer: the changes could not be kept in %s: %s",
                     qUtf8Printable(CRecoveryCopy::Path()), qUtf8Printable(error));
    }
    m_bCloseWithoutQuestion = true;
    close();
}

void CMainFrame::OfferRecovery() {
    if (!CRecoveryCopy::Exists()) return;
    const QString copy = CRecoveryCopy::Path();
    const QString document = CRecoveryCopy::DocumentPath();
    enum { Open, Keep };
    const int answer = AskQuestion(
        tr("前回は保存していない変更を残したまま終了しました。そのときのメモリを開きますか?"),
        tr("文書: %1\n開かないときは、写しを %2 に残します。")
            .arg(document.isEmpty() ? MemoriesDocument::UntitledTitle()
                                    : QDir::toNativeSeparators(document),
                 QDir::toNativeSeparators(CRecoveryCopy::DatedPath(QDateTime::currentDateTime()))),
        {tr("開く"), tr("開かない")}, Open, Keep);
    // Closed unanswered (the program is ending): offered again next time.
    if (answer < 0) return;
    if (answer == Open) {
        const std::unique_ptr<CMemoryReader> reader = m_pDoc->ReadDocument(copy);
        if (reader && SaveModified()) {
            m_pDoc->TakeRecovered(*reader, document);
            CRecoveryCopy::Remove();
            m_pView->DrawView();
            return;
        }
    }
    CRecoveryCopy::KeepAside();
}

bool CMainFrame::OnFileSave() {
    if (m_pDoc->GetPathName().isEmpty()) return OnFileSaveAs();
    if (!m_pDoc->OnSaveDocument(m_pDoc->GetPathName())) return false;
    AddRecentFile(m_pDoc->GetPathName());
    return true;
}

bool CMainFrame::OnFileSaveAs() {
    const QString proposed = m_pDoc->GetPathName().isEmpty()
                                 ? m_pDoc->GetTitle() + QStringLiteral(".kvx")
                                 : m_pDoc->GetPathName();
    QString path = AskFileName(true, proposed);
    if (path.isEmpty()) return false;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".kvx");
    if (!m_pDoc->OnSaveDocument(path)) return false;
    AddRecentFile(m_pDoc->GetPathName());
    return true;
}

void CMainFrame::OnOpenRecentFile(int index) {
    if (index >= m_recentFiles.size()) return;
    // A copy: saving before the open rewrites the list.
    const QString path = m_recentFiles[index];
    OpenDocumentFile(path);
}

void CMainFrame::AddRecentFile(const QString& path) {
    m_recentFiles = CProfile::WithRecentFile(m_recentFiles, path);
    CProfile().WriteRecentFiles(m_recentFiles);
    UpdateRecentMenu();
    UpdateCommandStates();
}

void CMainFrame::UpdateRecentMenu() {
    if (m_recentFiles.isEmpty()) {
        m_recentActions[0]->setText(FindCommandText(CommandId::FileMru1)->menuText);
        m_recentActions[0]->setVisible(true);
        for (size_t i = 1; i < m_recentActions.size(); ++i) m_recentActions[i]->setVisible(false);
        return;
    }
    for (size_t i = 0; i < m_recentActions.size(); ++i) {
        const bool used = qsizetype(i) < m_recentFiles.size();
        m_recentActions[i]->setVisible(used);
        if (used) {
            QString shown = QDir::toNativeSeparators(m_recentFiles[qsizetype(i)]);
            shown.replace(u'&', QStringLiteral("&&"));
            m_recentActions[i]->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        }
    }
}

void CMainFrame::UpdateTitle() {
    // "[*]" is where Qt shows the * of a modified document; one standing in
    // a file's name is doubled, which Qt shows as itself.
    QString title = m_pDoc->GetTitle();
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(title + QStringLiteral("[*] - ") + kAppTitle);
    setWindowModified(m_pDoc->IsModified());
}

void CMainFrame::ActivateFrame() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}
