/*
 * Shows a pitch meter in its own top-level window. When shown, it starts a CPitchMeter on a
 * capture device from the factory. A timer then polls it about 60 times a second, adding each
 * reading to the take; the needle follows the last reading, and the trace redraws every second
 * poll. Hiding or closing the window stops listening; minimising does not. The status line follows
 * the meter's state and keeps a lost input in view until the next Listen. Settings come through
 * SetSettings or the settings-dialog callback, and a changed input restarts listening while the
 * window is visible.
 */
#include "pitch/ui/CPitchMeterWindow.h"

#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "base/MessageBox.h"
#include "base/ui/DialogLayout.h"
#include "base/ui/FileDialogs.h"
#include "base/NoteName.h"
#include "pitch/CTargetSource.h"
#include "pitch/PitchTarget.h"
#include "pitch/ui/CPitchNeedle.h"
#include "pitch/ui/CPitchTrace.h"

namespace {

// 60 times a second: the needle keeps up with the voice.
constexpr int kPollMs = 16;

}  // namespace

CPitchMeterWindow::CPitchMeterWindow(std::shared_ptr<const CTargetSource> targets,
                                     DeviceFactory factory, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_pTargets(std::move(targets)),
      m_factory(std::move(factory)),
      m_pMeter(std::make_unique<CPitchMeter>(m_pTargets)) {
    setObjectName(QStringLiteral("pitchMeterWindow"));
    setWindowTitle(tr("音程メーター"));
    // The program's Japanese face, as its dialogs have it.
    setFont(DialogFont());
    // Closing the main window ends the program also while the meter is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Ctrl+M closes the meter from its own window as it opens it from the
    // main one.
    auto* toggle = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), this);
    connect(toggle, &QShortcut::activated, this, &QWidget::close);

    m_pStatus = new QLabel(this);
    m_pStatus->setObjectName(QStringLiteral("inputStatus"));
    m_pStatus->setWordWrap(true);
    m_pNeedle = new CPitchNeedle(this);
    m_pTrace = new CPitchTrace(this);
    // The trace is handed a pointer to the window's own take; ClearTake hands it over again after
    // clearing.
    m_pTrace->SetTake(&m_take);

    auto* settings = new QPushButton(tr("設定..."), this);
    settings->setObjectName(QStringLiteral("settingsButton"));
    auto* saveTrace = new QPushButton(tr("記録を保存..."), this);
    saveTrace->setObjectName(QStringLiteral("saveTraceButton"));
    auto* saveSummary = new QPushButton(tr("まとめを保存..."), this);
    saveSummary->setObjectName(QStringLiteral("saveSummaryButton"));
    auto* clear = new QPushButton(tr("消去"), this);
    clear->setObjectName(QStringLiteral("clearButton"));
    connect(settings, &QPushButton::clicked, this, &CPitchMeterWindow::EditSettings);
    connect(saveTrace, &QPushButton::clicked, this, &CPitchMeterWindow::SaveTrace);
    connect(saveSummary, &QPushButton::clicked, this, &CPitchMeterWindow::SaveSummary);
    connect(clear, &QPushButton::clicked, this, &CPitchMeterWindow::ClearTake);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(settings);
    buttons->addStretch(1);
    buttons->addWidget(clear);
    buttons->addWidget(saveSummary);
    buttons->addWidget(saveTrace);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pStatus);
    layout->addWidget(m_pNeedle);
    layout->addWidget(m_pTrace, 1);
    layout->addLayout(buttons);
    // Tab goes along the row as the buttons stand.
    setTabOrder(settings, clear);
    setTabOrder(clear, saveSummary);
    setTabOrder(saveSummary, saveTrace);

    // Default settings apply until the owner calls SetSettings; the window is not visible yet, so
    // nothing is started here.
    SetSettings(PitchMeterSettings());
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &CPitchMeterWindow::Poll);
    ShowState();
}

CPitchMeterWindow::~CPitchMeterWindow() {
    m_timer.stop();
    m_pMeter->Stop();
}

