// The tuning methods of a MIDI Out device: what each sends, wherever the
// program retunes the device (a confirmed temperament, leaving play, a
// playback's turned temperament, the temperament dialog's sample, a
// confirmed base frequency), and the choice in the MIDI device dialog,
// remembered per device name.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>

#include "app/CProfile.h"
#include "app/CTranslations.h"
#include "common/DialogViewFixture.h"
#include "common/ModalDriver.h"
#include "midi/CTuningSender.h"
#include "midi/MtsTuning.h"
#include "midi/NoteEvent.h"
#include "midi/device/CFluidSynthOut.h"
#include "midi/ui/CMidiDeviceDialog.h"
#include "tuning/BaseFrequency.h"
#include "tuning/CBaseTuning.h"
#include "tuning/PitchRule.h"
#include "tuning/ScaleTuning.h"
#include "tuning/ui/CBaseFrequency.h"
#include "tuning/ui/CTemperamentSelect.h"

namespace test_tuning_sender {

namespace {

using Bytes = std::vector<uint8_t>;
using Cents = std::array<double, 12>;

// Quarter-comma meantone, A at 0, unrounded.
const Cents kMeantone{10.26,  -13.69, 3.42,   20.53, -3.42, 13.69,
                      -10.26, 6.84,   -17.11, 0.0,   17.11, -6.84};

Bytes GsSlot(const Cents& cents, int shift) {
    TuningBytes bytes;
    for (size_t pc = 0; pc < 12; ++pc) bytes[pc] = TuningByte(cents[pc]);
    const TuningMessageSet set = BuildTuningMessages(bytes.data());
    return Bytes(set.begin() + shift * kTuningSlotSize,
                 set.begin() + shift * kTuningSlotSize + kTuningMessageLength);
}

Bytes Octave(const Cents& cents, int shift) {
    MtsOctaveTuning t;
    for (int m = 0; m < 12; ++m) t.m_dCents[size_t(m)] = cents[size_t((m - shift + 12) % 12)];
    return t.Encode();
}

std::vector<Bytes> AllKeys(const Cents& cents, int shift, double base) {
    std::array<double, 128> hz;
    for (int k = 0; k < 128; ++k) hz[size_t(k)] = NoteFrequency(k, base, cents.data(), shift);
    return MtsNoteTuning::EncodeAllKeys(hz, 0);
}

// The four data bytes of key `key` in the single-note messages.
Bytes KeyData(const std::vector<Bytes>& messages, int key) {
    const Bytes& m = messages[size_t(key / 64)];
    const size_t at = 7 + 4 * size_t(key % 64);
    return Bytes(m.begin() + at, m.begin() + at + 4);
}

// --- what each method sends -------------------------------------------------

TEST(TuningSender, TemperamentByMethod) {
    const Bytes slot3 = GsSlot(kMeantone, 3);
    const TuningSends gs = CTuningSender::TemperamentSends(
        TuningMethod::GsScaleTuning, slot3.data(), int(slot3.size()), kMeantone, 3, 442.0);
    EXPECT_EQ(gs, (TuningSends{{}, {slot3}, {}}));

    // Turned by 3: C takes what was written for A (0), D# what C had (+10.26).
    const TuningSends octave = CTuningSender::TemperamentSends(
        TuningMethod::MtsOctaveTuning, slot3.data(), int(slot3.size()), kMeantone, 3, 442.0);
    ASSERT_EQ(octave.m_sysEx.size(), 1u);
    EXPECT_TRUE(octave.m_shortBefore.empty() && octave.m_shortAfter.empty());
    EXPECT_EQ(octave.m_sysEx[0], Octave(kMeantone, 3));
    EXPECT_EQ(Bytes(octave.m_sysEx[0].begin() + 8, octave.m_sysEx[0].begin() + 10),
              Bytes({0x40, 0x00}));
    const uint16_t ds = MtsOctaveTuning::Value(10.26);  // 8192 + 840.4992 -> 9032 = 46 48
    EXPECT_EQ(ds, 0x2348);
    EXPECT_EQ(Bytes(octave.m_sysEx[0].begin() + 14, octave.m_sysEx[0].begin() + 16),
              Bytes({0x46, 0x48}));

    // Single-note: channel 1 on tuning program 0, then every key with the
    // base frequency in it. A4 of meantone turned by 0 at 442 Hz: 45 0A 06.
    const TuningSends single = CTuningSender::TemperamentSends(
        TuningMethod::MtsSingleNoteTuning, slot3.data(), int(slot3.size()), kMeantone, 0, 442.0);
    EXPECT_EQ(single.m_shortBefore, MtsSelectTuningProgram(0, 0));
    ASSERT_EQ(single.m_sysEx.size(), 2u);
    EXPECT_EQ(single.m_sysEx, AllKeys(kMeantone, 0, 442.0));
    EXPECT_EQ(KeyData(single.m_sysEx, 69), Bytes({69, 0x45, 0x0A, 0x06}));
    EXPECT_TRUE(single.m_shortAfter.empty());
}

TEST(TuningSender, BaseFrequencyByMethod) {
    for (TuningMethod m : {TuningMethod::GsScaleTuning, TuningMethod::MtsOctaveTuning}) {
        CBaseTuning base;
        const TuningSends s = CTuningSender::BaseFrequencySends(m, base, 300.0, kMeantone, 0);
        EXPECT_EQ(s, (TuningSends{{}, {}, BaseTuningMessages(300.0, nullptr)}));
        EXPECT_TRUE(base.m_bCoarseSent);
    }
    // No registered parameter at all: the keys carry the base frequency, and
    // the temperament turned as the device now is.
    CBaseTuning base;
    const TuningSends s = CTuningSender::BaseFrequencySends(TuningMethod::MtsSingleNoteTuning, base,
                                                            415.0, kMeantone, 5);
    EXPECT_EQ(s.m_shortBefore, MtsSelectTuningProgram(0, 0));
    EXPECT_EQ(s.m_sysEx, AllKeys(kMeantone, 5, 415.0));
    EXPECT_TRUE(s.m_shortAfter.empty());
    EXPECT_FALSE(base.m_bCoarseSent);
}

// What a file of a memory starts with, by method: the temperament, the base
// frequency (coarse only when not 0), the program.
TEST(TuningSender, FileSetupByMethod) {
    const Bytes slot0 = GsSlot(kMeantone, 0);
    auto words = [](std::vector<uint32_t> ws) {
        std::vector<Bytes> out;
        for (uint32_t w : ws)
            out.push_back({NoteEvent::Status(w), NoteEvent::Data1(w), NoteEvent::Data2(w)});
        return out;
    };
    std::vector<Bytes> gs = {slot0};
    for (const Bytes& b : words(BaseTuningMessages(442.0, nullptr))) gs.push_back(b);
    gs.push_back({0xC0, 0x34});
    EXPECT_EQ(CTuningSender::FileSetup(TuningMethod::GsScaleTuning, slot0.data(), 22, kMeantone,
                                       442.0, 0x34C0),
              gs);

    std::vector<Bytes> octave = {Octave(kMeantone, 0)};
    for (const Bytes& b : words(BaseTuningMessages(300.0, nullptr))) octave.push_back(b);
    octave.push_back({0xC0, 0x00});
    EXPECT_EQ(CTuningSender::FileSetup(TuningMethod::MtsOctaveTuning, slot0.data(), 22, kMeantone,
                                       300.0, 0xC0),
              octave);

    std::vector<Bytes> single = words(MtsSelectTuningProgram(0, 0));
    for (const Bytes& b : AllKeys(kMeantone, 0, 300.0)) single.push_back(b);
    single.push_back({0xC0, 0x00});
    EXPECT_EQ(CTuningSender::FileSetup(TuningMethod::MtsSingleNoteTuning, slot0.data(), 22,
                                       kMeantone, 300.0, 0xC0),
              single);
}

// --- at every place the program retunes MIDI Out ---------------------------

class TuningMethodTest : public DialogViewTest {
protected:
    void SetUp() override {
        DialogViewTest::SetUp();
        view->Perf().SetTemperamentSampleOptions({false, view->Perf().TemperamentSampleOptions().fromMemory});
        view->Perf().m_bSynth = 0;  // MIDI Out is the sound source
        view->Perf().SetCents(kMeantone);
        view->Perf().m_nTemperament = 1;
        // Memory 1 as its first note alone: a playback sends its tuning and
        // ends at once.
        view->Perf().m_ppMemories[0]->m_nCount = 1;
        devices.ClearSent();
    }
    // Lets every SysEx complete and returns what was sent since the last call.
    std::vector<CLoopbackMidiDevices::Sent> Drain() {
        FinishPlaybacks();
        auto sent = devices.SentMessages();
        devices.ClearSent();
        return sent;
    }
    static std::vector<Bytes> SysEx(const std::vector<CLoopbackMidiDevices::Sent>& sent) {
        std::vector<Bytes> out;
        for (const auto& m : sent)
            if (m.sysEx) out.push_back(m.bytes);
        return out;
    }
    static bool HasTuningParameter(const std::vector<CLoopbackMidiDevices::Sent>& sent) {
        for (const auto& m : sent)
            if (!m.sysEx && (m.word == 0x0164B0 || m.word == 0x0264B0)) return true;
        return false;
    }
};

// Memory 1 played from D4 (shift 2), then play mode left: the turned and the
// unturned temperament, by each method.
TEST_F(TuningMethodTest, PlaybackAndLeavingPlay) {
    view->Perf().SetBaseFrequency(442.0);
    struct Row {
        TuningMethod method;
        std::vector<Bytes> played, left;
    };
    const std::vector<Row> rows = {
        {TuningMethod::GsScaleTuning, {GsSlot(Cents{}, 2)}, {GsSlot(Cents{}, 0)}},
        {TuningMethod::MtsOctaveTuning, {Octave(kMeantone, 2)}, {Octave(kMeantone, 0)}},
        {TuningMethod::MtsSingleNoteTuning, AllKeys(kMeantone, 2, 442.0),
         AllKeys(kMeantone, 0, 442.0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.method));
        view->Perf().m_tuningSender.SetMethod(row.method);
        view->Perf().SelectMemory(0);
        view->Perf().DispatchNoteEvent(NoteEvent::Make(0x90, 62, 100));
        // The view's GS set is still equal temperament: only the MTS
        // methods carry the cents themselves.
        const auto played = Drain();
        EXPECT_EQ(SysEx(played), row.played);
        EXPECT_FALSE(HasTuningParameter(played));
        view->Perf().SelectMemory(0);
        EXPECT_EQ(SysEx(Drain()), row.left);
    }
}

TEST_F(TuningMethodTest, ConfirmedTemperamentAndBaseFrequency) {
    const QString file = QStringLiteral(KANVOXER_TEST_DATA "/tuning/two_entries.txt");
    CTemperamentTable table;
    table.LoadTemperaments(file);
    for (TuningMethod method : {TuningMethod::MtsOctaveTuning, TuningMethod::MtsSingleNoteTuning}) {
        SCOPED_TRACE(int(method));
        view->Perf().m_tuningSender.SetMethod(method);
        DriveNextDialog<CTemperamentSelect>([](CTemperamentSelect& d) {
            d.List()->setCurrentRow(1);
            d.accept();
        });
        CTemperamentSelect::RunCommand(*view, file);
        const auto confirmed = SysEx(Drain());
        if (method == TuningMethod::MtsOctaveTuning)
            EXPECT_EQ(confirmed, std::vector<Bytes>{Octave(table.Cents(1), 0)});
        else
            EXPECT_EQ(confirmed, AllKeys(table.Cents(1), 0, 440.0));

        DriveNextDialog<CBaseFrequency>([](CBaseFrequency& d) {
            d.Edit()->setText(QStringLiteral("415"));
            d.accept();
        });
        CBaseFrequency::RunCommand(*view);
        const auto base = Drain();
        EXPECT_EQ(HasTuningParameter(base), method == TuningMethod::MtsOctaveTuning);
        if (method == TuningMethod::MtsSingleNoteTuning) {
            EXPECT_EQ(SysEx(base), AllKeys(table.Cents(1), 0, 415.0));
        }
        view->Perf().SetBaseFrequency(440.0);
    }
}

// The temperament dialog's sample: the highlighted entry's own cents, by the
// device's method, before the sample's notes.
TEST_F(TuningMethodTest, DialogSample) {
    const QString file = QStringLiteral(KANVOXER_TEST_DATA "/tuning/two_entries.txt");
    CTemperamentTable table;
    table.LoadTemperaments(file);
    view->Perf().SetTemperamentSampleOptions({true, view->Perf().TemperamentSampleOptions().fromMemory});
    view->Perf().SetTemperamentSampleOptions({view->Perf().TemperamentSampleOptions().play, false});
    view->Perf().m_pTemperamentSample->m_nCount = 2;  // its first note alone
    view->Perf().m_tuningSender.SetMethod(TuningMethod::MtsOctaveTuning);
    DriveNextDialog<CTemperamentSelect>([this](CTemperamentSelect& d) {
        FinishPlaybacks();  // the opening entry's sample
        devices.ClearSent();
        d.List()->setCurrentRow(2);
        FinishPlaybacks();
    });
    CTemperamentSelect::RunCommand(*view, file);
    const auto sent = SysEx(Drain());
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], Octave(table.Cents(2), 0));
}

