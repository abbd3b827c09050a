// The boxes about audio outputs: what both synthesizers report within a
// second is told in one box that names both; what one reports alone keeps
// its own box.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <chrono>
#include <ostream>
#include <thread>

#include "common/MessageRecorder.h"
#include "midi/device/CFluidSynthOut.h"
#include "sound/AudioOutputNotices.h"
#include "sound/CQueuedWaveNotify.h"
#include "sound/InstrumentNames.h"
#include "sound/SoundTestSupport.h"
#include "sound/WaveOutMessages.h"
#include "sound/device/CRtAudioWaveOutDevice.h"

namespace audio_output_notices_test {

namespace {

using namespace std::chrono;

// Polls `done` and, between polls, runs the Qt events queued so far for up to 5 ms and then sleeps
// 2 ms, so that notices posted to the event loop from other threads get delivered. It returns
// false once `limit` has passed without `done` becoming true, so a box that never comes fails the
// ASSERT instead of hanging the test.
template <class F>
bool PumpUntil(F done, milliseconds limit) {
    const auto end = steady_clock::now() + limit;
    while (!done()) {
        if (steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(milliseconds(2));
    }
    return true;
}

// Expected text when both synthesizers report a lost device. The Compose table and the timed
// report test both compare against it.
QString BothLost() {
    return QString::fromUtf8(
        "オリジナル音源と内蔵 GM 音源のオーディオ出力装置が使えなくなりました。音は鳴りません");
}
// Expected text when neither synthesizer could open its device. It is used by the Compose table
// and by the start-up test against a missing JACK server.
QString BothOpenFailed() {
    return QString::fromUtf8("オリジナル音源と内蔵 GM 音源のオーディオ出力装置を開けませんでした");
}

// One row of the Compose table. A null reason means that synthesizer did not report, while an
// empty string means it reported without words. `text` yields the expected box text, and `detail`
// is the reason part before the hint is appended.
struct ComposeCase {
    const char* name;
    AudioProblem problem;
    const char* builtIn;      // null: not reported
    const char* generalMidi;  // null: not reported
    QString (*text)();
    const char* detail;  // the reasons, before the cure
};

// Makes gtest name a failing row by its case name instead of dumping the struct's bytes.
void PrintTo(const ComposeCase& c, std::ostream* os) { *os << c.name; }

class ComposeTest : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(ComposeTest, NamesWhatFailedWithEachReasonOnce) {
    const ComposeCase& c = GetParam();
    // The reasons become QStrings whose addresses can be handed to Compose. A null field becomes a
    // null pointer there, not an empty string, so "not reported" and "reported with no words" stay
    // apart, as BothOneWithoutWords needs.
    const QString b = QString::fromUtf8(c.builtIn ? c.builtIn : "");
    const QString g = QString::fromUtf8(c.generalMidi ? c.generalMidi : "");
    const AudioOutputNotices::Box box = AudioOutputNotices::Compose(
        c.problem, c.builtIn ? &b : nullptr, c.generalMidi ? &g : nullptr);
    EXPECT_EQ(box.text, c.text());
    // The hint at the end of the detail depends only on the problem: OpenFailed gets AudioApiHint,
    // and every other problem gets ReopenHint.
    const QString cure = c.problem == AudioProblem::OpenFailed ? AudioApiHint() : ReopenHint();
    EXPECT_EQ(box.detail, WaveOutDetail(QString::fromUtf8(c.detail), cure));
}

// The rows pin down the rules. One synthesizer alone keeps its own text. Two equal reasons appear
// once, unlabelled. Two different reasons get a labelled line each. An empty reason is dropped, so
// only the other one is listed with its label.
INSTANTIATE_TEST_SUITE_P(
    Table, ComposeTest,
    ::testing::Values(ComposeCase{"BuiltInAlone", AudioProblem::OpenFailed, "pulse: refused",
                                  nullptr, [] { return WaveOutMessageText(kMsgWaveOpenFailed); },
                                  "pulse: refused"},
                      ComposeCase{"GeneralMidiAloneLost", AudioProblem::Lost, nullptr, "jack: gone",
                                  [] {
                                      return QString::fromUtf8(
                                          "内蔵 GM 音源のオーディオ出力装置が使えなくなり"
                                          "ました。音は鳴りません");
                                  },
                                  "jack: gone"},
                      ComposeCase{"BothTheSameReason", AudioProblem::Lost, "jack: gone",
                                  "jack: gone", &BothLost, "jack: gone"},
                      ComposeCase{"BothOwnReasons", AudioProblem::OpenFailed, "pulse: refused",
                                  "alsa: busy", &BothOpenFailed,
                                  "オリジナル音源: pulse: refused\n内蔵 GM 音源: alsa: busy"},
                      ComposeCase{"BothOneWithoutWords", AudioProblem::OpenFailed, "", "alsa: busy",
                                  &BothOpenFailed, "内蔵 GM 音源: alsa: busy"}),
    [](const ::testing::TestParamInfo<ComposeCase>& info) { return std::string(info.param.name); });

// A report waits for the other synthesizer's, also from another thread (the
// General MIDI stream's watch); reports of different problems keep their
// own boxes.
TEST(AudioOutputNoticesTest, ReportsWithinASecondMakeOneBox) {
    MessageRecorder messages;
    // The first report starts the wait for the other synthesizer, so nothing may be shown yet.
    AudioOutputNotices::Report(AudioSynth::BuiltIn, AudioProblem::Lost, QStringLiteral("jack: x"));
    EXPECT_TRUE(messages.texts.isEmpty()) << "the box waits for the other synthesizer";
    // The second report comes from another thread, so the combined box reaches `messages` only
    // through the event loop that PumpUntil drives.
    std::thread watch([] {
        AudioOutputNotices::Report(AudioSynth::GeneralMidi, AudioProblem::Lost,
                                   QStringLiteral("jack: x"));
    });
    watch.join();
    ASSERT_TRUE(PumpUntil([&] { return !messages.texts.isEmpty(); }, seconds(10)));
    // Anything still waiting is forced out before the check, so the single text below proves that
    // both reports were merged into one box.
    AudioOutputNotices::Flush();
    EXPECT_EQ(messages.texts, QStringList{BothLost()});
    // Both reasons are the same, so the detail carries it once, followed by ReopenHint because the
    // problem is Lost.
    EXPECT_EQ(messages.details[0], WaveOutDetail(QStringLiteral("jack: x"), ReopenHint()));

    messages.texts.clear();
    // Reports of two different problems are not merged. Flush shows both without the one-second
    // wait, giving two boxes.
    AudioOutputNotices::Report(AudioSynth::BuiltIn, AudioProblem::OpenFailed, {});
    AudioOutputNotices::Report(AudioSynth::GeneralMidi, AudioProblem::Lost, {});
    AudioOutputNotices::Flush();
    EXPECT_EQ(messages.texts.size(), 2);
}

// No audio server at start (JACK chosen, and no server of that name): both
// synthesizers fall back to their null devices, and the user sees one box.
TEST(AudioOutputNoticesTest, NoAudioOutputAtStartIsOneBoxForBoth) {
    // The environment is process-wide, so both variables are saved here and put back after the
    // block for the tests that follow.
    const QByteArray saved = qgetenv("JACK_DEFAULT_SERVER");
    const QByteArray savedNoStart = qgetenv("JACK_NO_START_SERVER");
    // Names a JACK server that nothing runs. JACK_NO_START_SERVER keeps the client from launching
    // one, so opening the device fails.
    qputenv("JACK_DEFAULT_SERVER", "kanvoxer-nobody-runs-this");
    qputenv("JACK_NO_START_SERVER", "1");
    {
        MessageRecorder messages;
        CFluidSynthOut::ReportNextOpenFailure();
        FakeNoteSource source;
        QObject ui;
        CAudioEngine* target = nullptr;
        // `notify` must exist before the engine, which takes its address. The callback therefore
        // reaches the engine through `target`, which must be set before StartAudio.
        CQueuedWaveNotify notify(&ui, [&target](WaveHeader* h) { target->OnWaveDone(h); });
        CAudioEngine engine(std::make_unique<CRtAudioWaveOutDevice>(AudioApi::Jack), &source,
                            &notify);
        target = &engine;
        engine.StartAudio();
        CFluidSynthOut gm(CFluidSynthOut::AudioApi::Jack, {});
        // Both synthesizers have fallen back to their null devices.
        EXPECT_TRUE(engine.OnNullDevice());
        EXPECT_TRUE(gm.OnNullDevice());
        ASSERT_TRUE(PumpUntil([&] { return !messages.texts.isEmpty(); }, seconds(10)));
        EXPECT_EQ(messages.texts, QStringList{BothOpenFailed()});
        // Each stream was told the same: the reason once.
        EXPECT_TRUE(messages.details[0].startsWith(
            QString::fromUtf8("jack: JACK サーバーが動いていません\n\n")))
            << messages.details[0].toStdString();
        EXPECT_TRUE(messages.details[0].contains(QStringLiteral("--audio-api")));
        // Audio is stopped while `notify` and `ui` still exist, before the block ends and destroys
        // them.
        engine.StopAudio();
    }
    CFluidSynthOut::ReportNextOpenFailure();
    qputenv("JACK_DEFAULT_SERVER", saved);
    // A variable that was absent before is removed again rather than left set.
    if (savedNoStart.isNull())
        qunsetenv("JACK_NO_START_SERVER");
    else
        qputenv("JACK_NO_START_SERVER", savedNoStart);
}

}  // namespace

}  // namespace audio_output_notices_test