void CPitchMeterWindow::SetSettings(const PitchMeterSettings& settings) {
    const PitchMeterSettings s = settings.Bounded();
    // Only a change of system or device restarts capture; the tolerances and the hold time apply
    // at once.
    const bool newInput =
        s.inputApi != m_settings.inputApi || s.inputDevice != m_settings.inputDevice;
    m_settings = s;
    m_pNeedle->SetTolerances(s.greenCents, s.amberCents);
    m_pMeter->SetHoldMilliseconds(uint32_t(s.holdMs));
    // A hidden window leaves starting to showEvent, which then uses the new input.
    if (newInput && isVisible()) Listen();
}

void CPitchMeterWindow::SetLogPath(const QString& path) {
    m_pMeter->SetLogPath(path);
    // A visible window restarts listening after the log path changes; a hidden one leaves it to
    // showEvent.
    if (isVisible()) Listen();
}

void CPitchMeterWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Restoring a minimised window finds the meter still listening and does not restart it.
    if (m_pMeter->GetState() != CPitchMeter::State::Listening) Listen();
    m_timer.start();
    emit visibilityChanged(true);
}

void CPitchMeterWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A minimised window goes on listening; a closed or hidden one stops.
    if (!isMinimized()) {
        m_timer.stop();
        // A last Poll collects the readings gathered before the meter stops.
        Poll();
        m_pMeter->Stop();
        ShowState();
    }
    emit visibilityChanged(false);
}

void CPitchMeterWindow::Listen() {
    m_pMeter->Stop();
    m_bLost = false;
    m_strCause.clear();
    // A missing factory counts the same as a factory that returns no device.
    std::unique_ptr<IAudioCapture> device = m_factory ? m_factory(m_settings) : nullptr;
    // No device: no input was chosen on purpose (the "null" system): no box.
    m_bNoInputChosen = device == nullptr;
    QString cause;
    // Start is called even with no device. Only a failure with a device chosen gets the message
    // box; otherwise the status text says input is off.
    if (!m_pMeter->Start(std::move(device), &cause) && !m_bNoInputChosen) {
        m_strCause = cause;
        // The box comes once the window is up, not in the middle of showing it.
        const QString detail =
            (cause.isEmpty() ? QString() : cause + QLatin1Char('\n')) +
            tr("音程メーターは入力なしで開いています。「設定...」でほかの入力を選べます。");
        QMetaObject::invokeMethod(
            this,
            [detail] {
                ShowMessage(tr("音声入力を開けませんでした。"), MessageIcon::Exclamation, detail);
            },
            Qt::QueuedConnection);
    }
    ShowState();
}

void CPitchMeterWindow::TellLogError() {
    // Checked on every poll; an empty error means there is nothing to report.
    const QString logError = m_pMeter->TakeLogError();
    if (logError.isEmpty()) return;
    const QString detail = m_pMeter->LogPath() + QLatin1Char('\n') + logError;
    QMetaObject::invokeMethod(
        this,
        [detail] {
            ShowMessage(tr("音程の記録ファイルに書き込めません。"), MessageIcon::Exclamation,
                        detail);
        },
        Qt::QueuedConnection);
}

QString CPitchMeterWindow::StatusText() const { return m_pStatus->text(); }

void CPitchMeterWindow::ShowState() {
    // Listening shows the device and the rate and returns; every other state falls through to the
    // text chosen below.
    switch (m_pMeter->GetState()) {
        case CPitchMeter::State::Listening:
            m_pStatus->setText(tr("入力: %1（%2 Hz）")
                                   .arg(m_pMeter->InputName())
                                   .arg(m_pMeter->SampleRate(), 0, 'f', 0));
            return;
        case CPitchMeter::State::Lost:
            // The flag keeps the lost-input text in place after Poll stops the meter and its state
            // changes, until Listen clears it.
            m_bLost = true;
            break;
        case CPitchMeter::State::NoInput:
        case CPitchMeter::State::Off:
            break;
    }
    // Order of precedence: lost input, input switched off on purpose, failed open with its cause,
    // stopped.
    if (m_bLost) {
        m_pStatus->setText(
            tr("入力が途切れました。音程メーターは止まっています。「設定..."
               "」で入力を選び直してください。"));
    } else if (m_bNoInputChosen) {
        m_pStatus->setText(tr("入力を使わない設定です。"));
    } else if (m_pMeter->GetState() == CPitchMeter::State::NoInput) {
        m_pStatus->setText(m_strCause.isEmpty() ? tr("入力なし")
                                                : tr("入力なし: %1").arg(m_strCause));
    } else {
        m_pStatus->setText(tr("止まっています。"));
    }
    // Every state but Listening leaves the needle showing no input.
    m_pNeedle->ShowNoInput(tr("入力なし"));
}