// A device that took a base frequency by the registered parameters and is
// then set to single-note tuning gets them back to 0 once, before its first
// keys: it would add them to the keys' frequencies.
TEST_F(TuningMethodTest, SingleNoteClearsAnEarlierFineTuningOnce) {
    view->Perf().m_tuningSender.SetMethod(TuningMethod::GsScaleTuning);
    DriveNextDialog<CBaseFrequency>([](CBaseFrequency& d) {
        d.Edit()->setText(QStringLiteral("300"));
        d.accept();
    });
    CBaseFrequency::RunCommand(*view);
    Drain();
    view->Perf().m_tuningSender.SetMethod(TuningMethod::MtsSingleNoteTuning);
    view->Perf().SelectMemory(0);
    view->Perf().SelectMemory(0);  // leaving play sends the keys
    const auto first = Drain();
    std::vector<uint32_t> words;
    for (const auto& m : first)
        if (!m.sysEx) words.push_back(m.word);
    bool coarse = true;
    std::vector<uint32_t> expected = BaseTuningMessages(440.0, &coarse);
    for (uint32_t w : MtsSelectTuningProgram(0, 0)) expected.push_back(w);
    EXPECT_EQ(words, expected);
    view->Perf().SelectMemory(0);
    view->Perf().SelectMemory(0);
    EXPECT_FALSE(HasTuningParameter(Drain()));
}

