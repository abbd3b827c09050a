#include "keyboard/ui/KeyboardView.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <algorithm>
#include <utility>

#include "app/CProfile.h"
#include "base/MessageBox.h"
#include "performance/MemoryCommands.h"
#include "midi/NoteEvent.h"
#include "midi/ui/CMidiDeviceDialog.h"
#include "midi/ui/MidiOutErrorText.h"
#include "keyboard/KeyboardGeometry.h"
#include "keyboard/ui/CViewAccessible.h"

using namespace KeyboardGeometry;

namespace {

const QColor kBackground(176, 192, 224);
const QColor kWhiteKey(255, 255, 255);
const QColor kBlack(0, 0, 0);
const QColor kWhiteKeyFrame(150, 150, 150);  // top and left edges of a white key
const QColor kLabelBox(220, 220, 250);
const QColor kValueBox(250, 250, 250);
const QColor kBoxFrame(128, 128, 128);  // top and left edges of a status box
const QColor kMarker(100, 100, 255);
// The warm-up's starting note: apart from the sounding markers in place and
// colour, and clear on white and on black keys.
const QColor kStartMark(255, 140, 0);

const QString kPreferredFace = QStringLiteral("ＭＳ Ｐゴシック");
const QString kFallbackFace = QStringLiteral("IPAPGothic");  // the same metrics

const char* const kMidiOutLabel = QT_TRANSLATE_NOOP("KeyboardView", "MIDI 出力");
const char* const kInstrumentLabel = QT_TRANSLATE_NOOP("KeyboardView", "楽器名");
const char* const kTemperamentLabel = QT_TRANSLATE_NOOP("KeyboardView", "音律");
const char* const kMemoryLabel = QT_TRANSLATE_NOOP("KeyboardView", "状態");
const char* const kHelpText =
    QT_TRANSLATE_NOOP("KeyboardView", "←:半音下げる ↓:そのまま →:半音上げる");

// A one-pixel raised frame on `r`: the top and left edges in `topLeft`, the
// bottom and right edges in `bottomRight`, which owns both far corners (the
// top-right and bottom-left pixels).
void Draw3dRect(QPainter& dc, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    const int x = r.left(), y = r.top(), cx = r.width(), cy = r.height();
    dc.fillRect(x, y, cx - 1, 1, topLeft);
    dc.fillRect(x, y, 1, cy - 1, topLeft);
    dc.fillRect(x + cx - 1, y, 1, cy, bottomRight);
    dc.fillRect(x, y + cy - 1, cx, 1, bottomRight);
}

// Key combinations compare without the keypad flag: Ctrl+Insert is the same
// command from either Insert key.
int CombinationKey(QKeyCombination k) {
    return QKeyCombination(k.keyboardModifiers() & ~Qt::KeypadModifier, k.key()).toCombined();
}

}  // namespace

