// Every window that a command of the menus opens, walked as the user would
// open it: each label's, check box's, button's and cell's text fits its
// control, across and down. The texts come from the widgets, so the walk
// holds in any language and for windows added later.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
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
#include "pitch/CPushAudioCapture.h"
#include "pitch/ui/PitchMeterCommand.h"
#include "tuning/DataFiles.h"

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
    f.view->m_bPlaySample = 0;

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
    f.view->m_strTemperament = QStringLiteral("幅の確認");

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

}  // namespace