// --- the choice in the MIDI device dialog ----------------------------------

class TuningMethodDialogTest : public DialogViewTest {
protected:
    void SetUp() override {
        UseTemporaryProfile();
        QSettings(CProfile::kOrganization, CProfile::kApplication).remove(CProfile::kTuningSection);
        devices.SetOutNames({"Out A", "Out/B [2]"});
        DialogViewTest::SetUp();
    }
    void RunDialog(std::function<void(CMidiDeviceDialog&)> act) {
        DriveNextDialog<CMidiDeviceDialog>(std::move(act));
        CMidiDeviceDialog::RunCommand(view->Perf(), *view);
    }
};

// The General MIDI synthesizer's name follows the language; its kept choice
// does not.
TEST_F(TuningMethodDialogTest, TheGeneralMidiSynthesizerKeepsItsChoiceInEveryLanguage) {
    {
        const CTranslations english(*QCoreApplication::instance(), UiLanguage::English);
        ASSERT_NE(CFluidSynthOut::DisplayName(), QString::fromUtf8(CFluidSynthOut::kProfileName));
        devices.SetOutNames({CFluidSynthOut::DisplayName(), QStringLiteral("Out A")});
        RunDialog([](CMidiDeviceDialog& d) {
            d.OutList()->setCurrentIndex(0);
            d.TuningList()->setCurrentIndex(1);
            d.accept();
        });
        EXPECT_EQ(view->Perf().m_tuningSender.Method(), TuningMethod::MtsOctaveTuning);
    }
    EXPECT_EQ(CProfile().ReadTuningMethod(QString::fromUtf8(CFluidSynthOut::kProfileName)), 1);
    devices.SetOutNames({CFluidSynthOut::DisplayName(), QStringLiteral("Out A")});
    RunDialog([](CMidiDeviceDialog& d) {
        d.OutList()->setCurrentIndex(0);
        EXPECT_EQ(d.TuningList()->currentIndex(), 1);
        d.reject();
    });
    EXPECT_EQ(view->Perf().m_tuningSender.Method(), TuningMethod::MtsOctaveTuning);
}