KeyboardView::KeyboardView(Performance& performance, QWidget* parent)
    : QWidget(parent), m_performance(performance) {
    m_performance.AddObserver(this);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(kClientWidth, kClientHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    CViewAccessible::InstallFactory();
    QAccessible::installActivationObserver(this);
    m_bAccessActive = QAccessible::isActive();
}

KeyboardView::~KeyboardView() {
    QAccessible::removeActivationObserver(this);
    OnDestroy();
    m_performance.RemoveObserver(this);
}

QFont KeyboardView::CreateStatusFont() {
    QFont font(QFontDatabase::hasFamily(kPreferredFace) ? kPreferredFace : kFallbackFace);
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    return font;
}

void KeyboardView::OnCreate() {
    if (m_bCreated) return;
    // Before the render thread starts, so that its first note already has it.
    m_performance.SetBaseFrequency(CProfile().ReadBaseFrequency());
    m_performance.Create();
    CMidiDeviceDialog::ApplyTuningMethod(m_performance);
    m_font = CreateStatusFont();
    m_bCreated = true;
    update();
}

void KeyboardView::OnDestroy() {
    if (!m_bCreated) return;
    m_bCreated = false;
    // Written before the devices close, as the only setting the program keeps.
    CProfile().WriteBaseFrequency(m_performance.BaseFrequency());
    m_performance.Destroy();
}

// ---------------------------------------------------------------------------
// Input

void KeyboardView::PlayMouseNote(int x, int y, int down) {
    using namespace NoteEvent;
    const int hit = HitTestNote(x, y);
    if (hit >= 0 && down) {
        m_nMouseNote = uint8_t(hit);
        m_bMouseUp = 0;
        m_performance.DispatchNoteEvent(Make(kNoteOn, uint8_t(hit), kKeyVelocity));
        return;
    }
    // A release sounds off the held note wherever the cursor is; a press off
    // the keys, or a release with no note held off the keys, does nothing.
    if (down || (hit < 0 && m_bMouseUp != 0)) return;
    m_bMouseUp = 1;
    m_performance.DispatchNoteEvent(Make(kNoteOff, m_nMouseNote, kKeyVelocity));
}

void KeyboardView::PlayKeyNote(const KeyBinding& key, int down) {
    using namespace NoteEvent;
    const int note = KeyBindingNote(key, m_performance.LastNote());
    if (note < 0) return;
    m_performance.DispatchNoteEvent(Make(down ? kNoteOn : kNoteOff, uint8_t(note), kKeyVelocity));
}

void KeyboardView::SetAcceleratorKeys(const QList<QKeyCombination>& keys) {
    m_acceleratorKeys.clear();
    for (const QKeyCombination& k : keys) m_acceleratorKeys.insert(CombinationKey(k));
}

bool KeyboardView::event(QEvent* e) {
    // The memory accelerators are the digits of the main row; the keypad's
    // digits are no command (and no piano key either).
    if (e->type() == QEvent::ShortcutOverride) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if ((k->modifiers() & Qt::KeypadModifier) && k->key() >= Qt::Key_0 &&
            k->key() <= Qt::Key_9) {
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

void KeyboardView::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        PlayMouseNote(int(e->position().x()), int(e->position().y()), 1);
    QWidget::mousePressEvent(e);
}

void KeyboardView::mouseDoubleClickEvent(QMouseEvent* e) {
    // A double click is a press. Qt's desktop platforms deliver the second
    // click as a press followed by the double click, which then must not
    // sound the note twice; where the double click comes instead of the
    // press, no note is held and it plays.
    // (QWidget's own handler would pass it on as a second press.)
    if (e->button() == Qt::LeftButton && m_bMouseUp != 0)
        PlayMouseNote(int(e->position().x()), int(e->position().y()), 1);
    e->accept();
}

void KeyboardView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        PlayMouseNote(int(e->position().x()), int(e->position().y()), 0);
    QWidget::mouseReleaseEvent(e);
}

void KeyboardView::keyPressEvent(QKeyEvent* e) {
    // Auto-repeat: a held key sounds its note once.
    if (e->isAutoRepeat()) return;
    // Space starts and stops a warm-up (while its window is open), Esc stops
    // one; neither is a piano key.
    if (e->modifiers() == Qt::NoModifier && e->key() == Qt::Key_Space) {
        emit warmUpStartStop();
        return;
    }
    if (e->modifiers() == Qt::NoModifier && e->key() == Qt::Key_Escape &&
        m_performance.WarmUp().IsRunning()) {
        m_performance.StopWarmUp();
        return;
    }
    if (m_acceleratorKeys.count(CombinationKey(e->keyCombination()))) return;
    // With Alt held a letter belongs to the menus, with Meta to the desktop:
    // the press plays nothing. Its release is handled as always, so a note
    // whose key went down before Alt still stops.
    if (e->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(e);
        return;
    }
    const KeyBinding key = KeyBindingFor(e->nativeScanCode(), e->key());
    if (key.kind == KeyBinding::Kind::None) {
        QWidget::keyPressEvent(e);
        return;
    }
    if (std::find(m_heldKeys.begin(), m_heldKeys.end(), key) == m_heldKeys.end())
        m_heldKeys.push_back(key);
    PlayKeyNote(key, 1);
}

void KeyboardView::keyReleaseEvent(QKeyEvent* e) {
    if (e->isAutoRepeat()) return;
    // Also after a press that a Ctrl accelerator took: the note goes off.
    const KeyBinding key = KeyBindingFor(e->nativeScanCode(), e->key());
    if (key.kind == KeyBinding::Kind::None) {
        QWidget::keyReleaseEvent(e);
        return;
    }
    std::erase(m_heldKeys, key);
    PlayKeyNote(key, 0);
}

void KeyboardView::focusOutEvent(QFocusEvent* e) {
    // A dialog, a menu or another window takes the keys: the notes still held
    // would otherwise sound on until their keys were pressed again.
    const std::vector<KeyBinding> held = std::exchange(m_heldKeys, {});
    for (const KeyBinding& key : held) PlayKeyNote(key, 0);
    QWidget::focusOutEvent(e);
}

// ---------------------------------------------------------------------------
// Drawing

void KeyboardView::HighlightKey(int note, int on) {
    note &= 0xFF;
    const QRect marker = MarkerRect(note);
    if (marker.isNull()) return;
    {
        std::lock_guard<std::mutex> guard(m_markerLock);
        m_marked[size_t(note)] = on != 0;
    }
    ScheduleUpdate(marker);
    NotifyAccessibility();
}

bool KeyboardView::IsKeyMarked(int note) const {
    if (note < 0 || note > 127) return false;
    std::lock_guard<std::mutex> guard(m_markerLock);
    return m_marked[size_t(note)];
}

std::vector<int> KeyboardView::MarkedNotes() const {
    std::bitset<128> marked;
    {
        std::lock_guard<std::mutex> guard(m_markerLock);
        marked = m_marked;
    }
    std::vector<int> notes;
    for (int note = 0; note < 128; ++note)
        if (marked[size_t(note)]) notes.push_back(note);
    return notes;
}

// ---------------------------------------------------------------------------
// Accessibility

void KeyboardView::NotifyAccessibility() {
    if (!m_bAccessActive.load(std::memory_order_relaxed)) return;
    if (m_bAccessPending.exchange(true)) return;
    QMetaObject::invokeMethod(this, [this] { SendAccessibilityEvents(); }, Qt::QueuedConnection);
}

void KeyboardView::SendAccessibilityEvents() {
    // Cleared first: a change after this point queues the next refresh.
    m_bAccessPending = false;
    if (!m_bAccessActive) return;
    const QString value = CViewAccessible::SoundingText(MarkedNotes());
    const QString description = CViewAccessible::DescriptionText(value, MemoryStatusLine());
    if (value != m_strAccessValue) {
        m_strAccessValue = value;
        QAccessibleValueChangeEvent event(this, value);
        CViewAccessible::Send(&event);
    }
    if (description != m_strAccessDescription) {
        m_strAccessDescription = description;
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        CViewAccessible::Send(&event);
    }
}

void KeyboardView::accessibilityActiveChanged(bool active) {
    m_bAccessActive = active;
    // A client that starts listening learns the present state first.
    if (active) NotifyAccessibility();
}

void KeyboardView::ScheduleUpdate(const QRect& rect) {
    if (QThread::currentThread() == thread())
        update(rect);
    else
        QMetaObject::invokeMethod(this, [this, rect] { update(rect); }, Qt::QueuedConnection);
}

void KeyboardView::DrawMemoryStatus() {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this] { DrawMemoryStatus(); }, Qt::QueuedConnection);
        return;
    }
    // All four lines: a longer text may widen every box.
    update(StatusLinesRect());
    NotifyAccessibility();
    emit modeChanged();
}

