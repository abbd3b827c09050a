// Every window that a command of the menus opens, walked as the user would
// open it: each label's, check box's, button's and cell's text fits its
// control, across and down. The texts come from the widgets, so the walk
// holds in any language and for windows added later.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include "app/CommandIds.h"
#include "app/CommandWindows.h"
#include "app/FrameFixture.h"
#include "app/UrlRecorder.h"
#include "app/ui/DialogCommands.h"
#include "common/MessageRecorder.h"
#include "memory/ui/CWarmUpDialog.h"
#include "midi/CLoopbackMidiDevices.h"
#include "midi/device/CFluidSynthOut.h"
#include "pitch/CPushAudioCapture.h"
#include "app/ui/PitchMeterCommand.h"
#include "sound/CSteppedWaveOutDevice.h"
#include "sound/InstrumentNames.h"
#include "sound/WaveOutMessages.h"
#include "tuning/CTemperamentTable.h"
#include "tuning/DataFiles.h"
#include "keyboard/KeyboardGeometry.h"

namespace test_dialog_texts {

namespace {

// Where inside `w` its text is drawn, as its style lays it out.
QRect TextArea(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) {
        QRect area = label->contentsRect();
        const int m = label->margin();
        area.adjust(m, m, -m, -m);
        // The indent of a framed label (half an "x") on its aligned side.
        int indent = label->indent();
        if (indent < 0)
            indent = label->frameWidth() > 0
                         ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2
                         : 0;
        const Qt::Alignment a =
            QStyle::visualAlignment(label->layoutDirection(), label->alignment());
        if (a & Qt::AlignLeft) area.setLeft(area.left() + indent);
        if (a & Qt::AlignRight) area.setRight(area.right() - indent);
        if (a & Qt::AlignTop) area.setTop(area.top() + indent);
        if (a & Qt::AlignBottom) area.setBottom(area.bottom() - indent);
        return area;
    }
    auto* button = qobject_cast<QAbstractButton*>(w);
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox*>(w)) element = QStyle::SE_CheckBoxContents;
    if (qobject_cast<QRadioButton*>(w)) element = QStyle::SE_RadioButtonContents;
    if (auto* push = qobject_cast<QPushButton*>(w))
        if (push->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
    return w->style()->subElementRect(element, &option, w);
}

QString TextOf(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    return QString();
}

// One line per text that does not fit, naming the window and the control.
void CheckTexts(QWidget* window, QStringList* misfits) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window)) continue;
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w)) continue;
        const QString text = TextOf(w);
        if (text.isEmpty()) continue;
        const QRect area = TextArea(w);
        int flags = Qt::TextShowMnemonic;
        if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap())
            flags |= Qt::TextWordWrap;
        // Nothing smaller than 10 px: where a text would need a smaller
        // face, its control or window grows instead.
        const QFontInfo face(w->font());
        if (face.pixelSize() < 10)
            *misfits << QStringLiteral("%1 / %2 \"%3\": drawn at %4 px")
                            .arg(window->windowTitle(),
                                 QString::fromLatin1(w->metaObject()->className()), text)
                            .arg(face.pixelSize());
        const QSize need = w->fontMetrics().boundingRect(area, flags, text).size();
        if (need.width() > area.width() || need.height() > area.height())
            *misfits << QStringLiteral(
                            "%1 / %2 \"%3\": the text needs %4 x %5 px, the control has %6 x %7")
                            .arg(window->windowTitle(),
                                 QString::fromLatin1(w->metaObject()->className()), text)
                            .arg(need.width())
                            .arg(need.height())
                            .arg(area.width())
                            .arg(area.height());
    }
}

TEST(DialogTexts, EveryTextFitsItsControlInEveryWindowACommandOpens) {
    UrlRecorder desktop;  // the help documents go nowhere
    MessageRecorder messages;
    ClearProfile();  // no recent file of an earlier test, gone with its folder
    FrameUnderTest f;
    ConnectDialogCommands(*f.frame, *f.view);
    PitchMeterOptions meter;
    meter.input = [](const PitchMeterSettings&) { return std::make_unique<CPushAudioCapture>(); };
    ConnectPitchMeter(*f.frame, *f.view, meter);
    f.frame->SetFileDialog([](bool, const QString&) { return QString(); });
    f.frame->show();
    f.view->Perf().SetTemperamentSampleOptions({false, f.view->Perf().TemperamentSampleOptions().fromMemory});

    // The widest cells: every pitch class at -64, highlighted as the
    // temperament dialog opens.
    const QString user = UserTuningFilePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(user).path()));
    {
        QFile file(user);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral("幅の確認 -64 -64 -64 -64 -64 -64 -64 -64 -64 -64 -64 -64\n").toUtf8());
    }
    f.view->Perf().m_strTemperament = QStringLiteral("幅の確認");

    QStringList misfits, walked;
    CommandWindows::Walk(*f.frame, [&](QWidget* w) {
        walked << w->windowTitle();
        CheckTexts(w, &misfits);
    });
    QFile::remove(user);

    // In the language the program runs in (the English test program builds
    // this file too).
    const std::pair<const char*, const char*> titles[] = {
        {"CTemperamentSelect", "音律の選択"},
        {"CBaseFrequency", "基準音の設定"},
        {"CInstrumentSelect", "楽器の選択"},
        {"CMidiDeviceDialog", "MIDI デバイス の選択"},
        {"CAboutBox", "カンヴォクサ のバージョン情報"},
        {"CPitchMeterWindow", "音程メーター"},
        {"CWarmUpDialog", "ウォームアップ"}};
    for (const auto& [context, title] : titles) {
        const QString shown = QCoreApplication::translate(context, title);
        EXPECT_TRUE(walked.contains(shown)) << shown.toStdString();
    }
    EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('\n')).toStdString();
}