void CPitchMeterWindow::Poll() {
    if (m_pMeter->GetState() == CPitchMeter::State::Lost) {
        // Nothing else stops: only the meter, which says so.
        m_pMeter->Stop();
        ShowState();
        return;
    }
    if (m_pMeter->GetState() != CPitchMeter::State::Listening) {
        // Log errors are still reported while the meter is not listening.
        TellLogError();
        return;
    }
    TellLogError();
    m_fresh.clear();
    // m_fresh is a member reused on each poll, and it is cleared first.
    m_pMeter->TakeReadings(m_fresh);
    if (m_fresh.empty()) return;
    for (const PitchReading& r : m_fresh) m_take.Add(r);
    const PitchReading& last = m_fresh.back();
    // Only the newest reading moves the needle. A voiced reading with a target shows the sung note
    // and its cents: target 69 sung an octave low gives 69 - 12 = 57. A target without voice shows
    // the target alone.
    if (last.HasTarget() && last.Voiced())
        m_pNeedle->ShowReading(DisplayNoteName(last.targetNote + 12 * last.octave), last.played,
                               last.octave, last.cents);
    else if (last.HasTarget())
        m_pNeedle->ShowTarget(DisplayNoteName(last.targetNote), last.played);
    else
        m_pNeedle->ShowNothing();
    // The trace at 30 frames a second: it moves a pixel in 16 ms anyway.
    if (++m_nPolls % 2 == 0) {
        // The trace gets the current pitch inputs from the target source before each redraw.
        m_pTrace->SetPitchInputs(m_pTargets->Inputs());
        m_pTrace->Refresh();
    }
}

void CPitchMeterWindow::ClearTake() {
    m_take.Clear();
    m_pTrace->SetTake(&m_take);
}

void CPitchMeterWindow::EditSettings() {
    PitchMeterSettings s = m_settings;
    // With no dialog callback, or on cancel, nothing changes; on OK the settings apply and are
    // announced to the owner.
    if (!m_settingsDialog || !m_settingsDialog(s)) return;
    SetSettings(s);
    emit settingsChanged(m_settings);
}

void CPitchMeterWindow::SaveTrace() { Save(tr("記録を保存"), QStringLiteral(".csv"), false); }

void CPitchMeterWindow::SaveSummary() {
    Save(tr("まとめを保存"), QStringLiteral("-summary.csv"), true);
}

bool CPitchMeterWindow::Save(const QString& title, const QString& suffix, bool summary) {
    // The proposed name is "pitch-", the local time as yyyyMMdd-HHmmss, then the suffix.
    const QString proposed =
        QStringLiteral("pitch-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + suffix;
    QString path;
    // A file-dialog callback, when set, takes the place of the standard file chooser.
    if (m_fileDialog) {
        path = m_fileDialog(title, proposed);
    } else {
        FileRequest request;
        request.kind = FileKind::PitchCsv;
        request.mode = FileRequest::Mode::Save;
        request.title = title;
        request.filters = QStringList{tr("CSV ファイル (*.csv)")};
        path = ChooseFile(this, request, proposed);
    }
    // An empty path is a cancelled choice: nothing is saved and no message appears.
    if (path.isEmpty()) return false;
    QString reason;
    // Both kinds of file are written from the same take; on failure the reason comes from the
    // take's Save.
    if (m_take.Save(path, summary ? CPitchTake::Csv::Summary : CPitchTake::Csv::Trace, &reason))
        return true;
    ShowMessage(tr("ファイルに保存できませんでした。"), MessageIcon::Error,
                QDir::toNativeSeparators(path) + QLatin1Char('\n') + reason);
    return false;
}