void KeyboardView::DrawView() {
    // The dialogs call this when they have changed the performance's
    // settings: the MIDI In dispatch's copy of them is brought up to date.
    m_performance.PublishPlaybackSettings();
    ScheduleUpdate(rect());
    NotifyAccessibility();
    emit viewRedrawn();
}

QRect KeyboardView::StartMarkRect(int note) {
    const QRect marker = MarkerRect(note);
    if (marker.isNull()) return marker;
    return QRect(marker.left(), IsBlackNote(note) ? 145 : 169, marker.width(), 3);
}

void KeyboardView::WarmUpChanged() {
    const CWarmUpRunner& warmUp = m_performance.WarmUp();
    const int step = warmUp.CurrentStep();
    const int note =
        warmUp.IsRunning() && step >= 0 ? warmUp.Plan().Steps()[size_t(step)].nStartNote : -1;
    if (note != m_nStartMark) {
        update(StartMarkRect(m_nStartMark));
        m_nStartMark = note;
        update(StartMarkRect(m_nStartMark));
    }
    update(StatusLinesRect());
    NotifyAccessibility();
    emit warmUpChanged();
}

void KeyboardView::MidiOutFailed(MidiOutError error) { ShowMessage(MidiOutErrorText(error)); }

void KeyboardView::MemoriesModified() {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this] { emit documentModified(); },
                                  Qt::QueuedConnection);
        return;
    }
    emit documentModified();
}

