#include "tuning/ui/CBaseFrequency.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/MessageBox.h"
#include "base/ui/DialogLayout.h"
#include "tuning/BaseFrequency.h"
#include "keyboard/ui/KeyboardView.h"

namespace {
// The field is read up to this many characters, as a 400-character buffer
// would hold; the rest never reaches the number reader.
constexpr int kMaxFieldChars = 400;
}  // namespace

CBaseFrequency::CBaseFrequency(double frequency, QWidget* parent)
    : QDialog(parent), m_dFrequency(frequency) {
    setWindowTitle(tr("基準音の設定"));
    setFont(DialogFont());
    setFixedSize(DialogSize(151, 66));

    auto* label = new QLabel(tr("基準音(A4)"), this);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setGeometry(DialogRect(6, 12, 39, 12));

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("1054"));
    m_edit->setGeometry(DialogRect(48, 9, 73, 15));
    label->setBuddy(m_edit);  // the edit's accessible name

    auto* unit = new QLabel(QStringLiteral("Hz"), this);
    unit->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    unit->setGeometry(DialogRect(128, 12, 16, 12));

    auto* range = new QLabel(tr("指定可能範囲 (300 - 600 )"), this);
    range->setGeometry(DialogRect(6, 30, 120, 12));

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("1"));
    m_okButton->setGeometry(DialogRect(94, 45, 50, 14));
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &CBaseFrequency::accept);
    FitDialogTexts(this);

    m_edit->setText(FormatFrequencyText(m_dFrequency));
    m_edit->selectAll();
    m_edit->setFocus();
}

void CBaseFrequency::accept() {
    double value = 0.0;
    if (!ReadFrequencyText(m_edit->text().left(kMaxFieldChars), &value)) {
        ShowMessage(tr("数字を入力してください。"), MessageIcon::Exclamation);
        m_edit->selectAll();
        m_edit->setFocus();
        return;
    }
    if (!IsBaseFrequencyInRange(value)) {
        ShowMessage(tr("%1 から %2 までの数字を入力してください。")
                        .arg(FormatFrequencyText(kMinBaseFrequency),
                             FormatFrequencyText(kMaxBaseFrequency)),
                    MessageIcon::Exclamation);
        m_edit->selectAll();
        m_edit->setFocus();
        return;
    }
    m_dFrequency = value;
    QDialog::accept();
}

void CBaseFrequency::RunCommand(KeyboardView& view) {
    CBaseFrequency dlg(view.Perf().BaseFrequency(), &view);
    if (dlg.exec() != QDialog::Accepted) return;
    view.Perf().ConfirmBaseFrequency(dlg.m_dFrequency);
}
