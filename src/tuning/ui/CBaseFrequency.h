#pragma once
// The base-frequency dialog (command 32823, Ctrl+B): one field for the pitch
// of A4 in Hz, 300..600. There is no Cancel button; Esc and the close box
// leave everything as it was. OK refuses what is not a number or out of
// range with a message and keeps the dialog open with the field focused.
#include <QDialog>

class KeyboardView;
class QLineEdit;
class QPushButton;

class CBaseFrequency : public QDialog {
    Q_OBJECT
public:
    // The field shows `frequency` as "%.*g" at precision 15: 440 -> "440",
    // 442.5 -> "442.5", all of it selected and focused.
    explicit CBaseFrequency(double frequency, QWidget* parent = nullptr);

    // Command 32823 on the view: after OK the view's base frequency takes the
    // new value (the built-in synthesizer hears it from its next block) and
    // MIDI Out receives the coarse and fine tuning words. Without OK nothing
    // changes and nothing is sent.
    static void RunCommand(KeyboardView& view);

    // OK or Enter: reads and checks the field; ends the dialog only when the
    // value is a number in 300..600.
    void accept() override;

    QLineEdit* Edit() const { return m_edit; }
    QPushButton* OkButton() const { return m_okButton; }

    double m_dFrequency = 440.0;  // Hz

private:
    QLineEdit* m_edit = nullptr;  // 1054
    QPushButton* m_okButton = nullptr;
};
