#include "sound/ui/CInstrumentSelect.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "base/ui/DialogLayout.h"
#include "sound/InstrumentNames.h"
#include "performance/Performance.h"
#include "keyboard/ui/KeyboardView.h"

CInstrumentSelect::CInstrumentSelect(Performance& performance, QWidget* parent)
    : QDialog(parent), m_pPerformance(&performance) {
    setWindowTitle(tr("楽器の選択"));
    setFont(DialogFont());
    setFixedSize(DialogSize(177, 253));
    m_bOriginal = performance.IsSynthSource() ? 1 : 0;

    m_checkOriginal = new QCheckBox(OriginalInstrumentName(), this);
    m_checkOriginal->setObjectName(QStringLiteral("1051"));
    m_checkOriginal->setGeometry(DialogRect(7, 7, 163, 15));
    m_checkOriginal->setChecked(m_bOriginal != 0);

    auto* label = new QLabel(tr("MIDI 音色一覧"), this);
    label->setGeometry(DialogRect(7, 25, 55, 9));

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("1021"));
    m_list->setGeometry(DialogRect(7, 39, 163, 186));
    m_list->setSortingEnabled(false);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A list's accessible name does not come from a buddy label: the
    // label's text, set on it.
    m_list->setAccessibleName(label->text());

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("1"));
    m_okButton->setGeometry(DialogRect(120, 232, 50, 14));
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &CInstrumentSelect::accept);
    FitDialogTexts(this);

    // Filling and highlighting the opening row is not a change of the
    // user's: no program change, no sample.
    for (int k = 0; k < kInstrumentCount; ++k) {
        auto* item = new QListWidgetItem(InstrumentName(k), m_list);
        item->setData(Qt::UserRole, k);
        if (uint32_t(k) == performance.Program()) m_list->setCurrentItem(item);
    }
    if (m_bOriginal) m_list->setEnabled(false);

    connect(m_list, &QListWidget::currentRowChanged, this, &CInstrumentSelect::OnSelectionChange);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CInstrumentSelect::accept);
    connect(m_checkOriginal, &QCheckBox::clicked, this, &CInstrumentSelect::OnOriginalClicked);
    m_checkOriginal->setFocus();
}

void CInstrumentSelect::OnSelectionChange() {
    QListWidgetItem* item = m_list->currentItem();
    if (!item) return;
    const int program = item->data(Qt::UserRole).toInt();
    // Heard at once on a MIDI Out device, also when the built-in source plays
    // the sample: the device is ready when the user switches over.
    m_pPerformance->PreviewProgram(program);
    PlaySample(program);
}

void CInstrumentSelect::OnOriginalClicked() {
    m_bOriginal = m_checkOriginal->isChecked() ? 1 : 0;
    m_list->setEnabled(m_bOriginal == 0);
    // The sound source changes while the dialog is still open.
    m_pPerformance->SetSynthSource(m_bOriginal != 0);
    // The sample lets the user hear the new source; its playback sends the
    // program change first when MIDI Out is the source.
    if (QListWidgetItem* item = m_list->currentItem())
        PlaySample(item->data(Qt::UserRole).toInt());
}

void CInstrumentSelect::PlaySample(int program) { m_pPerformance->PlayInstrumentSample(program); }

void CInstrumentSelect::accept() {
    m_bOriginal = m_checkOriginal->isChecked() ? 1 : 0;
    uint32_t program = m_pPerformance->Program();
    QString name = m_pPerformance->InstrumentName();
    if (QListWidgetItem* item = m_list->currentItem()) {
        program = uint32_t(item->data(Qt::UserRole).toInt());
        name = item->text();
    }
    // The program is kept for the day MIDI Out is chosen again.
    if (m_bOriginal) name = OriginalInstrumentName();
    m_pPerformance->SetInstrument(program, name);
    QDialog::accept();
}

void CInstrumentSelect::RunCommand(KeyboardView& view) {
    {
        CInstrumentSelect dlg(view.Perf(), &view);
        dlg.exec();
    }
    view.DrawView();
}
