#pragma once
// Drives a modal dialog from inside its exec(): `act` runs once the dialog is
// the active modal widget, and whatever `act` leaves open is rejected, so a
// test never hangs on a dialog. Assert after the command returns.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

template <class Dialog>
void DriveNextDialog(std::function<void(Dialog&)> act) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) return;  // not shown yet
        poll->stop();
        poll->deleteLater();
        act(*dialog);
        if (dialog->isVisible()) dialog->reject();
    });
    poll->start();
}