TEST_F(TuningMethodDialogTest, RememberedPerDeviceName) {
    RunDialog([](CMidiDeviceDialog& d) {
        QStringList labels;
        for (QLabel* l : d.findChildren<QLabel*>()) labels << l->text();
        EXPECT_TRUE(labels.contains(QStringLiteral("チューニング方式")));
        EXPECT_EQ(d.TuningList()->count(), 3);
        EXPECT_EQ(d.TuningList()->currentIndex(), 0);  // GS unless chosen otherwise
        EXPECT_EQ(d.TuningList()->itemText(0), QStringLiteral("GS スケール・チューニング(標準)"));
        // Out B takes single-note tuning, Out A octave tuning; OK with Out B.
        d.OutList()->setCurrentIndex(1);
        d.TuningList()->setCurrentIndex(2);
        d.OutList()->setCurrentIndex(0);
        EXPECT_EQ(d.TuningList()->currentIndex(), 0);
        d.TuningList()->setCurrentIndex(1);
        d.OutList()->setCurrentIndex(1);
        EXPECT_EQ(d.TuningList()->currentIndex(), 2);  // the choice made a moment ago
        d.accept();
    });
    EXPECT_EQ(view->Perf().m_nMidiOutDevice, 1u);
    EXPECT_EQ(view->Perf().m_tuningSender.Method(), TuningMethod::MtsSingleNoteTuning);
    EXPECT_EQ(CProfile().ReadTuningMethod(QStringLiteral("Out/B [2]")), 2);
    // Only the device chosen with OK keeps its choice.
    EXPECT_EQ(CProfile().ReadTuningMethod(QStringLiteral("Out A")), 0);

    // Cancel changes nothing; the view keeps the device's method.
    RunDialog([](CMidiDeviceDialog& d) {
        EXPECT_EQ(d.TuningList()->currentIndex(), 2);
        d.TuningList()->setCurrentIndex(0);
        d.reject();
    });
    EXPECT_EQ(view->Perf().m_tuningSender.Method(), TuningMethod::MtsSingleNoteTuning);

    // A new view (the next start) takes the method of its device.
    RunDialog([](CMidiDeviceDialog& d) {
        d.OutList()->setCurrentIndex(0);
        d.TuningList()->setCurrentIndex(1);
        d.accept();
    });
    view.reset();
    CreateView();
    EXPECT_EQ(view->Perf().m_nMidiOutDevice, 0u);
    EXPECT_EQ(view->Perf().m_tuningSender.Method(), TuningMethod::MtsOctaveTuning);
}

TEST_F(TuningMethodDialogTest, WithoutOutputDevicesTheChoiceIsOff) {
    devices.SetOutNames({});
    RunDialog([](CMidiDeviceDialog& d) {
        EXPECT_FALSE(d.TuningList()->isEnabled());
        d.accept();
    });
    EXPECT_EQ(view->Perf().m_tuningSender.Method(), TuningMethod::GsScaleTuning);
}

}  // namespace

}  // namespace test_tuning_sender
