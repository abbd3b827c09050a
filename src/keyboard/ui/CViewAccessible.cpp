/*
 * Supplies the keyboard view's accessible name, value and description, and routes the view's
 * change events. text() builds the value and description from the view's marked notes and memory
 * status line through the static SoundingText and DescriptionText, which the view also uses to
 * decide which events to send. Those events pass through Send to a replaceable function pointer
 * that defaults to Qt's updateAccessibility.
 */
#include "keyboard/ui/CViewAccessible.h"

#include <utility>

#include "base/NoteName.h"
#include "keyboard/ui/KeyboardView.h"

namespace {
// No lock guards this pointer, so it is read and replaced only on the UI thread.
CViewAccessible::EventSink g_sink = &QAccessible::updateAccessibility;  // UI thread
}  // namespace

CViewAccessible::EventSink CViewAccessible::SetEventSink(EventSink sink) {
    // A null sink restores Qt's default, so Send never calls null. The previous sink is returned
    // so it can be put back.
    return std::exchange(g_sink, sink ? sink : &QAccessible::updateAccessibility);
}

void CViewAccessible::Send(QAccessibleEvent* event) { g_sink(event); }

CViewAccessible::CViewAccessible(KeyboardView* view)
    : QAccessibleWidget(view, QAccessible::Client) {}

// The cast holds because the constructor accepts only a KeyboardView.
KeyboardView* CViewAccessible::View() const { return static_cast<KeyboardView*>(widget()); }

QString CViewAccessible::text(QAccessible::Text t) const {
    switch (t) {
    case QAccessible::Name:
        // A name the program sets on the view wins, as for any widget.
        if (!widget()->accessibleName().isEmpty()) return widget()->accessibleName();
        return tr("鍵盤");
    case QAccessible::Value:
        return SoundingText(View()->MarkedNotes());
    case QAccessible::Description:
        return DescriptionText(SoundingText(View()->MarkedNotes()), View()->MemoryStatusLine());
    default:
        return QAccessibleWidget::text(t);
    }
}

QString CViewAccessible::SoundingText(const std::vector<int>& notes) {
    if (notes.empty()) return tr("鳴っている音はありません");
    QStringList names;
    names.reserve(qsizetype(notes.size()));
    for (int note : notes) names << DisplayNoteName(note);
    return tr("%1 が鳴っています").arg(names.join(QStringLiteral(", ")));
}

QString CViewAccessible::DescriptionText(const QString& sounding, const QString& status) {
    return tr("%1。状態: %2").arg(sounding, status);
}

QAccessibleInterface* CViewAccessible::Create(const QString&, QObject* object) {
    if (auto* view = qobject_cast<KeyboardView*>(object)) return new CViewAccessible(view);
    return nullptr;
}

void CViewAccessible::InstallFactory() {
    // Initialising a function-local static runs the lambda once, so later views do not install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&CViewAccessible::Create);
        return true;
    }();
    (void)installed;
}