void KeyboardView::paintEvent(QPaintEvent*) {
    QPainter dc(this);
    dc.setRenderHint(QPainter::Antialiasing, false);
    DrawView(dc);
}

void KeyboardView::DrawView(QPainter& dc) {
    dc.fillRect(rect(), kBackground);
    dc.save();
    dc.setFont(m_font);
    DrawStatusLine(0, kMidiOutLabel, dc);
    DrawStatusLine(1, kInstrumentLabel, dc);
    DrawStatusLine(2, kTemperamentLabel, dc);
    DrawMemoryStatus(dc);
    DrawKeyboard(dc);
    DrawStatusLine(kHelpLine, nullptr, dc);
    // Keys whose notes sound keep their markers across a repaint.
    DrawMarkers(dc);
    dc.restore();
}

QString KeyboardView::StatusLineText(int line) const {
    switch (line) {
        case 0:
            return m_performance.MidiOutName();
        case 1:
            // The built-in source says when its sound goes nowhere or comes
            // later.
            return m_performance.IsSynthSource()
                       ? m_performance.InstrumentName() + m_performance.Audio().StatusMark()
                       : m_performance.InstrumentName();
        case 2:
            return m_performance.TemperamentName();
        case kMemoryStatusLine:
            return MemoryStatusLine();
        case kHelpLine:
            return tr(kHelpText);
    }
    return QString();
}

int KeyboardView::StatusValueRight() const {
    // The text starts 10 px in; a box grown for it keeps 6 px after it, as
    // the 10 px before it balance (the advance is rounded, and the text may
    // reach half a pixel further).
    const QFontMetrics metrics(m_font);
    int right = kStatusValueRight;
    for (int line = 0; line <= kMemoryStatusLine; ++line)
        right = std::max(right, StatusValueRect(line, true).left() + 16 +
                                    metrics.horizontalAdvance(StatusLineText(line)));
    return std::min(right, kWidestStatusValueRight);
}

QRect KeyboardView::StatusValueBox(int line) const {
    // The help line has no box drawn: its text may run on to where the
    // keyboard ends.
    return line == kHelpLine ? StatusValueRect(line, false, kWidestStatusValueRight)
                             : StatusValueRect(line, true, StatusValueRight());
}

QRect KeyboardView::StatusLinesRect() {
    return StatusLabelRect(0) | StatusValueRect(kMemoryStatusLine, true, kWidestStatusValueRight);
}

