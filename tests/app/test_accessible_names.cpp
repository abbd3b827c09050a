// Every window that a command of the menus opens (and the pitch meter's
// settings, opened from its window), walked as the user would open it, as a
// screen reader sees it: every control that takes the keyboard focus, and
// every toolbar button, has an accessible name; Tab reaches every control;
// in the windows whose order follows the layout, Tab goes top to bottom and
// left to right. The accessibility tree of each window is written to
// accessibility-tree.txt in $TEST_OUTPUT_DIR (else the build directory).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <QPushButton>
#include <QSet>
#include <QTextStream>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cstdio>

#include "app/CommandIds.h"
#include "app/CommandWindows.h"
#include "app/FrameFixture.h"
#include "app/UrlRecorder.h"
#include "app/ui/DialogCommands.h"
#include "common/MessageRecorder.h"
#include "common/ModalDriver.h"
#include "pitch/CPushAudioCapture.h"
#include "pitch/ui/CPitchMeterSettingsDialog.h"
#include "pitch/ui/CPitchMeterWindow.h"
#include "app/ui/PitchMeterCommand.h"

namespace test_accessible_names {

namespace {

// Windows whose tab order is the order of their layout (the others keep the
// order in which their controls are made).
const QSet<QString> kLayoutOrdered = {QStringLiteral("pitchMeterWindow"),
                                      QStringLiteral("pitchMeterSettings"),
                                      QStringLiteral("warmUpDialog")};

QString Describe(QWidget* window, QWidget* w) {
    return QStringLiteral("%1 / %2 \"%3\"")
        .arg(window->windowTitle(), QString::fromLatin1(w->metaObject()->className()),
             w->objectName());
}

QString NameOf(QObject* o) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(o);
    return iface ? iface->text(QAccessible::Name).trimmed() : QString();
}

QString ValueOf(QObject* o) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(o);
    return iface ? iface->text(QAccessible::Value).trimmed() : QString();
}

bool HasLabel(QObject* o) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(o);
    return iface && !iface->relations(QAccessible::Label).isEmpty();
}

// A control the user reaches with the keyboard (enabled or not), or a
// toolbar button. Parts of a control that pass the focus on (a spin box's
// edit) speak through the control.
bool NeedsName(QWidget* window, QWidget* w) {
    if (!w->isVisibleTo(window) || w->window() != window) return false;
    if (qobject_cast<QToolButton*>(w) && qobject_cast<QToolBar*>(w->parentWidget())) return true;
    return w->focusPolicy() != Qt::NoFocus && !w->focusProxy();
}

bool IsTabStop(QWidget* window, QWidget* w) {
    return w != window && w->window() == window && (w->focusPolicy() & Qt::TabFocus) &&
           w->isVisibleTo(window) && w->isEnabled() && !w->focusProxy();
}

struct Findings {
    QStringList unnamed, unreached, outOfOrder;
};

void CheckWindow(QWidget* window, Findings* f) {
    // Qt names a combo box by its current item, which names nothing: it
    // needs a label that screen readers find through the labelled-by
    // relation (a buddy).
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!NeedsName(window, w)) continue;
        const QString name = NameOf(w);
        // (Qt's file dialog is Qt's to label.)
        const bool valueOnly = qobject_cast<QComboBox*>(w) && name == ValueOf(w) && !HasLabel(w) &&
                               !window->inherits("QFileDialog");
        if (name.isEmpty() || valueOnly)
            f->unnamed << Describe(window, w) + QStringLiteral(" (\"%1\")").arg(name);
    }

    // The Tab chain, from the window round to it again.
    QList<QWidget*> chain;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (IsTabStop(window, w) && !chain.contains(w)) chain << w;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (IsTabStop(window, w) && !chain.contains(w)) f->unreached << Describe(window, w);

    if (!kLayoutOrdered.contains(window->objectName())) return;
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) {
        const QRect a(chain[i]->mapTo(window, QPoint()), chain[i]->size());
        const QRect b(chain[i + 1]->mapTo(window, QPoint()), chain[i + 1]->size());
        const bool above = b.bottom() < a.top();
        const bool sameRowLeft =
            b.top() <= a.bottom() && a.top() <= b.bottom() && b.right() < a.left();
        if (above || sameRowLeft)
            f->outOfOrder << Describe(window, chain[i + 1]) + QStringLiteral(" comes after ") +
                                 Describe(window, chain[i]);
    }
}

