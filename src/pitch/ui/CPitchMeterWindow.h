#pragma once
// The pitch meter window "音程メーター": a window of its own beside the main
// window (which keeps its fixed size), not modal. While it is shown it
// listens: it opens the input, shows the voice against the target note on
// the needle and the trace, keeps the take, and saves it as CSV; hidden or
// closed, it stops listening and the input is closed.
//
// An input that will not open is told once in a message box naming the
// cause; the window then shows "入力なし" and the rest of the program goes
// on. An input lost while listening stops the meter, and the window says so
// in its status line (no box in the middle of singing).
//
// UI thread only. The engine (CPitchMeter) runs its own tracker thread; the
// window fetches its readings 60 times a second.
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "pitch/AudioCapture.h"
#include "pitch/CPitchMeter.h"
#include "pitch/CPitchTake.h"
#include "pitch/PitchMeterSettings.h"

class CTargetSource;
class CPitchNeedle;
class CPitchTrace;
class QLabel;
class QPushButton;

class CPitchMeterWindow : public QWidget {
    Q_OBJECT
public:
    // Makes the input the settings name (the application gives RtAudio's);
    // null where no input is wanted (the "null" audio system).
    using DeviceFactory =
        std::function<std::unique_ptr<IAudioCapture>(const PitchMeterSettings& settings)>;
    // Asks for a file name to save under, `proposed` first; empty: cancelled.
    using FileDialog = std::function<QString(const QString& title, const QString& proposed)>;
    // Lets the user change the settings; true when confirmed.
    using SettingsDialog = std::function<bool(PitchMeterSettings& settings)>;

    CPitchMeterWindow(std::shared_ptr<const CTargetSource> targets, DeviceFactory factory,
                      QWidget* parent = nullptr);
    ~CPitchMeterWindow() override;

    // Tolerances and hold at once; a new input is opened if listening.
    void SetSettings(const PitchMeterSettings& settings);
    const PitchMeterSettings& Settings() const { return m_settings; }
    // Readings are also appended to this CSV file while listening.
    void SetLogPath(const QString& path);
    void SetFileDialog(FileDialog dialog) { m_fileDialog = std::move(dialog); }
    void SetSettingsDialog(SettingsDialog dialog) { m_settingsDialog = std::move(dialog); }

    // Fetches the readings and brings the needle, the trace and the status
    // up to date (the timer's work; tests call it directly).
    void Poll();

    CPitchMeter& Meter() { return *m_pMeter; }
    CPitchTake& Take() { return m_take; }
    CPitchNeedle* Needle() const { return m_pNeedle; }
    CPitchTrace* Trace() const { return m_pTrace; }
    QString StatusText() const;

    void SaveTrace();
    void SaveSummary();
    void ClearTake();
    void EditSettings();

signals:
    // Shown or hidden: the command's check mark follows.
    void visibilityChanged(bool visible);
    // The user confirmed new settings (the application keeps them).
    void settingsChanged(const PitchMeterSettings& settings);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Listen();
    void ShowState();
    void TellLogError();
    bool Save(const QString& title, const QString& suffix, bool summary);

    std::shared_ptr<const CTargetSource> m_pTargets;
    DeviceFactory m_factory;
    FileDialog m_fileDialog;
    SettingsDialog m_settingsDialog;
    PitchMeterSettings m_settings;
    std::unique_ptr<CPitchMeter> m_pMeter;
    CPitchTake m_take;
    std::vector<PitchReading> m_fresh;
    QString m_strCause;  // why there is no input, for the status line
    bool m_bLost = false;
    bool m_bNoInputChosen = false;
    unsigned m_nPolls = 0;

    QLabel* m_pStatus = nullptr;
    CPitchNeedle* m_pNeedle = nullptr;
    CPitchTrace* m_pTrace = nullptr;
    QTimer m_timer;
};
