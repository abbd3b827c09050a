// The meter window offscreen: the needle's colour zones, the trace's lines,
// the window's life with a test input (listening, saving, an input that
// will not open or goes away), the settings and the Ctrl+M command.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <thread>

#include "app/CommandIds.h"
#include "app/FrameFixture.h"
#include "app/KeySimulation.h"
#include "common/MessageRecorder.h"
#include "common/SyntheticVoice.h"
#include "pitch/CPushAudioCapture.h"
#include "pitch/CTargetSource.h"
#include "pitch/ui/CPitchMeterSettingsDialog.h"
#include "pitch/ui/CPitchMeterWindow.h"
#include "pitch/ui/CPitchNeedle.h"
#include "pitch/ui/CPitchTrace.h"
#include "app/ui/PitchMeterCommand.h"

namespace pitch_meter_window_test {

namespace {

// Renders the widget into an RGB32 image at device pixel ratio 1.0, so one image pixel is one
// widget coordinate and the tests can sample at the x and y the widget reports for a reading.
QImage Render(QWidget& w) {
    QImage image(w.size(), QImage::Format_RGB32);
    image.setDevicePixelRatio(1.0);
    w.render(&image);
    return image;
}

// --- the needle ----------------------------------------------------------------

struct NeedleCase {
    // One needle case: the row's name (used by PrintTo and as the test's name), the reading in
    // cents, the green and amber tolerances, and the colour the needle should take.
    const char* name;
    double cents, green, amber;
    QColor expected;
};
// Lets gtest print a failing row by its name rather than as raw bytes.
void PrintTo(const NeedleCase& row, std::ostream* os) { *os << row.name; }

class NeedleZones : public testing::TestWithParam<NeedleCase> {};

// Samples the needle's own pixel on the scale's centre line at the x for the reading, then checks
// ZoneColor gives the same colour for the number.
TEST_P(NeedleZones, TheNeedleTakesItsZonesColour) {
    const NeedleCase& c = GetParam();
    CPitchNeedle needle;
    needle.resize(380, 150);
    needle.SetTolerances(c.green, c.amber);
    needle.ShowReading(QStringLiteral("A4"), true, 0, c.cents);
    const QImage image = Render(needle);
    const int y = needle.ScaleRect().center().y();
    EXPECT_EQ(QColor(image.pixel(needle.XForCents(c.cents), y)), c.expected);
    // The number in the same colour: some of its pixels are.
    EXPECT_EQ(CPitchNeedle::ZoneColor(c.cents, c.green, c.amber), c.expected);
}

// The rows treat each tolerance as inclusive: 5.0 with green 5 stays green and 15.0 with amber 15
// stays amber, while -5.1 and -15.1 move into the next zone. 80 cents, off the scale, still reads
// red. With tolerances 2 and 8, 3 cents is amber and -9 is red.
INSTANTIATE_TEST_SUITE_P(
    Zones, NeedleZones,
    testing::Values(NeedleCase{"centre", 0.0, 5, 15, CPitchNeedle::kGreen},
                    NeedleCase{"green_edge", 5.0, 5, 15, CPitchNeedle::kGreen},
                    NeedleCase{"amber_low", -5.1, 5, 15, CPitchNeedle::kAmber},
                    NeedleCase{"amber_edge", 15.0, 5, 15, CPitchNeedle::kAmber},
                    NeedleCase{"red", -15.1, 5, 15, CPitchNeedle::kRed},
                    NeedleCase{"off_the_scale", 80.0, 5, 15, CPitchNeedle::kRed},
                    NeedleCase{"narrow_green", 3.0, 2, 8, CPitchNeedle::kAmber},
                    NeedleCase{"narrow_red", -9.0, 2, 8, CPitchNeedle::kRed}),
    [](const testing::TestParamInfo<NeedleCase>& i) { return std::string(i.param.name); });

// With no input the needle is hidden and the number shows a dash. The scale still carries the
// zones, drawn 6 pixels below its centre line in each zone's colour lightened by 160.
TEST(PitchNeedle, TheScaleShowsTheZonesAndNoInputHidesTheNeedle) {
    CPitchNeedle needle;
    needle.resize(380, 150);
    needle.SetTolerances(5, 15);
    needle.ShowNoInput(QStringLiteral("入力なし"));
    EXPECT_FALSE(needle.NeedleShown());
    EXPECT_EQ(needle.NumberText(), QStringLiteral("—"));
    const QImage image = Render(needle);
    const int y = needle.ScaleRect().center().y();
    // With tolerances 5 and 15, these points fall in red, amber, green, amber and red, in that
    // order.
    for (double c : {-40.0, -10.0, 2.0, 12.0, 30.0}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(QColor(image.pixel(needle.XForCents(c), y + 6)).rgb(),
                  CPitchNeedle::ZoneColor(c, 5, 15).lighter(160).rgb());
    }
    // The arguments are the note name, whether it was played, the octave and the cents. -7.86 is
    // shown to one decimal with a typographic minus, and octave -1 adds the "one octave below"
    // caption.
    needle.ShowReading(QStringLiteral("A3"), true, -1, -7.86);
    EXPECT_EQ(needle.NumberText(), QStringLiteral("−7.9"));
    EXPECT_EQ(needle.CaptionText(), QStringLiteral("鍵盤の音・1 オクターブ下"));
    // A note that was not played takes the nearest-note caption, and 0.04 rounds to "0.0" with no
    // sign.
    needle.ShowReading(QStringLiteral("C5"), false, 0, 0.04);
    EXPECT_EQ(needle.NumberText(), QStringLiteral("0.0"));
    EXPECT_EQ(needle.CaptionText(), QStringLiteral("いちばん近い音"));
}

// --- the trace -------------------------------------------------------------------

PitchReading Reading(double ms, int target, double targetHz, bool played, double voiceHz,
                     int octave, double cents) {
    // Builds a reading with a fixed confidence of 0.99. The breath rows pass 0 Hz as voiceHz, and
    // the test expects a gap in the curve there.
    PitchReading r;
    r.timeMs = ms;
    r.frequency = voiceHz;
    r.confidence = 0.99;
    r.targetNote = target;
    r.targetFrequency = targetHz;
    r.played = played;
    r.octave = octave;
    r.cents = cents;
    return r;
}

TEST(PitchTrace, TargetsAreLinesAndTheVoiceACurveWhereItIs) {
    // Readings come every 2.5 ms, so 2000 of them cover 0 to 5 s and the next 2000 cover 5 to 10
    // s.
    CPitchTake take;
    const double a4 = 440.0, c5 = 523.251;
    // 0..5 s: A4 played, sung 10 cents sharp. 5..10 s: C5 the nearest note,
    // sung an octave below, 20 cents flat; a breath at 7 s.
    for (int i = 0; i < 2000; ++i)
        take.Add(Reading(i * 2.5, 69, a4, true, a4 * std::exp2(10.0 / 1200), 0, 10.0));
    for (int i = 2000; i < 4000; ++i) {
        // Indices 2800 to 2839 are 7000 to 7097.5 ms, which is why the gap is probed at 7050 ms.
        const bool breath = i >= 2800 && i < 2840;
        take.Add(Reading(i * 2.5, 72, c5, false, breath ? 0.0 : c5 / 2 * std::exp2(-20.0 / 1200),
                         -1, -20.0));
    }
    CPitchTrace trace;
    trace.resize(600, 260);
    trace.SetTake(&take);
    const QImage image = Render(trace);
    auto at = [&](double ms, double hz) {
        return QColor(image.pixel(trace.XForTime(ms), trace.YForFrequency(hz)));
    };
    // The voice crosses the target lines only where it sings them; away from
    // the curve the lines show.
    EXPECT_EQ(QColor(image.pixel(trace.XForTime(2500), trace.YForFrequency(a4) + 1)),
              CPitchTrace::kPlayedTarget);
    // Not played, so the line takes the nearest-target colour.
    EXPECT_EQ(QColor(image.pixel(trace.XForTime(6000), trace.YForFrequency(c5) + 1)),
              CPitchTrace::kNearestTarget);
    EXPECT_EQ(at(2500, a4 * std::exp2(10.0 / 1200)), CPitchTrace::kVoice);
    // The low voice is drawn where it sings, an octave under the line.
    EXPECT_EQ(at(8000, c5 / 2 * std::exp2(-20.0 / 1200)), CPitchTrace::kVoice);
    // The flat C5 at its own octave must not be painted as voice: the curve stays an octave below
    // the line and is not folded onto it.
    EXPECT_NE(at(8000, c5 * std::exp2(-20.0 / 1200)), CPitchTrace::kVoice);
    // The breath leaves a gap in the curve.
    EXPECT_NE(at(7050, c5 / 2 * std::exp2(-20.0 / 1200)), CPitchTrace::kVoice);
    // The notes and the low voice fit the axis; 10 s end at the right edge.
    EXPECT_LT(trace.Low(), std::log2(c5 / 2 * std::exp2(-20.0 / 1200)));
    EXPECT_GT(trace.High(), std::log2(c5));
    // The last reading is 3999 × 2.5 = 9997.5 ms, which maps to the last pixel inside a 6 pixel
    // right margin.
    EXPECT_EQ(trace.XForTime(take.LastTimeMs()), trace.width() - 6 - 1);
}

// --- the window ------------------------------------------------------------------

std::vector<float> Voice(double hz, double seconds) {
    // No sample rate is set, so the recipe's default is used.
    SyntheticVoice::Recipe s;
    s.seconds = seconds;
    s.pitch = [hz](double) { return hz; };
    s.snrDb = 30.0;
    return SyntheticVoice::Make(s).samples;
}

// The window gets an input factory. For the input API "null" the factory returns no device.
// Otherwise it makes a push capture at 44100 Hz carrying `refusal`, which is empty unless a test
// sets it before showing the window. It keeps a raw pointer to that capture in `device` while the
// window holds ownership.
struct WindowFixture : testing::Test {
    std::shared_ptr<CTargetSource> targets = std::make_shared<CTargetSource>();
    CPushAudioCapture* device = nullptr;
    QString refusal;
    MessageRecorder messages;
    std::unique_ptr<CPitchMeterWindow> window;
    void SetUp() override {
        window = std::make_unique<CPitchMeterWindow>(
            targets, [this](const PitchMeterSettings& s) -> std::unique_ptr<IAudioCapture> {
                if (s.inputApi == QLatin1String("null")) return nullptr;
                auto d = std::make_unique<CPushAudioCapture>(44100.0, refusal);
                device = d.get();
                return d;
            });
    }
    // Pushes the samples and spins until the meter has processed them all, then Poll hands the
    // readings to the window. The ASSERT fails after 20 s and leaves only Sing, not the calling
    // test.
    void Sing(const std::vector<float>& samples) {
        const uint64_t before = window->Meter().ProcessedSamples();
        device->Push(samples);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (window->Meter().ProcessedSamples() < before + samples.size())
            ASSERT_LT(std::chrono::steady_clock::now(), end);
        window->Poll();
    }
};

// Showing the window is what starts the meter, once the event loop has run.
TEST_F(WindowFixture, ListensWhileShownAndSavesTheTake) {
    targets->Mark(69, 1);
    window->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(window->Meter().GetState(), CPitchMeter::State::Listening);
    EXPECT_EQ(window->StatusText(), QStringLiteral("入力: test input（44100 Hz）"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("音程メーター"));
    Sing(Voice(440.0 * std::exp2(-12.0 / 1200), 1.0));
    EXPECT_GT(window->Take().Size(), 350u);
    EXPECT_TRUE(window->Needle()->NeedleShown());
    // Sung 12 cents flat against the marked A4, so the needle should read within a cent of -12.
    EXPECT_NEAR(window->Needle()->Cents(), -12.0, 1.0);
    // Only A4 was aimed at, so the summary has a single entry.
    EXPECT_EQ(window->Take().Summary().size(), 1u);

    QTemporaryDir dir;
    QStringList asked;
    // The dialog stub records each title and proposed name, and answers by title: the trace's save
    // title gets trace.csv and anything else gets summary.csv. Two saves give four recorded
    // strings.
    window->SetFileDialog([&](const QString& title, const QString& proposed) {
        asked << title << proposed;
        return dir.filePath(title == QStringLiteral("記録を保存") ? "trace.csv" : "summary.csv");
    });
    window->SaveTrace();
    window->SaveSummary();
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(" / ").toStdString();
    ASSERT_EQ(asked.size(), 4);
    EXPECT_TRUE(asked[1].endsWith(".csv"));
    EXPECT_TRUE(asked[3].endsWith("-summary.csv"));
    QFile trace(dir.filePath("trace.csv")), summary(dir.filePath("summary.csv"));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    ASSERT_TRUE(summary.open(QIODevice::ReadOnly));
    // One line for each reading plus the header.
    EXPECT_EQ(size_t(trace.readAll().count('\n')), window->Take().Size() + 1);
    const QList<QByteArray> lines = summary.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    // Row 1, under the header, starts with the note number and name.
    EXPECT_TRUE(lines[1].startsWith("69,A4,")) << lines[1].toStdString();

    // A file that cannot be written: told, with the cause.
    window->SetFileDialog([&](const QString&, const QString&) { return dir.path(); });
    // The stub now answers with the folder itself, which cannot be written as a file. One box is
    // shown, with the path at the start of its details.
    window->SaveTrace();
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], QStringLiteral("ファイルに保存できませんでした。"));
    EXPECT_TRUE(messages.details[0].startsWith(dir.path()));

