#pragma once
// The warm-up window (command "ウォームアップ", Ctrl+W): the selected memory's
// warm-up settings, the starting notes they give (a step the exercise does
// not fit is listed as skipped), and the start and stop of the run.
//
// It is not modal: the keyboard stays playable while the window is open, and
// the keys sound as in Idle while a warm-up runs. It only shows and edits:
// the settings live in the memory (every change marks the document
// modified), the run in the view (Performance::StartWarmUp).
//
// Space starts and stops, in this window and in the view; Esc stops a run,
// and closes the window when none runs. Closing the window stops the run.
// While a run goes on the settings cannot be changed and the list follows
// the step that sounds.
#include <QDialog>

#include "memory/CWarmUpPlan.h"

class KeyboardView;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

class CWarmUpDialog : public QDialog {
    Q_OBJECT
public:
    CWarmUpDialog(KeyboardView& view, QWidget* parent = nullptr);

    // The command: shows the window of `parent` (made at the first call) and
    // brings it to the front.
    static CWarmUpDialog* RunCommand(QWidget* parent, KeyboardView& view);

    // Space: starts the warm-up, or stops the one that runs.
    void StartStop();
    void reject() override;  // the close button, Esc without a run: stop and close

    // The settings the controls show.
    CWarmUpSettings SettingsShown() const;

    // --- for tests ---
    QComboBox* LowNoteBox() const { return m_low; }
    QComboBox* HighNoteBox() const { return m_high; }
    QSpinBox* StepBox() const { return m_step; }
    QComboBox* DirectionBox() const { return m_direction; }
    QSpinBox* RepetitionsBox() const { return m_repetitions; }
    QSpinBox* GapBox() const { return m_gap; }
    QSpinBox* TempoBox() const { return m_tempo; }
    QComboBox* CueBox() const { return m_cue; }
    QSpinBox* CueBeatsBox() const { return m_cueBeats; }
    QSpinBox* CountInBox() const { return m_countIn; }
    QListWidget* StartingNotesList() const { return m_list; }
    QPushButton* StartButton() const { return m_start; }
    QLabel* StatusLabel() const { return m_status; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Load();      // the selected memory's settings into the controls
    void OnEdited();  // a control changed: the memory takes the settings
    void Refresh();   // follows the view: the memory, the run and its step
    void FillList(const CWarmUpPlan& plan);
    QString IdleStatus(const CWarmUpPlan& plan) const;

    KeyboardView* m_pView;
    int m_nMemory = -1;       // the memory whose settings are shown
    CWarmUpSettings m_shown;  // and the settings shown
    bool m_bLoading = true;   // the controls are being set, not edited (from the start)

    QLabel* m_memory = nullptr;
    QComboBox* m_low = nullptr;
    QComboBox* m_high = nullptr;
    QSpinBox* m_step = nullptr;
    QComboBox* m_direction = nullptr;
    QSpinBox* m_repetitions = nullptr;
    QSpinBox* m_gap = nullptr;
    QSpinBox* m_tempo = nullptr;
    QComboBox* m_cue = nullptr;
    QSpinBox* m_cueBeats = nullptr;
    QSpinBox* m_countIn = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_close = nullptr;
};