void KeyboardView::DrawStatusLine(int index, const char* label, QPainter& dc) {
    dc.save();
    dc.setFont(m_font);
    const QRect labelBox = StatusLabelRect(index);
    const QRect valueBox = StatusValueBox(index);
    if (label) {
        dc.fillRect(labelBox, kLabelBox);
        Draw3dRect(dc, labelBox, kBoxFrame, kBlack);
        dc.fillRect(valueBox, kValueBox);
        Draw3dRect(dc, valueBox, kBoxFrame, kBlack);
    }
    dc.setPen(kBlack);
    dc.setBackgroundMode(Qt::TransparentMode);
    if (label)
        dc.drawText(labelBox.adjusted(0, 2, 0, 0),
                    Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, tr(label));
    // 10 px in from the left edge, 2 px below the top and in from the right;
    // a text too long even for the widest box ends in "…".
    const QRect textBox = valueBox.adjusted(10, 2, -2, 0);
    dc.drawText(
        textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        dc.fontMetrics().elidedText(StatusLineText(index), Qt::ElideRight, textBox.width()));
    dc.restore();
}

QString KeyboardView::MemoryStatusLine() const {
    const CWarmUpRunner& warmUp = m_performance.WarmUp();
    const int step = warmUp.CurrentStep();
    if (warmUp.IsRunning() && step >= 0) {
        const WarmUpStep& s = warmUp.Plan().Steps()[size_t(step)];
        return WarmUpStatusText(warmUp.Memory(), s.nNumber, warmUp.Plan().PlayedSteps(),
                                s.nStartNote);
    }
    const Performance& p = m_performance;
    // Before the performance is created there are no memories to name.
    const QString name =
        m_performance.Memories()[size_t(p.SelectedMemory())] ? p.SelectedPhrase().m_strName
                                                             : QString();
    return MemoryStatusText(p.CurrentMode(), p.SelectedMemory(), name);
}

void KeyboardView::DrawMemoryStatus(QPainter& dc) {
    DrawStatusLine(kMemoryStatusLine, kMemoryLabel, dc);
}

void KeyboardView::DrawKeyboard(QPainter& dc) {
    dc.save();
    dc.setPen(kBlack);
    const QFontMetrics fm(dc.font());
    // Each label character sits on a cell of background colour, its top at
    // the given y.
    auto drawLabel = [&](QChar c, QPoint at) {
        const QString text(c);
        dc.fillRect(QRect(at.x(), at.y(), fm.horizontalAdvance(text), fm.height()), kBackground);
        dc.drawText(at.x(), at.y() + fm.ascent(), text);
    };
    for (int k = 0; k < kWhiteKeys; ++k) {
        const QRect key = WhiteKeyRect(k);
        dc.fillRect(key, kWhiteKey);
        Draw3dRect(dc, key, kWhiteKeyFrame, kBlack);
        if (k < kWhiteKeyLabels.size()) drawLabel(kWhiteKeyLabels[k], WhiteLabelPos(k));
    }
    for (int n = 0; n < kBlackPlaces; ++n) {
        if (HasBlackKey(n)) dc.fillRect(BlackKeyRect(n), kBlack);
        if (n < kBlackKeyLabels.size()) drawLabel(kBlackKeyLabels[n], BlackLabelPos(n));
    }
    dc.restore();
}

void KeyboardView::DrawMarkers(QPainter& dc) {
    std::bitset<128> marked;
    {
        std::lock_guard<std::mutex> guard(m_markerLock);
        marked = m_marked;
    }
    for (int note = kLowestNote; note <= kHighestNote; ++note)
        if (marked[size_t(note)]) dc.fillRect(MarkerRect(note), kMarker);
    const QRect start = StartMarkRect(m_nStartMark);
    if (!start.isNull()) dc.fillRect(start, kStartMark);
}
