#pragma once
// "音程メーターの設定": the input (audio system and device) and the display
// (the green and amber tolerances of the needle, how long a released note
// stays the target). Modal; UI thread.
#include <QDialog>
#include <QStringList>
#include <functional>

#include "pitch/PitchMeterSettings.h"

class QComboBox;
class QDoubleSpinBox;

class CPitchMeterSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // The input devices of an audio system ("pulse", "alsa", "jack"; empty:
    // the one the output uses), for the device list.
    using DeviceLister = std::function<QStringList(const QString& api)>;

    CPitchMeterSettingsDialog(const PitchMeterSettings& settings, DeviceLister lister,
                              QWidget* parent = nullptr);

    // What the controls hold now (bounded).
    PitchMeterSettings Settings() const;

    // Runs the dialog on `settings`; true and `settings` changed when
    // confirmed.
    static bool Edit(PitchMeterSettings& settings, DeviceLister lister, QWidget* parent);

private:
    void FillDevices();

    DeviceLister m_lister;
    QComboBox* m_pApi = nullptr;
    QComboBox* m_pDevice = nullptr;
    QDoubleSpinBox* m_pGreen = nullptr;
    QDoubleSpinBox* m_pAmber = nullptr;
    QDoubleSpinBox* m_pHold = nullptr;
};
