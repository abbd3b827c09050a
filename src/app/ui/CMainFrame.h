#pragma once
// The main window: menu bar, toolbar, status bar and the keyboard view, at a
// fixed size (no resizing, no maximise). It turns every menu item, toolbar
// button and accelerator into a command (app/CommandIds.h) and carries out
// only the commands that are enabled now: one function, IsCommandEnabled,
// decides for the action states and for the handlers alike, so a disabled
// command never runs, also not from its accelerator.
//
// Commands served by dialogs that are not part of the frame (instrument,
// temperament, base frequency, MIDI device, help, about) are disabled until
// a handler is given with SetCommandHandler.
#include <QMainWindow>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>

class MemoriesDocument;
class KeyboardView;
class CSmfCommands;
class QAction;
class QMenu;
class QToolBar;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // Takes `view` as its client; `doc` is not owned.
    CMainFrame(MemoriesDocument* doc, KeyboardView* view, QWidget* parent = nullptr);
    ~CMainFrame() override;

    KeyboardView* View() const { return m_pView; }
    QAction* Action(int id) const;
    QToolBar* ToolBar() const { return m_pToolBar; }

    // Serves command `id` with `handler` from now on and enables it. For the
    // commands whose dialogs live elsewhere: CommandId::Instrument,
    // Temperament, BaseFrequency, MidiDevice, WarmUp, HelpReadMe,
    // HelpTuningFile, AppAbout.
    void SetCommandHandler(int id, std::function<void()> handler);
    // Gives command `id` a check mark that follows `isChecked` (the pitch
    // meter's: checked while its window is shown).
    void SetCommandCheck(int id, std::function<bool()> isChecked);
    bool IsCommandEnabled(int id) const;
    // Carries out `id` if it is enabled; false if it was not.
    bool RunCommand(int id);
    // Recomputes every action's enabled and checked state.
    void UpdateCommandStates();

    // Opens a document as the open command does (also for a recent file, the
    // command line and a later start): the file is read first, then, if the
    // memories hold changes, SaveModified asks. False if it could not be
    // read or the question was cancelled; nothing changed then.
    bool OpenDocumentFile(const QString& path);

    // Before the memories are replaced or the program closes: with changes
    // (a recording, an SMF import, warm-up settings) asks
    // "<title> への変更を保存しますか?" with 保存 / 保存しない / キャンセル.
    // True to go on: nothing to ask, saved, or not to be saved. False: the
    // user cancelled (or the save failed, or the box closed unanswered).
    bool SaveModified();

    // SIGTERM or SIGINT: closes without asking. A recording going on ends
    // as Ctrl+R ends it; changes not saved go to the recovery copy
    // (app/CRecoveryCopy.h), never over the user's file.
    void CloseWithoutQuestion();
    // At start: a recovery copy left by such an end is offered, once.
    void OfferRecovery();
    QStringList RecentFiles() const { return m_recentFiles; }

    // Asks for a file name to open (save = false) or to save under, with
    // `proposed` as the starting name; empty when cancelled. Tests replace it.
    using FileDialog = std::function<QString(bool save, const QString& proposed)>;
    void SetFileDialog(FileDialog dialog) { m_fileDialog = std::move(dialog); }

    // For a later start: restores the window from minimised and brings it,
    // or the dialog open over it, to the front.
    void ActivateFrame();

    // The Standard MIDI File commands (their dialogs replaceable in tests).
    CSmfCommands& SmfCommands() { return *m_pSmf; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void SetBuiltInHandlers();
    void UpdateTitle();
    void UpdateRecentMenu();
    void AddRecentFile(const QString& path);
    QString AskFileName(bool save, const QString& proposed);

    void OnFileNew();
    void OnFileOpen();
    bool OnFileSave();
    bool OnFileSaveAs();
    // A recording going on ends as Ctrl+R would end it, so that it counts
    // as a change before the window closes.
    void EndRecording();
    void OnOpenRecentFile(int index);

    MemoriesDocument* m_pDoc;
    KeyboardView* m_pView;
    QToolBar* m_pToolBar = nullptr;
    QMenu* m_pFileMenu = nullptr;
    std::map<int, QAction*> m_actions;
    std::map<int, std::function<void()>> m_handlers;
    std::map<int, std::function<bool()>> m_checks;
    std::array<QAction*, 4> m_recentActions{};
    QStringList m_recentFiles;
    FileDialog m_fileDialog;
    std::unique_ptr<CSmfCommands> m_pSmf;
    bool m_bCloseWithoutQuestion = false;
};
