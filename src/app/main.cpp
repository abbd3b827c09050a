// カンヴォクサ: a practice keyboard for singers.
#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <memory>

#include "app/DeviceOptions.h"
#include "app/MessageBox.h"
#include "app/ui/CRuziZidApp.h"
#include "app/ui/CommandTable.h"
#include "midi/device/CRtMidiDevices.h"
#include "view/ui/CRuziZidView.h"

namespace {

void ShowMessageBox(const QString& text, MessageIcon icon) {
    QMessageBox::Icon boxIcon = QMessageBox::Warning;
    if (icon == MessageIcon::Information) boxIcon = QMessageBox::Information;
    if (icon == MessageIcon::Error) boxIcon = QMessageBox::Critical;
    QMessageBox box(boxIcon, kAppTitle, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    // Qt's own texts (standard buttons, file dialogs) in Japanese, like the
    // rest of the program.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);

    SetMessageHandler(&ShowMessageBox);

    const DeviceOptions options = ParseDeviceOptions(app.arguments().mid(1), &ReadEnvironment);
    for (const QString& problem : options.problems)
        qWarning("kanvoxer: %s", qUtf8Printable(problem));

    // The devices are made only once the guard has let this start through.
    std::unique_ptr<CRtMidiDevices> midiDevices;
    CRuziZidApp theApp([&]() -> CRuziZidView* {
        midiDevices = std::make_unique<CRtMidiDevices>(
            options.midiApi.isEmpty() ? std::vector<RtMidi::Api>{}
                                      : CRtMidiDevices::ApisFromName(options.midiApi));
        return new CRuziZidView(midiDevices.get());
    });
    if (!theApp.InitInstance(options.documentPath)) return theApp.ExitCode();
    const int result = app.exec();
    return result;
}
