// The MIDI device dialog driven through command 32775 on a created view with
// the loopback MIDI devices: the lists, OK and Cancel, a list that shrank,
// no input device, and the reconnect after every closing.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "common/DialogViewFixture.h"
#include "common/MessageRecorder.h"
#include "common/ModalDriver.h"
#include "common/WidgetInput.h"
#include "midi/ui/CMidiDeviceDialog.h"
#include "sound/AudioOutputNotices.h"
#include "sound/CSteppedWaveOutDevice.h"

namespace test_device_dialog {

namespace {

QStringList Entries(QComboBox* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
    return texts;
}

class DeviceDialogTest : public DialogViewTest {
protected:
    void SetUp() override {
        devices.SetInNames({"In A", "In B"});
        devices.SetOutNames({"Out A", "Out B"});
        DialogViewTest::SetUp();
    }
};

TEST_F(DeviceDialogTest, ControlsAndTexts) {
    DriveNextDialog<CMidiDeviceDialog>([&](CMidiDeviceDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("MIDI デバイス の選択"));
        QStringList labels;
        for (QLabel* l : d.findChildren<QLabel*>()) labels << l->text();
        EXPECT_TRUE(labels.contains(QStringLiteral("MIDI In デバイス")));
        EXPECT_TRUE(labels.contains(QStringLiteral("MIDI Out デバイス")));
        EXPECT_EQ(d.OkButton()->text(), QStringLiteral("OK"));
        EXPECT_TRUE(d.OkButton()->isDefault());
        EXPECT_EQ(d.CancelButton()->text(), QStringLiteral("キャンセル"));
        // "なし" first, always: the way back to no MIDI In.
        EXPECT_EQ(Entries(d.InList()), QStringList({QStringLiteral("なし"), "In A", "In B"}));
        EXPECT_EQ(Entries(d.OutList()), QStringList({"Out A", "Out B"}));
        EXPECT_EQ(d.InList()->currentIndex(), 1);
        EXPECT_EQ(d.OutList()->currentIndex(), 0);
        EXPECT_EQ(d.InList()->itemData(0).value<uint32_t>(), 0xFFFFFFFFu);
        EXPECT_EQ(d.InList()->itemData(2).value<uint32_t>(), 1u);
    });
    CMidiDeviceDialog::RunCommand(view->Perf(), *view);
}

// OK stores the selections; Cancel keeps the numbers. Either way the ports
// are closed (MIDI Out reset) and opened again with the numbers in force.
TEST_F(DeviceDialogTest, OkStoresCancelKeepsBothReconnect) {
    struct Case {
        const char* name;
        bool ok;
        uint32_t in, out;
        QString outText;
    };
    const std::vector<Case> cases{{"OK", true, 1, 1, "Out B"},
                                  {"Cancel", false, 0, 0, "Out A"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->Perf().m_nMidiInDevice = 0;
        view->Perf().m_nMidiOutDevice = 0;
        const int resets = devices.ResetCount();
        DriveNextDialog<CMidiDeviceDialog>([&](CMidiDeviceDialog& d) {
            d.InList()->setCurrentIndex(2);  // In B, after "なし"
            d.OutList()->setCurrentIndex(1);
            WidgetInput::MouseClick(c.ok ? d.OkButton() : d.CancelButton());
        });
        CMidiDeviceDialog::RunCommand(view->Perf(), *view);
        EXPECT_EQ(view->Perf().m_nMidiInDevice, c.in);
        EXPECT_EQ(view->Perf().m_nMidiOutDevice, c.out);
        EXPECT_EQ(view->Perf().m_strMidiOut, c.outText);
        EXPECT_GT(devices.ResetCount(), resets);
        EXPECT_TRUE(devices.InStarted());
        EXPECT_TRUE(devices.OutOpen());
    }
}

// The built-in source's audio server went away and it plays on the null
// device: closing the dialog (which reconnects) opens the real device again.
TEST_F(DeviceDialogTest, ClosingReopensALostAudioDevice) {
    MessageRecorder messages;
    auto owned = std::make_unique<CSteppedWaveOutDevice>();
    CSteppedWaveOutDevice* audio = owned.get();
    view.reset();
    perf = std::make_unique<Performance>(&devices, std::move(owned));
    view = std::make_unique<KeyboardView>(*perf);
    view->OnCreate();
    ASSERT_FALSE(view->Perf().Audio().OnNullDevice());
    audio->Lose(QStringLiteral("pulse: Connection terminated"));
    ASSERT_TRUE(PumpUntil([&] { return view->Perf().Audio().OnNullDevice(); }));
    AudioOutputNotices::Flush();  // not waiting for the other synthesizer's report
    EXPECT_EQ(messages.texts.size(), 1);
    EXPECT_FALSE(audio->IsOpen());

    DriveNextDialog<CMidiDeviceDialog>(
        [](CMidiDeviceDialog& d) { WidgetInput::MouseClick(d.CancelButton()); });
    CMidiDeviceDialog::RunCommand(view->Perf(), *view);
    EXPECT_FALSE(view->Perf().Audio().OnNullDevice());
    EXPECT_TRUE(audio->IsOpen());
    EXPECT_TRUE(view->Perf().Audio().IsRunning());
    EXPECT_EQ(messages.texts.size(), 1);
}

// A device that has gone selects no entry, and OK leaves its number alone.
TEST_F(DeviceDialogTest, ShrunkListSelectsNothing) {
    view->Perf().m_nMidiInDevice = 1;
    view->Perf().m_nMidiOutDevice = 1;
    devices.SetInNames({"In A"});
    devices.SetOutNames({"Out A"});
    int inIndex = 0, outIndex = 0;
    DriveNextDialog<CMidiDeviceDialog>([&](CMidiDeviceDialog& d) {
        inIndex = d.InList()->currentIndex();
        outIndex = d.OutList()->currentIndex();
        d.accept();
    });
    CMidiDeviceDialog::RunCommand(view->Perf(), *view);
    EXPECT_EQ(inIndex, -1);
    EXPECT_EQ(outIndex, -1);
    EXPECT_EQ(view->Perf().m_nMidiInDevice, 1u);
    EXPECT_EQ(view->Perf().m_nMidiOutDevice, 1u);
    EXPECT_EQ(view->Perf().m_strMidiOut, QStringLiteral("デハイスなし"));
    EXPECT_FALSE(devices.OutOpen());
}

// Without an input device the In list offers only "なし"; choosing it means
// no input, and MIDI Out still opens.
TEST_F(DeviceDialogTest, NoInputDevice) {
    devices.SetInNames({});
    QStringList inEntries;
    int inIndex = -1;
    DriveNextDialog<CMidiDeviceDialog>([&](CMidiDeviceDialog& d) {
        inEntries = Entries(d.InList());
        inIndex = d.InList()->currentIndex();
        WidgetInput::KeyClick(d.OkButton(), Qt::Key_Return);
    });
    CMidiDeviceDialog::RunCommand(view->Perf(), *view);
    EXPECT_EQ(inEntries, QStringList({QStringLiteral("なし")}));
    EXPECT_EQ(inIndex, 0);
    EXPECT_EQ(view->Perf().m_nMidiInDevice, 0xFFFFFFFFu);
    EXPECT_FALSE(devices.InOpen());
    EXPECT_TRUE(devices.OutOpen());
    EXPECT_TRUE(view->Perf().m_midiPort.IsOutOpen());
}

// "なし" is offered with ports too: choosing it closes the MIDI In, and the
// next opening of the dialog shows it chosen; a port chosen again opens.
TEST_F(DeviceDialogTest, NoneClosesTheInputAndAPortOpensItAgain) {
    const struct {
        const char* name;
        int pick;  // entry chosen
        uint32_t stored;
        bool inOpen;
        int shownNext;  // the entry selected at the next opening
    } rows[] = {{"none", 0, 0xFFFFFFFFu, false, 0},
                {"portAgain", 1, 0u, true, 1},
                {"secondPort", 2, 1u, true, 2},
                {"noneAgain", 0, 0xFFFFFFFFu, false, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        DriveNextDialog<CMidiDeviceDialog>([&](CMidiDeviceDialog& d) {
            d.InList()->setCurrentIndex(row.pick);
            WidgetInput::MouseClick(d.OkButton());
        });
        CMidiDeviceDialog::RunCommand(view->Perf(), *view);
        EXPECT_EQ(view->Perf().m_nMidiInDevice, row.stored);
        EXPECT_EQ(devices.InOpen(), row.inOpen);
        EXPECT_EQ(devices.InStarted(), row.inOpen);
        EXPECT_TRUE(devices.OutOpen());
        int shown = -1;
        DriveNextDialog<CMidiDeviceDialog>([&](CMidiDeviceDialog& d) {
            shown = d.InList()->currentIndex();
            d.reject();
        });
        CMidiDeviceDialog::RunCommand(view->Perf(), *view);
        EXPECT_EQ(shown, row.shownNext);
        EXPECT_EQ(devices.InOpen(), row.inOpen);
    }
}

TEST_F(DeviceDialogTest, NoOutputDeviceLeavesTheListEmpty) {
    devices.SetOutNames({});
    int outCount = -1;
    DriveNextDialog<CMidiDeviceDialog>([&](CMidiDeviceDialog& d) {
        outCount = d.OutList()->count();
        d.accept();
    });
    CMidiDeviceDialog::RunCommand(view->Perf(), *view);
    EXPECT_EQ(outCount, 0);
    EXPECT_EQ(view->Perf().m_nMidiOutDevice, 0u);
    EXPECT_EQ(view->Perf().m_strMidiOut, QStringLiteral("デハイスなし"));
}

// Closing the dialog, even with Cancel, ends a recording and stores it.
TEST_F(DeviceDialogTest, CancelEndsARecording) {
    view->Perf().SelectMemory(0);  // play
    view->Perf().OnRecord();       // record
    ASSERT_EQ(view->Perf().CurrentMode(), Mode::Record);
    DriveNextDialog<CMidiDeviceDialog>(
        [&](CMidiDeviceDialog& d) { WidgetInput::KeyClick(d.OkButton(), Qt::Key_Escape); });
    CMidiDeviceDialog::RunCommand(view->Perf(), *view);
    EXPECT_EQ(view->Perf().CurrentMode(), Mode::Play);
    EXPECT_TRUE(devices.OutOpen());
}

}  // namespace

}  // namespace test_device_dialog
