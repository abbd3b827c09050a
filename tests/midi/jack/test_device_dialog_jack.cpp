// The MIDI device dialog on a real JACK server: choosing "なし" while a port
// is there closes the program's MIDI In (its JACK input port goes, a note
// sent to it sounds nowhere), and choosing the port again opens it.
#include <gtest/gtest.h>

#include <QComboBox>

#include "common/JackMidiPeer.h"
#include "common/JackServer.h"
#include "common/ModalDriver.h"
#include "common/PerformanceFixture.h"
#include "midi/NoteEvent.h"
#include "midi/ui/CMidiDeviceDialog.h"
#include "keyboard/ui/KeyboardView.h"

namespace test_device_dialog_jack {

namespace {

using NoteEvent::Make;

// Runs the dialog and confirms the In entry whose text ends with `suffix`
// ("" : the first entry, "なし").
void ChooseIn(KeyboardView& view, const QString& suffix) {
    DriveNextDialog<CMidiDeviceDialog>([&](CMidiDeviceDialog& d) {
        int entry = 0;
        for (int i = 1; !suffix.isEmpty() && i < d.InList()->count(); ++i)
            if (d.InList()->itemText(i).endsWith(suffix)) entry = i;
        d.InList()->setCurrentIndex(entry);
        d.accept();
    });
    CMidiDeviceDialog::RunCommand(view.Perf(), view);
}

TEST(DeviceDialogJack, NoneClosesTheInputAndThePortOpensItAgain) {
    std::string why;
    ASSERT_TRUE(JackServerRunning(&why)) << why;
    JackMidiPeer peer;
    CRtMidiDevices devices({RtMidi::UNIX_JACK});
    Performance perf(&devices);
    KeyboardView view(perf);
    view.OnCreate();
    const QString port = QStringLiteral(":to-kanvoxer");
    ASSERT_GE(FindMidiDevice(devices, true, port), 0) << MidiDeviceNames(devices, true);

    // The peer's port: a note sent there is marked on the keyboard.
    ChooseIn(view, port);
    ASSERT_EQ(view.Perf().m_nMidiInDevice, uint32_t(FindMidiDevice(devices, true, port)));
    const unsigned listening = peer.out.getPortCount();  // JACK MIDI inputs, ours among them
    peer.Send(Make(0x90, 60, 100));
    EXPECT_TRUE(PumpUntil([&] { return view.IsKeyMarked(60); }, 10000));
    peer.Send(Make(0x80, 60, 0));
    EXPECT_TRUE(PumpUntil([&] { return !view.IsKeyMarked(60); }, 10000));

    // "なし": the program's input port is gone, and a note reaches nothing.
    ChooseIn(view, QString());
    EXPECT_EQ(view.Perf().m_nMidiInDevice, kNoMidiDevice);
    EXPECT_EQ(peer.out.getPortCount(), listening - 1);
    peer.Send(Make(0x90, 62, 100));
    PumpUntil([] { return false; }, 300);
    EXPECT_FALSE(view.IsKeyMarked(62));
    EXPECT_TRUE(view.Perf().m_midiPort.IsOutOpen());

    // The port again: listening as before.
    ChooseIn(view, port);
    EXPECT_EQ(peer.out.getPortCount(), listening);
    peer.Send(Make(0x90, 64, 100));
    EXPECT_TRUE(PumpUntil([&] { return view.IsKeyMarked(64); }, 10000));
    peer.Send(Make(0x80, 64, 0));
    EXPECT_TRUE(PumpUntil([&] { return !view.IsKeyMarked(64); }, 10000));
}

}  // namespace

}  // namespace test_device_dialog_jack
