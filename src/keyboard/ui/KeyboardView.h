#pragma once
// The keyboard view: the widget that shows the status lines and the piano
// keyboard and turns mouse clicks and computer keys into note events. It
// plays and shows a Performance it does not own: it calls its verbs and
// observes it, and knows nothing of MIDI or of the performance's fields.
//
// Threads: everything here runs on the UI thread except HighlightKey (the
// observer's KeyMarked), which the phrase scheduler and the MIDI In dispatch
// call too; it only records
// the marker under m_markerLock (a leaf lock, taken last, also while the
// dispatch holds the note lock) and queues a repaint of the marker's 7 x 12
// pixels to the UI thread. It also flags the accessible text as due (an
// atomic, no lock) and, while an assistive client listens, queues one
// refresh of it to the UI thread for however many notes change before it
// runs.
#include <QAccessible>
#include <QFont>
#include <QList>
#include <QWidget>
#include <atomic>
#include <bitset>
#include <mutex>
#include <set>
#include <vector>

#include "performance/Performance.h"
#include "keyboard/KeyTable.h"

class QPainter;

class KeyboardView : public QWidget,
                     public IPerformanceObserver,
                     public QAccessible::ActivationObserver {
    Q_OBJECT
public:
    // `performance` outlives the view.
    explicit KeyboardView(Performance& performance, QWidget* parent = nullptr);
    ~KeyboardView() override;

    Performance& Perf() const { return m_performance; }

    // The view's client area: more than the drawing needs (453 x 230), so
    // nothing is cut off.
    static constexpr int kClientWidth = 474;
    static constexpr int kClientHeight = 250;

    // Creation and destruction sequences of the view's window: called by the
    // frame once the view is in place, and before it is torn down. They read
    // and write the base frequency in the profile.
    void OnCreate();
    void OnDestroy();

    // A left-button press (down = 1, also a double click) or release
    // (down = 0) at client pixel (x, y).
    void PlayMouseNote(int x, int y, int down);
    // A piano key pressed (down = 1) or released (down = 0).
    void PlayKeyNote(const KeyBinding& key, int down);

    // Any thread: marks `note` sounding (on != 0) or silent.
    void HighlightKey(int note, int on);
    bool IsKeyMarked(int note) const;
    // The marked notes, ascending. Any thread.
    std::vector<int> MarkedNotes() const;
    // The status line's text for the mode and memory (or the warm-up's
    // step), as drawn. UI thread.
    QString MemoryStatusLine() const;
    // A status line's text as drawn (0..3 the labelled lines, kHelpLine the
    // help) and the box its value is drawn in: the four labelled boxes share
    // one right edge, x 369 or as far as their widest text needs, up to
    // x 454; the help line, which has no box drawn, reaches x 454. A text
    // longer still ends in "…". UI thread.
    QString StatusLineText(int line) const;
    QRect StatusValueBox(int line) const;

    // The mode line, and the whole status area, are due for redrawing.
    void DrawMemoryStatus();
    void DrawView();

    // What the performance tells (performance/PerformanceObserver.h).
    void KeyMarked(int note, bool on) override { HighlightKey(note, on ? 1 : 0); }
    void ModeChanged() override { DrawMemoryStatus(); }
    void StatusChanged() override { DrawView(); }
    void MemoriesModified() override;
    void WarmUpChanged() override;
    void MidiOutFailed(MidiOutError error) override;

    // The mouse's held note and whether the button is up (a release with
    // none held off the keys does nothing).
    uint8_t m_nMouseNote = 60;
    int m_bMouseUp = 1;

    // An assistive client started (true) or stopped listening: Qt's platform
    // layer tells every observer. While none listens, the view sends no
    // accessibility events and queues nothing for them. UI thread.
    void accessibilityActiveChanged(bool active) override;

    // The note whose starting-note mark shows (a warm-up's current step), -1
    // for none. UI thread.
    int StartMarkNote() const { return m_nStartMark; }
    // The warm-up's starting-note mark: a 7 x 3 px bar under the sounding
    // marker's place, inside the key (note 48: x 128..134, y 169..171; note
    // 49: x 135..141, y 145..147). A null rectangle off the keyboard.
    static QRect StartMarkRect(int note);

    // The key combinations the frame's commands own. A press of one of them
    // that reaches the view belongs to a command that is disabled: it is
    // swallowed and plays no note (Ctrl+B plays no G3 while the base
    // frequency command is unavailable). Key releases are never swallowed.
    void SetAcceleratorKeys(const QList<QKeyCombination>& keys);

    // The status font: "ＭＳ Ｐゴシック" where installed, else "IPAPGothic",
    // 14 px.
    const QFont& StatusFont() const { return m_font; }
    static QFont CreateStatusFont();

signals:
    // The mode or the memory selection may have changed: the command states
    // are due for recomputing.
    void modeChanged();
    // A recording was stored into a memory, or a memory's warm-up settings
    // changed.
    void documentModified();
    // A warm-up began, reached another step or ended.
    void warmUpChanged();
    // Space was pressed in the view: the warm-up runner starts or stops.
    void warmUpStartStop();
    // The whole status area was redrawn: the memories, their names or the
    // settings on show may have changed (a document was opened, a dialog
    // closed).
    void viewRedrawn();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void DrawView(QPainter& dc);
    // `label`: a text marked for translation; null for a line without one.
    void DrawStatusLine(int index, const char* label, QPainter& dc);
    // The right edge the four labelled value boxes share.
    int StatusValueRight() const;
    // The four labelled lines, as far right as their boxes may reach.
    static QRect StatusLinesRect();
    void DrawMemoryStatus(QPainter& dc);
    void DrawKeyboard(QPainter& dc);
    void DrawMarkers(QPainter& dc);
    // update(rect) from any thread.
    void ScheduleUpdate(const QRect& rect);

    // Any thread: the sounding notes, the mode or the memory may have
    // changed. While an assistive client listens, queues one
    // SendAccessibilityEvents to the UI thread unless one is queued already.
    void NotifyAccessibility();
    // UI thread: sends a value change and a description change for what
    // changed since the last events.
    void SendAccessibilityEvents();

    Performance& m_performance;
    bool m_bCreated = false;
    int m_nStartMark = -1;  // UI thread
    QFont m_font;
    std::set<int> m_acceleratorKeys;  // QKeyCombination::toCombined()
    // Piano keys pressed and not yet released. When the view loses the focus
    // their releases go elsewhere, so the view releases them itself.
    std::vector<KeyBinding> m_heldKeys;

    mutable std::mutex m_markerLock;
    std::bitset<128> m_marked;  // under m_markerLock

    std::atomic<bool> m_bAccessActive{false};   // written on the UI thread
    std::atomic<bool> m_bAccessPending{false};  // a refresh is queued
    QString m_strAccessValue, m_strAccessDescription;  // last sent, UI thread
};
