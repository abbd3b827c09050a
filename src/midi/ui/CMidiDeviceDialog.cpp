#include "midi/ui/CMidiDeviceDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "app/CProfile.h"
#include "base/ui/DialogLayout.h"
#include "midi/MidiDevice.h"
#include "midi/device/CFluidSynthOut.h"
#include "performance/Performance.h"

CMidiDeviceDialog::CMidiDeviceDialog(uint32_t* inDevice, uint32_t* outDevice, IMidiDevices* devices,
                                     QWidget* parent)
    : QDialog(parent), m_pnInDevice(inDevice), m_pnOutDevice(outDevice), m_pDevices(devices) {
    setWindowTitle(tr("MIDI デバイス の選択"));
    setFont(DialogFont());
    // 24 units taller than the device lists alone: the tuning method goes
    // under them, the buttons below it.
    setFixedSize(DialogSize(203, 105));

    // In the order of the tab chain: OK first, so it takes the focus.
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("1"));
    m_okButton->setGeometry(DialogRect(139, 84, 50, 14));
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &CMidiDeviceDialog::accept);

    m_cancelButton = new QPushButton(tr("キャンセル"), this);
    m_cancelButton->setObjectName(QStringLiteral("2"));
    m_cancelButton->setGeometry(DialogRect(83, 84, 50, 14));
    m_cancelButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &CMidiDeviceDialog::reject);

    // The drop-down heights (85 units) are the open list's; closed, a combo
    // box takes its own height.
    m_comboIn = new QComboBox(this);
    m_comboIn->setObjectName(QStringLiteral("1018"));
    m_comboIn->setGeometry(DialogRect(69, 19, 125, 14));

    auto* inLabel = new QLabel(tr("MIDI In デバイス"), this);
    inLabel->setGeometry(DialogRect(7, 21, 59, 10));
    auto* outLabel = new QLabel(tr("MIDI Out デバイス"), this);
    outLabel->setGeometry(DialogRect(7, 39, 62, 14));

    m_comboOut = new QComboBox(this);
    m_comboOut->setObjectName(QStringLiteral("1012"));
    m_comboOut->setGeometry(DialogRect(69, 35, 125, 14));
    // The labels name the lists for screen readers (a combo box is
    // otherwise named by its value).
    inLabel->setBuddy(m_comboIn);
    outLabel->setBuddy(m_comboOut);
    m_comboIn->setAccessibleName(inLabel->text());
    m_comboOut->setAccessibleName(outLabel->text());

    auto* tuningLabel = new QLabel(tr("チューニング方式"), this);
    tuningLabel->setGeometry(DialogRect(7, 54, 187, 10));
    m_comboTuning = new QComboBox(this);
    m_comboTuning->setObjectName(QStringLiteral("tuningMethod"));
    m_comboTuning->setGeometry(DialogRect(7, 65, 187, 14));
    m_comboTuning->addItems(TuningMethodTexts());
    tuningLabel->setBuddy(m_comboTuning);
    m_comboTuning->setAccessibleName(tuningLabel->text());
    FitDialogTexts(this);

    FillInDevices();
    FillOutDevices();
    ShowTuningMethod();
    connect(m_comboOut, &QComboBox::currentIndexChanged, this, [this] {
        // The choice for the device left stays until OK or the dialog's end.
        if (!m_strShownOut.isEmpty())
            m_pendingMethods[m_strShownOut] = m_comboTuning->currentIndex();
        ShowTuningMethod();
    });
    m_okButton->setFocus();
}

QStringList CMidiDeviceDialog::TuningMethodTexts() {
    return {tr("GS スケール・チューニング(標準)"), tr("MTS オクターブ・チューニング(2バイト形式)"),
            tr("MTS シングル・ノート・チューニング(全128鍵)")};
}

namespace {
// A device's settings are kept under its name; the General MIDI synthesizer's
// shown name follows the language, its kept one does not.
QString ProfileName(const QString& shown) {
    return shown == CFluidSynthOut::DisplayName() ? QString::fromUtf8(CFluidSynthOut::kProfileName)
                                                  : shown;
}
}  // namespace

