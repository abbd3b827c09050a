#include "app/ui/CAboutBox.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "app/ProductVersion.h"
#include "app/ui/CLinkStatic.h"
#include "base/ui/DialogLayout.h"

CAboutBox::CAboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("カンヴォクサ のバージョン情報"));
    setFont(DialogFont());
    setFixedSize(DialogSize(235, 59));

    auto* icon = new QLabel(this);
    const QRect iconRect = DialogRect(11, 17, 20, 20);
    icon->setGeometry(iconRect);
    QIcon appIcon = QApplication::windowIcon();
    if (appIcon.isNull()) appIcon = QIcon(QStringLiteral(":/icons/kanvoxer.svg"));
    icon->setPixmap(appIcon.pixmap(32, 32));

    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("1055"));
    m_version->setTextFormat(Qt::PlainText);  // no prefix or markup processing
    m_version->setGeometry(DialogRect(30, 10, 116, 10));
    m_version->setText(kProductVersion);

    auto* notice = new QLabel(kMakerNotice, this);
    notice->setTextFormat(Qt::PlainText);
    notice->setGeometry(DialogRect(30, 25, 120, 8));

    m_link = new CLinkStatic(kMakerAddress, this);
    m_link->setObjectName(QStringLiteral("1050"));
    m_link->setGeometry(DialogRect(29, 41, 131, 11));
    m_link->setStatusTip(tr("URLを開きます"));
    m_link->setToolTip(tr("URLを開きます"));

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("1"));
    m_okButton->setGeometry(DialogRect(178, 7, 50, 14));
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    FitDialogTexts(this);
    m_okButton->setFocus();
}

void CAboutBox::RunCommand(QWidget* parent) {
    CAboutBox box(parent);
    box.exec();
}