    window->ClearTake();
    EXPECT_TRUE(window->Take().Empty());
    // Closing the window stops the meter.
    window->close();
    EXPECT_EQ(window->Meter().GetState(), CPitchMeter::State::Off);
}

TEST_F(WindowFixture, AnInputThatWillNotOpenIsToldAndTheMeterShowsNoInput) {
    // The refusal is set before show, so the device the factory makes refuses to open. The message
    // box only comes after events are processed.
    refusal = QStringLiteral("Device or resource busy");
    window->show();
    QCoreApplication::processEvents();  // the box comes once the window is up
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], QStringLiteral("音声入力を開けませんでした。"));
    EXPECT_EQ(messages.icons[0], MessageIcon::Exclamation);
    EXPECT_TRUE(messages.details[0].startsWith(refusal));
    EXPECT_FALSE(window->Needle()->NeedleShown());
    EXPECT_EQ(window->StatusText(), QStringLiteral("入力なし: Device or resource busy"));

    // Chosen on purpose: no box.
    PitchMeterSettings none;
    // The "null" API makes the factory return no device, and the status says so without a second
    // box.
    none.inputApi = QStringLiteral("null");
    window->SetSettings(none);
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(window->StatusText(), QStringLiteral("入力を使わない設定です。"));
}

TEST_F(WindowFixture, ALostInputStopsTheMeterAndSaysSo) {
    window->show();
    QCoreApplication::processEvents();
    Sing(Voice(220.0, 0.3));
    device->Lose();
    // Spins for up to 20 s until the tracker sees the lost device; Poll then carries the state
    // into the status text.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (window->Meter().GetState() != CPitchMeter::State::Lost)
        ASSERT_LT(std::chrono::steady_clock::now(), end);
    window->Poll();
    EXPECT_TRUE(window->StatusText().startsWith(QStringLiteral("入力が途切れました。")));
    EXPECT_FALSE(window->Needle()->NeedleShown());
    EXPECT_GT(window->Take().Size(), 50u);  // the take is kept
    EXPECT_TRUE(messages.texts.isEmpty());  // no box in the middle of singing
}

