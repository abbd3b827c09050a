#include <QApplication>
#include <QMainWindow>

#include "midi/device/CRtMidiDevices.h"
#include "view/ui/CRuziZidView.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CRtMidiDevices devices;
    QMainWindow frame;
    auto* view = new CRuziZidView(&devices, &frame);
    frame.setCentralWidget(view);
    frame.setWindowTitle(QStringLiteral("無題 - カンヴォクサ"));
    view->OnCreate();
    frame.show();
    const int result = app.exec();
    view->OnDestroy();
    return result;
}
