#include "app/ui/QuestionBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "app/ui/CommandTable.h"

void ShowMessageBox(const QString& text, MessageIcon icon, const QString& detail) {
    QMessageBox::Icon boxIcon = QMessageBox::Warning;
    if (icon == MessageIcon::Information) boxIcon = QMessageBox::Information;
    if (icon == MessageIcon::Error) boxIcon = QMessageBox::Critical;
    QMessageBox box(boxIcon, kAppTitle, text, QMessageBox::Ok, QApplication::activeWindow());
    // The cause and the cure, under the text, where the user reads on.
    if (!detail.isEmpty()) box.setInformativeText(detail);
    box.exec();
}

int ShowQuestionBox(const QString& text, const QString& detail, const QStringList& buttons,
                    int defaultButton, int escapeButton) {
    QMessageBox box(QMessageBox::Question, kAppTitle, text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("question"));
    if (!detail.isEmpty()) box.setInformativeText(detail);
    // The buttons in the order given: the platform's order for button roles
    // would move them about.
    std::vector<QPushButton*> made;
    for (const QString& label : buttons)
        made.push_back(box.addButton(label, QMessageBox::ActionRole));
    if (defaultButton >= 0 && size_t(defaultButton) < made.size())
        box.setDefaultButton(made[size_t(defaultButton)]);
    if (escapeButton >= 0 && size_t(escapeButton) < made.size())
        box.setEscapeButton(made[size_t(escapeButton)]);
    box.exec();
    // Closed without a button (rejected when SIGTERM ends the program): -1.
    for (size_t i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i]) return int(i);
    return -1;
}