// --- settings --------------------------------------------------------------------

TEST(PitchMeterSettings, TheDialogListsTheDevicesOfTheChosenSystem) {
    // Settings to start from. The lister callback answers for whichever API it is asked about and
    // records each request.
    PitchMeterSettings s;
    s.inputApi = QStringLiteral("jack");
    s.inputDevice = QStringLiteral("Mic B");
    s.greenCents = 3;
    s.amberCents = 10;
    s.holdMs = 1500;
    QStringList asked;
    CPitchMeterSettingsDialog dialog(s, [&](const QString& api) {
        asked << api;
        return QStringList{QStringLiteral("Mic A"), QStringLiteral("Mic B")};
    });
    // The dialog starts from the bounded form of the settings it was given.
    EXPECT_EQ(dialog.Settings(), s.Bounded());
    auto* api = dialog.findChild<QComboBox*>(QStringLiteral("inputApi"));
    auto* device = dialog.findChild<QComboBox*>(QStringLiteral("inputDevice"));
    auto* amber = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("amberCents"));
    ASSERT_TRUE(api && device && amber);
    // The first entry is the default device, followed by the two listed ones.
    EXPECT_EQ(device->count(), 3);  // the default and the two
    // Switching to "null" leaves only one entry and clears the chosen device.
    api->setCurrentIndex(api->findData(QStringLiteral("null")));
    EXPECT_EQ(device->count(), 1);  // no system, no devices
    EXPECT_TRUE(dialog.Settings().inputDevice.isEmpty());
    // An amber of 2 is below the green of 3, so it is raised to 3.
    amber->setValue(2.0);  // under the green: held to it
    EXPECT_EQ(dialog.Settings().amberCents, 3.0);
    EXPECT_EQ(asked.first(), QStringLiteral("jack"));
}