void DumpTree(QAccessibleInterface* iface, int depth, QTextStream& out) {
    if (!iface || depth > 12) return;
    const QMetaEnum roles = QMetaEnum::fromType<QAccessible::Role>();
    out << QString(depth * 2, QLatin1Char(' ')) << roles.valueToKey(iface->role()) << " \""
        << iface->text(QAccessible::Name) << '"';
    const QString value = iface->text(QAccessible::Value);
    if (!value.isEmpty()) out << " value=\"" << value << '"';
    const QString description = iface->text(QAccessible::Description);
    if (!description.isEmpty()) out << " description=\"" << description << '"';
    if (iface->state().focusable) out << " [focusable]";
    out << '\n';
    // A long list shows its first items.
    const int shown =
        iface->role() == QAccessible::List ? std::min(iface->childCount(), 3) : iface->childCount();
    for (int i = 0; i < shown; ++i) DumpTree(iface->child(i), depth + 1, out);
    if (shown < iface->childCount())
        out << QString((depth + 1) * 2, QLatin1Char(' ')) << "… " << iface->childCount() - shown
            << " more\n";
}

void Dump(QWidget* window, QTextStream& out) {
    out << "== " << window->windowTitle() << " (" << window->objectName() << ")\n";
    DumpTree(QAccessible::queryAccessibleInterface(window), 0, out);
    out << '\n';
}

TEST(AccessibleNames, EveryControlOfEveryWindowIsNamedAndReachedByTab) {
    UrlRecorder desktop;
    MessageRecorder messages;
    FrameUnderTest f;
    ConnectDialogCommands(*f.frame, *f.view);
    PitchMeterOptions meter;
    meter.input = [](const PitchMeterSettings&) { return std::make_unique<CPushAudioCapture>(); };
    CPitchMeterWindow* meterWindow = ConnectPitchMeter(*f.frame, *f.view, meter);
    // Its settings list one made-up input instead of the system's.
    meterWindow->SetSettingsDialog([meterWindow](PitchMeterSettings& s) {
        return CPitchMeterSettingsDialog::Edit(
            s, [](const QString&) { return QStringList{QStringLiteral("マイク")}; }, meterWindow);
    });
    f.frame->SetFileDialog([](bool, const QString&) { return QString(); });
    f.frame->show();
    f.view->Perf().SetTemperamentSampleOptions({false, f.view->Perf().TemperamentSampleOptions().fromMemory});

    QString tree;
    QTextStream out(&tree);
    Findings findings;
    QStringList walked;
    auto walk = [&](QWidget* w) {
        walked << w->windowTitle();
        CheckWindow(w, &findings);
        Dump(w, out);
    };
    walk(f.frame.get());

    CommandWindows::Walk(*f.frame, [&](QWidget* w) {
        walk(w);
        // The meter's settings open from its own window.
        if (auto* settings = w->findChild<QPushButton*>(QStringLiteral("settingsButton"))) {
            DriveNextDialog<QDialog>([&](QDialog& d) { walk(&d); });
            settings->click();
        }
    });

    const QByteArray dir = qgetenv("TEST_OUTPUT_DIR");
    const QString path =
        (dir.isEmpty() ? QStringLiteral(KANVOXER_BINARY_DIR) : QString::fromLocal8Bit(dir)) +
        QStringLiteral("/accessibility-tree.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(tree.toUtf8());
    file.close();
    std::printf("accessibility tree: %s\n", qPrintable(path));

    for (const char* title :
         {"カンヴォクサ", "音律の選択", "基準音の設定", "楽器の選択", "MIDI デバイス の選択",
          "カンヴォクサ のバージョン情報", "音程メーター", "音程メーターの設定", "ウォームアップ"})
        EXPECT_TRUE(
            std::any_of(walked.begin(), walked.end(),
                        [&](const QString& t) { return t.contains(QString::fromUtf8(title)); }))
            << title
            << " was not walked; walked: " << walked.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(findings.unnamed.isEmpty())
        << "without an accessible name:\n"
        << findings.unnamed.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(findings.unreached.isEmpty())
        << "not reached by Tab:\n"
        << findings.unreached.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(findings.outOfOrder.isEmpty())
        << "Tab against the layout:\n"
        << findings.outOfOrder.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

}  // namespace test_accessible_names