QString CMidiDeviceDialog::SelectedOutName() const {
    return m_comboOut->currentIndex() >= 0 ? m_comboOut->currentText() : QString();
}

void CMidiDeviceDialog::ShowTuningMethod() {
    m_strShownOut = SelectedOutName();
    const auto pending = m_pendingMethods.constFind(m_strShownOut);
    const int method =
        pending != m_pendingMethods.constEnd()
            ? *pending
            : (m_strShownOut.isEmpty() ? 0
                                       : CProfile().ReadTuningMethod(ProfileName(m_strShownOut)));
    m_comboTuning->setCurrentIndex(method);
    // Without a MIDI Out device there is nothing to tune.
    m_comboTuning->setEnabled(!m_strShownOut.isEmpty());
}

void CMidiDeviceDialog::FillInDevices() {
    m_comboIn->clear();
    const uint32_t n = m_pDevices ? m_pDevices->InCount() : 0;
    // "なし" first, with ports too: the way back to listening to none.
    m_comboIn->addItem(tr("なし"), QVariant::fromValue(kNoMidiDevice));
    int selected = *m_pnInDevice == kNoMidiDevice || n == 0 ? 0 : -1;
    for (uint32_t d = 0; d < n; ++d) {
        QString name;
        m_pDevices->InName(d, &name);  // a failed query leaves an empty entry
        m_comboIn->addItem(name, QVariant::fromValue(d));
        if (d == *m_pnInDevice) selected = m_comboIn->count() - 1;
    }
    // A combo box selects its first entry by itself; a number that names no
    // entry must select none.
    m_comboIn->setCurrentIndex(selected);
}

void CMidiDeviceDialog::FillOutDevices() {
    m_comboOut->clear();
    const uint32_t n = m_pDevices ? m_pDevices->OutCount() : 0;
    int selected = -1;
    for (uint32_t d = 0; d < n; ++d) {
        QString name;
        m_pDevices->OutName(d, &name);
        m_comboOut->addItem(name, QVariant::fromValue(d));
        if (d == *m_pnOutDevice) selected = m_comboOut->count() - 1;
    }
    m_comboOut->setCurrentIndex(selected);
}

void CMidiDeviceDialog::accept() {
    if (m_comboIn->currentIndex() >= 0) *m_pnInDevice = m_comboIn->currentData().value<uint32_t>();
    if (m_comboOut->currentIndex() >= 0) {
        *m_pnOutDevice = m_comboOut->currentData().value<uint32_t>();
        CProfile().WriteTuningMethod(ProfileName(SelectedOutName()), m_comboTuning->currentIndex());
    }
    QDialog::accept();
}

void CMidiDeviceDialog::RunCommand(Performance& performance, QWidget& keyboard) {
    // The settings changed: MIDI In's dispatch takes its copy of them, and
    // the status area is drawn again.
    const auto redraw = [&] {
        performance.PublishPlaybackSettings();
        keyboard.update();
    };
    {
        uint32_t in = performance.MidiInDevice(), out = performance.MidiOutDevice();
        CMidiDeviceDialog dlg(&in, &out, performance.MidiDevices(), &keyboard);
        dlg.exec();  // OK and Cancel alike go on below
        performance.SetMidiDeviceNumbers(in, out);
    }
    redraw();
    // Reopening resets MIDI Out, which silences its sounding notes; a
    // recording ends and is stored, as with the disconnect command.
    performance.Disconnect();
    if (performance.IsRecording()) performance.OnRecord();
    performance.Connect();
    // Reconnecting opens the General MIDI synthesizer's audio afresh; the
    // built-in source's stream, if it fell back to the null device, tries
    // its real device again too.
    if (performance.Audio().ReopenDevice()) redraw();
    ApplyTuningMethod(performance);
}

void CMidiDeviceDialog::ApplyTuningMethod(Performance& performance) {
    QString name;
    IMidiDevices* devices = performance.MidiDevices();
    const bool named = devices && devices->OutName(performance.MidiOutDevice(), &name);
    performance.SetMidiOutTuningMethod(
        TuningMethod(named ? CProfile().ReadTuningMethod(ProfileName(name)) : 0));
}