// Labels and buttons show their whole text (the face of a real desktop may
// be wider than the offscreen one's).
QStringList Misfits(QWidget* window) {
    // Collects the text of each visible label or push button whose text, mnemonics included, needs
    // more width or height than its content area. A label measures against its contentsRect, a
    // button against the style's content rectangle. Other widgets have no text and are skipped.
    QStringList misfits;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        QString text;
        QRect area;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            text = label->text();
            area = label->contentsRect();
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            text = button->text();
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = text;
            area = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        }
        if (text.isEmpty() || !w->isVisibleTo(window)) continue;
        const QSize need = w->fontMetrics().boundingRect(area, Qt::TextShowMnemonic, text).size();
        if (need.width() > area.width() || need.height() > area.height()) misfits << text;
    }
    return misfits;
}

TEST(PitchMeterSettings, EveryTextFits) {
    // Built with default settings and no device lister.
    CPitchMeterSettingsDialog dialog(PitchMeterSettings(), nullptr);
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Misfits(&dialog).isEmpty()) << Misfits(&dialog).join(" / ").toStdString();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("音程メーターの設定"));
}

TEST(PitchMeterSettings, TheProfileKeepsThemWithinBounds) {
    // After the profile is cleared, reading it gives the default settings.
    ClearProfile();
    EXPECT_EQ(CProfile().ReadPitchMeterSettings(), PitchMeterSettings());
    PitchMeterSettings s;
    s.inputApi = QStringLiteral("alsa");
    s.inputDevice = QStringLiteral("hw:1");
    s.greenCents = 2.5;
    s.amberCents = 12;
    s.holdMs = 500;
    CProfile().WritePitchMeterSettings(s);
    EXPECT_EQ(CProfile().ReadPitchMeterSettings(), s);
    // Writes raw values past CProfile to check how reading bounds them. "lots" is not a number and
    // falls back to the default green. 500 is held to kMaxCents. -3 is raised to 0.
    QSettings raw(CProfile::kOrganization, CProfile::kApplication);
    raw.setValue(QStringLiteral("PitchMeter/GreenCents"), QStringLiteral("lots"));
    raw.setValue(QStringLiteral("PitchMeter/AmberCents"), QStringLiteral("500"));
    raw.setValue(QStringLiteral("PitchMeter/HoldMs"), QStringLiteral("-3"));
    raw.sync();
    const PitchMeterSettings read = CProfile().ReadPitchMeterSettings();
    EXPECT_EQ(read.greenCents, PitchMeterSettings::kDefaultGreenCents);
    EXPECT_EQ(read.amberCents, PitchMeterSettings::kMaxCents);
    EXPECT_EQ(read.holdMs, 0);
}

