#pragma once
// What a screen reader learns of the keyboard view: its name ("鍵盤"), the
// notes that sound in order from low to high (the value) and, with them, the
// mode and the memory as the status line shows them (the description).
//
// The interface is made by Qt on the UI thread when an assistive client asks
// for the view (the factory is installed with the view's first instance) and
// only reads what the view publishes; the view sends the change events.
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <vector>

class KeyboardView;

class CViewAccessible : public QAccessibleWidget {
    Q_DECLARE_TR_FUNCTIONS(CViewAccessible)
public:
    explicit CViewAccessible(KeyboardView* view);

    QString text(QAccessible::Text t) const override;

    // The factory for QAccessible::installFactory: an interface for a
    // KeyboardView, null for anything else.
    static QAccessibleInterface* Create(const QString& className, QObject* object);
    // Installs the factory once per process. UI thread.
    static void InstallFactory();

    // Where the view's change events go: Qt's accessibility layer, which
    // passes them on only while an assistive client listens. A test installs
    // a recorder (the offscreen platform has no client, so Qt would drop
    // them) and restores the previous sink, which this returns.
    using EventSink = void (*)(QAccessibleEvent* event);
    static EventSink SetEventSink(EventSink sink);
    static void Send(QAccessibleEvent* event);

    // "C4, E4, G4 が鳴っています", or "鳴っている音はありません" when
    // nothing sounds. `notes` ascending.
    static QString SoundingText(const std::vector<int>& notes);
    // The value's sentence followed by the mode and memory line.
    static QString DescriptionText(const QString& sounding, const QString& status);

private:
    KeyboardView* View() const;
};
