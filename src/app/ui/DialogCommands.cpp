#include "app/ui/DialogCommands.h"

#include "app/CommandIds.h"
#include "app/ui/CAboutBox.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/HelpDocuments.h"
#include "memory/ui/CWarmUpDialog.h"
#include "midi/ui/CMidiDeviceDialog.h"
#include "sound/ui/CInstrumentSelect.h"
#include "tuning/ui/CBaseFrequency.h"
#include "tuning/ui/CTemperamentSelect.h"
#include "keyboard/ui/KeyboardView.h"

void ConnectDialogCommands(CMainFrame& frame, KeyboardView& view) {
    KeyboardView* v = &view;
    CMainFrame* f = &frame;
    // The sound settings change what a warm-up was planned with (its
    // program, its tuning messages, the device): it stops before they open.
    frame.SetCommandHandler(CommandId::Instrument, [v] {
        v->Perf().StopWarmUp();
        CInstrumentSelect::RunCommand(*v);
    });
    frame.SetCommandHandler(CommandId::Temperament, [v] {
        v->Perf().StopWarmUp();
        CTemperamentSelect::RunCommand(*v);
    });
    frame.SetCommandHandler(CommandId::BaseFrequency, [v] {
        v->Perf().StopWarmUp();
        CBaseFrequency::RunCommand(*v);
    });
    frame.SetCommandHandler(CommandId::WarmUp, [v, f] { CWarmUpDialog::RunCommand(f, *v); });
    frame.SetCommandHandler(CommandId::MidiDevice, [v, f] {
        v->Perf().StopWarmUp();
        CMidiDeviceDialog::RunCommand(v->Perf(), *v);
        // The dialog may have ended a recording.
        f->UpdateCommandStates();
    });
    frame.SetCommandHandler(CommandId::HelpReadMe, [v] { OpenReadMe(v); });
    frame.SetCommandHandler(CommandId::HelpTuningFile, [v] { OpenTuningFile(v); });
    frame.SetCommandHandler(CommandId::AppAbout, [f] { CAboutBox::RunCommand(f); });
}