// --- the command -----------------------------------------------------------------

TEST(PitchMeterCommand, CtrlMOpensAndClosesTheMeterAndChecksTheCommand) {
    ClearProfile();
    FrameUnderTest f;
    QAction* action = f.frame->Action(CommandId::PitchMeter);
    ASSERT_NE(action, nullptr);
    // The action stays disabled until ConnectPitchMeter serves it.
    EXPECT_FALSE(action->isEnabled());  // nothing serves it yet
    PitchMeterOptions options;
    // Each opening of the meter gets a fresh push capture instead of a real input.
    options.input = [](const PitchMeterSettings&) { return std::make_unique<CPushAudioCapture>(); };
    CPitchMeterWindow* window = ConnectPitchMeter(*f.frame, *f.view, options);
    EXPECT_TRUE(action->isEnabled());
    EXPECT_TRUE(action->isCheckable());
    EXPECT_FALSE(action->isChecked());
    ASSERT_TRUE(f.ShowActive());

    using KeySimulation::Press;
    // Ctrl+M pressed on the keyboard view opens the meter and checks the action. Key 71 must stay
    // unmarked, so the shortcut does not also play a note.
    EXPECT_TRUE(Press(f.view, Qt::Key_M, Qt::ControlModifier));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(action->isChecked());
    EXPECT_EQ(window->Meter().GetState(), CPitchMeter::State::Listening);
    EXPECT_TRUE(f.view->IsKeyMarked(71) == false);  // Ctrl+M played no note

    // With the frame active again, running the same command a second time hides the window,
    // unchecks the action and stops the meter.
    f.frame->activateWindow();
    EXPECT_TRUE(f.frame->RunCommand(CommandId::PitchMeter));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(action->isChecked());
    EXPECT_EQ(window->Meter().GetState(), CPitchMeter::State::Off);
    // The meter does not keep the program alive once the main window closes.
    EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose));
    // The window belongs to the frame.
    EXPECT_EQ(window->parent(), f.frame.get());
}

}  // namespace

}  // namespace pitch_meter_window_test
