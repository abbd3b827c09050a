#pragma once
// The about box (command 57664): product name and version, the maker's
// notice and the link to the maker's page. Only OK, Enter, Esc and the close
// box end it; a click on the link leaves it open.
#include <QDialog>
#include <QString>

class CLinkStatic;
class QLabel;
class QPushButton;

class CAboutBox : public QDialog {
    Q_OBJECT
public:
    static inline const QString kMakerNotice = QStringLiteral("Copyright (C) Hollinwerk");
    static inline const QString kMakerAddress = QStringLiteral("https://hollinwerk.example.org/kanvoxer/");

    explicit CAboutBox(QWidget* parent = nullptr);

    // Command 57664.
    static void RunCommand(QWidget* parent = nullptr);

    QLabel* VersionLabel() const { return m_version; }
    CLinkStatic* Link() const { return m_link; }
    QPushButton* OkButton() const { return m_okButton; }

private:
    QLabel* m_version = nullptr;   // 1055
    CLinkStatic* m_link = nullptr; // 1050
    QPushButton* m_okButton = nullptr;
};
