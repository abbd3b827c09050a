#pragma once
// The instrument dialog (command 1020, Ctrl+I): the built-in synthesizer
// ("オリジナル音源") or one of the 128 General MIDI instruments on MIDI Out.
//
// At once while browsing: every change of the highlighted instrument sends
// its program change to MIDI Out and plays the one-second sample; the check
// box switches the view's sound source. On OK only: the view's program and
// instrument name. There is no Cancel button; Esc and the close box cancel.
#include <QDialog>
#include <QString>

class Performance;
class KeyboardView;
class QCheckBox;
class QListWidget;
class QPushButton;

class CInstrumentSelect : public QDialog {
    Q_OBJECT
public:
    // Works through the performance's instrument verbs; the list opens on
    // its program's row.
    explicit CInstrumentSelect(Performance& performance, QWidget* parent = nullptr);

    // Command 1020 on the view: runs the dialog, then redraws the status area
    // whatever the outcome.
    static void RunCommand(KeyboardView& view);

    // OK, Enter, or a double-click on an entry.
    void accept() override;

    QListWidget* List() const { return m_list; }
    QCheckBox* OriginalBox() const { return m_checkOriginal; }
    QPushButton* OkButton() const { return m_okButton; }

    int m_bOriginal = 1;  // box 1051 "オリジナル音源"

private:
    void OnSelectionChange();
    void OnOriginalClicked();
    void PlaySample(int program);

    Performance* m_pPerformance;

    QCheckBox* m_checkOriginal = nullptr;  // 1051
    QListWidget* m_list = nullptr;         // 1021
    QPushButton* m_okButton = nullptr;     // 1 (OK)
};
