/*
 * Builds a modal form from bounded settings. It holds an audio-system list whose items carry the
 * profile key as data, an editable device list refilled through the lister whenever the system
 * changes, and three spin boxes. Settings reads the controls back into a new bounded settings
 * value. Edit runs the dialog and writes the result back only on OK.
 */
#include "pitch/ui/CPitchMeterSettingsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "base/ui/DialogLayout.h"
#include <cmath>

namespace {

struct ApiChoice {
    const char* key;   // as the profile keeps it
    const char* text;  // as the list shows it
};

// The keys must equal the bounded (trimmed, lower-case) inputApi for findData to find them.
// QT_TRANSLATE_NOOP only marks the texts; tr(a.text) translates them when the items are added.
const ApiChoice kApis[] = {
    {"", QT_TRANSLATE_NOOP("CPitchMeterSettingsDialog", "出力と同じ")},
    {"pulse", "PulseAudio"},
    {"alsa", "ALSA"},
    {"jack", "JACK"},
    {"null", QT_TRANSLATE_NOOP("CPitchMeterSettingsDialog", "使わない")},
};

}  // namespace

CPitchMeterSettingsDialog::CPitchMeterSettingsDialog(const PitchMeterSettings& settings,
                                                     DeviceLister lister, QWidget* parent)
    : QDialog(parent), m_lister(std::move(lister)) {
    setObjectName(QStringLiteral("pitchMeterSettings"));
    setWindowTitle(tr("音程メーターの設定"));
    setFont(DialogFont());
    const PitchMeterSettings s = settings.Bounded();

    m_pApi = new QComboBox(this);
    m_pApi->setObjectName(QStringLiteral("inputApi"));
    for (const ApiChoice& a : kApis) m_pApi->addItem(tr(a.text), QString::fromLatin1(a.key));
    const int api = m_pApi->findData(s.inputApi);
    // A key matching no row falls back to row 0, the output's system.
    m_pApi->setCurrentIndex(api < 0 ? 0 : api);

    m_pDevice = new QComboBox(this);
    m_pDevice->setObjectName(QStringLiteral("inputDevice"));
    m_pDevice->setEditable(true);  // a name the list does not show (yet) may be typed
    m_pDevice->setMinimumContentsLength(28);
    // The list is filled before the saved name is set. setCurrentText on the editable box then
    // shows the name even when the list does not contain it.
    FillDevices();
    if (!s.inputDevice.isEmpty()) m_pDevice->setCurrentText(s.inputDevice);
    // Connected only after m_pDevice exists. The setCurrentIndex above already changes the
    // system's index, and a refill at that point would reach a null device box.
    connect(m_pApi, &QComboBox::currentIndexChanged, this, [this] { FillDevices(); });

    auto spin = [this](const char* name, double lo, double hi, double step, int decimals,
                       const QString& suffix, double value) {
        auto* box = new QDoubleSpinBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(lo, hi);
        box->setSingleStep(step);
        box->setDecimals(decimals);
        box->setSuffix(suffix);
        box->setValue(value);
        return box;
    };
    const QString cents = tr(" セント");
    m_pGreen = spin("greenCents", PitchMeterSettings::kMinCents, PitchMeterSettings::kMaxCents, 1.0,
                    1, cents, s.greenCents);
    m_pAmber = spin("amberCents", PitchMeterSettings::kMinCents, PitchMeterSettings::kMaxCents, 1.0,
                    1, cents, s.amberCents);
    // The hold time is shown in seconds with 0.5 s steps: 2000 ms shows as 2.0.
    m_pHold = spin("holdSeconds", 0.0, PitchMeterSettings::kMaxHoldMs / 1000.0, 0.5, 1, tr(" 秒"),
                   s.holdMs / 1000.0);

    auto* form = new QFormLayout;
    form->addRow(tr("音声システム"), m_pApi);
    form->addRow(tr("入力デバイス"), m_pDevice);
    form->addRow(tr("緑の範囲 (±)"), m_pGreen);
    form->addRow(tr("黄の範囲 (±)"), m_pAmber);
    form->addRow(tr("離した音を目標に残す時間"), m_pHold);
    // The row labels name the combo boxes for screen readers too.
    m_pApi->setAccessibleName(tr("音声システム"));
    m_pDevice->setAccessibleName(tr("入力デバイス"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void CPitchMeterSettingsDialog::FillDevices() {
    // The text is read before clear(), so a device name survives a change of system when the new
    // list holds it; otherwise row 0, the default input, is chosen.
    const QString typed = m_pDevice->currentText();
    m_pDevice->clear();
    m_pDevice->addItem(tr("既定の入力"), QString());
    const QString api = m_pApi->currentData().toString();
    // The null system, or a missing lister, leaves only the default entry.
    if (api != QLatin1String("null") && m_lister)
        for (const QString& name : m_lister(api)) m_pDevice->addItem(name, name);
    const int keep = m_pDevice->findText(typed);
    m_pDevice->setCurrentIndex(keep < 0 ? 0 : keep);
}

PitchMeterSettings CPitchMeterSettingsDialog::Settings() const {
    PitchMeterSettings s;
    s.inputApi = m_pApi->currentData().toString();
    // The first entry stands for the default input; anything else is a name.
    const QString text = m_pDevice->currentText().trimmed();
    // Text equal to the first item's translated label means the default input and is stored as
    // empty.
    s.inputDevice = text == m_pDevice->itemText(0) ? QString() : text;
    s.greenCents = m_pGreen->value();
    s.amberCents = m_pAmber->value();
    // Seconds go back to whole milliseconds by rounding: 1.5 s gives 1500.
    s.holdMs = int(std::lround(m_pHold->value() * 1000.0));
    return s.Bounded();
}

bool CPitchMeterSettingsDialog::Edit(PitchMeterSettings& settings, DeviceLister lister,
                                     QWidget* parent) {
    CPitchMeterSettingsDialog dialog(settings, std::move(lister), parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    settings = dialog.Settings();
    return true;
}