// The main window's status lines: every text the program puts there fits
// its box, in the language the program runs in.
TEST(StatusTexts, EveryStatusLineFitsItsTexts) {
    MessageRecorder messages;
    CLoopbackMidiDevices devices;
    // An audio device that refuses the stream: the built-in synthesizer
    // plays into nothing and says so on its line.
    auto audio = std::make_unique<CSteppedWaveOutDevice>();
    audio->SetRefuseFormat(true);
    Performance perf(&devices, std::move(audio));
    KeyboardView v(perf);
    v.OnCreate();
    const QFontMetrics metrics(v.StatusFont());
    QStringList misfits;
    auto check = [&] {
        for (int line :
             {0, 1, 2, KeyboardGeometry::kMemoryStatusLine, KeyboardGeometry::kHelpLine}) {
            const QString text = v.StatusLineText(line);
            // The text starts 10 px in and keeps 2 px from the right edge.
            const int room = v.StatusValueBox(line).width() - 12;
            if (metrics.horizontalAdvance(text) > room)
                misfits << QStringLiteral("line %1 \"%2\": the text needs %3 px, the box has %4")
                               .arg(line)
                               .arg(text)
                               .arg(metrics.horizontalAdvance(text))
                               .arg(room);
        }
    };
    // MIDI Out: the General MIDI synthesizer, also without audio output,
    // and no device.
    for (const QString& out :
         {CFluidSynthOut::DisplayName(), CFluidSynthOut::DisplayName() + NoAudioOutputMark(),
          QCoreApplication::translate("Performance", "デハイスなし")}) {
        v.Perf().m_strMidiOut = out;
        check();
    }
    // The built-in synthesizer without audio output, and every General MIDI
    // instrument.
    ASSERT_TRUE(v.Perf().Audio().OnNullDevice());
    v.Perf().m_bSynth = 1;
    v.Perf().m_strInstrument = OriginalInstrumentName();
    check();
    v.Perf().m_bSynth = 0;
    for (int program = 0; program < kInstrumentCount; ++program) {
        v.Perf().m_strInstrument = InstrumentName(program);
        check();
    }
    // Every shipped temperament.
    CTemperamentTable table;
    ASSERT_EQ(table.LoadTemperaments(QStringLiteral(KANVOXER_SOURCE_DIR "/data/tuning.txt")), 1);
    for (int t = 0; t < table.EntryCount(); ++t) {
        v.Perf().m_strTemperament = table.DisplayName(t);
        check();
    }
    // Every mode with the last memory.
    v.Perf().SelectMemory(7);
    check();  // play
    v.Perf().OnRecord();
    check();  // record
    v.Perf().OnRecord();
    v.Perf().SelectMemory(7);
    check();  // idle
    EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
}

// The warm-up window's starting notes, played and skipped, over the whole
// MIDI range (so that the list scrolls): each row fits the list.
TEST(WarmUpTexts, EveryStartingNoteFitsTheList) {
    FrameUnderTest f;
    ConnectDialogCommands(*f.frame, *f.view);
    f.frame->show();
    ASSERT_TRUE(f.frame->RunCommand(CommandId::WarmUp));
    auto* d = f.frame->findChild<CWarmUpDialog*>();
    ASSERT_NE(d, nullptr);
    d->DirectionBox()->setCurrentIndex(0);  // up
    d->LowNoteBox()->setCurrentIndex(0);
    d->HighNoteBox()->setCurrentIndex(127);
    QCoreApplication::processEvents();
    QListWidget* list = d->StartingNotesList();
    ASSERT_GT(list->count(), 100);
    ASSERT_TRUE(list->verticalScrollBar()->isVisible());
    // The room a row's text has: the viewport less the item's margins.
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    const int room = list->viewport()->width() - 2 * margin;
    QStringList misfits;
    for (int i = 0; i < list->count(); ++i) {
        const QString text = list->item(i)->text();
        const int need = list->fontMetrics().horizontalAdvance(text);
        if (need > room)
            misfits
                << QStringLiteral("\"%1\": %2 px, the list has %3").arg(text).arg(need).arg(room);
    }
    EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(list->item(list->count() - 1)->text().startsWith(QStringLiteral("G9")));
    d->close();
}

}  // namespace

}  // namespace test_dialog_texts
