#pragma once
// The MIDI device dialog (command 32775): one MIDI In and one MIDI Out device
// from the device layer's lists. OK stores the selections into the view's
// device numbers; closing the dialog in any way reconnects the ports.
//
// Each entry carries its device number. The In list begins with "なし"
// (0xFFFFFFFF: no input), with or without ports, so that a user can stop
// listening to a port; its ports follow (entry index = device number + 1).
// The Out list holds the ports alone (entry index = device number). A stored
// number that names no entry any more (the list has shrunk) selects
// nothing, and OK then leaves that number as it is.
//
// Under the two lists, "チューニング方式": how the selected MIDI Out device
// is retuned (midi/CTuningSender.h), GS scale tuning unless chosen otherwise,
// remembered per device name in the profile. OK stores the choice for the
// selected device; the view sends by it from the reconnection on.
#include <QDialog>
#include <QMap>
#include <QString>
#include <cstdint>

class Performance;
class IMidiDevices;
class QComboBox;
class QPushButton;

class CMidiDeviceDialog : public QDialog {
    Q_OBJECT
public:
    CMidiDeviceDialog(uint32_t* inDevice, uint32_t* outDevice, IMidiDevices* devices,
                      QWidget* parent = nullptr);

    // The MIDI device command: runs the dialog over the keyboard's window;
    // then, after OK and Cancel alike, sets the MIDI Out text, redraws the
    // status area, disconnects, ends a recording, connects again, and takes
    // the device's tuning method.
    static void RunCommand(Performance& performance, QWidget& keyboard);
    // Sets the performance's tuning method to the one stored for its MIDI
    // Out device (at the start and after every closing of the dialog).
    static void ApplyTuningMethod(Performance& performance);

    void accept() override;

    QComboBox* InList() const { return m_comboIn; }
    QComboBox* OutList() const { return m_comboOut; }
    QPushButton* OkButton() const { return m_okButton; }
    QPushButton* CancelButton() const { return m_cancelButton; }
    QComboBox* TuningList() const { return m_comboTuning; }

    // The entries of the tuning list, in the order of TuningMethod.
    static QStringList TuningMethodTexts();

private:
    void FillInDevices();
    void FillOutDevices();
    void ShowTuningMethod();
    QString SelectedOutName() const;

    QComboBox* m_comboOut = nullptr;  // 1012
    QComboBox* m_comboIn = nullptr;   // 1018
    uint32_t* m_pnInDevice;
    uint32_t* m_pnOutDevice;
    IMidiDevices* m_pDevices;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QComboBox* m_comboTuning = nullptr;  // "チューニング方式"
    // Choices made in this dialog for devices not selected any more, by name.
    QMap<QString, int> m_pendingMethods;
    QString m_strShownOut;  // the device whose method the tuning list shows
};
