/*
 * The window ties one memory's warm-up settings to a column of combo and spin boxes, writes each
 * valid edit back through the view's performance, and mirrors the run in a list of starting notes
 * and a status line. Load copies the selected memory's settings into the controls while m_bLoading
 * is set, so their change signals are ignored. OnEdited reads the controls back through
 * SettingsShown and stores them only when they are valid and changed. Refresh runs on the view's
 * signals and on showing; it reloads when the memory or its settings changed under the window,
 * then sets which controls are enabled, rebuilds the plan, refills the list and sets the status.
 * Key presses from every child pass through eventFilter, so Space and Esc act whichever control
 * has the focus.
 */
#include "memory/ui/CWarmUpDialog.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <algorithm>

#include "base/ui/DialogLayout.h"
#include "base/NoteName.h"
#include "keyboard/ui/KeyboardView.h"

namespace {

// The layout in dialog units: a column of labelled settings on the left,
// the starting notes on the right, the state of the run and the buttons at
// the bottom.
constexpr int kLabelX = 7, kLabelWidth = 48;
constexpr int kFieldX = 57, kFieldWidth = 64;
// Row r starts at 7 + 16r and is 13 tall, leaving 3 units between rows; row 2 spans 39 to 52.
constexpr int kRowY = 7, kRowPitch = 16, kRowHeight = 13;
// The list and the window are at least this wide, and wider where the
// list's widest row needs it (ListWidth).
constexpr int kListX = 128, kListWidth = 85;
// The dialog width here assumes a list of kListWidth; the constructor adds whatever ListWidth
// gives beyond that.
constexpr int kDialogWidth = 220, kDialogHeight = 222;
constexpr int kStatusY = 186, kButtonY = 201, kButtonWidth = 50, kButtonHeight = 14;

// Row 3 in the field column gives DialogRect(57, 55, width, 13).
QRect RowRect(int row, int x, int width) {
    return DialogRect(x, kRowY + row * kRowPitch, width, kRowHeight);
}

// Each text's index is cast to and from WarmUpDirection in SettingsShown and Load, so the order
// must stay that of the enum's values; tr(text) translates them later in the same context.
const char* const kDirectionTexts[] = {QT_TRANSLATE_NOOP("CWarmUpDialog", "上行"),
                                       QT_TRANSLATE_NOOP("CWarmUpDialog", "下行"),
                                       QT_TRANSLATE_NOOP("CWarmUpDialog", "上行して下行"),
                                       QT_TRANSLATE_NOOP("CWarmUpDialog", "下行して上行")};
// As with the directions, index and WarmUpCue value are the same number, and index WarmUpCue::None
// disables the cue length.
const char* const kCueTexts[] = {QT_TRANSLATE_NOOP("CWarmUpDialog", "なし"),
                                 QT_TRANSLATE_NOOP("CWarmUpDialog", "開始音"),
                                 QT_TRANSLATE_NOOP("CWarmUpDialog", "最初の和音")};

// "約 45秒", "約 2分05秒"
QString DurationText(int64_t micros) {
    // Rounds to the nearest second: 124.6 s gives 125, shown as 2 minutes and "05" (seconds padded
    // to two digits); 59.5 s gives 60 and so takes the minutes form.
    const int64_t seconds = (micros + 500'000) / 1'000'000;
    if (seconds < 60) return CWarmUpDialog::tr("約 %1秒").arg(seconds);
    return CWarmUpDialog::tr("約 %1分%2秒")
        .arg(seconds / 60)
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The list's width in dialog units: its widest row ("C#9 音域外のため飛ばし
// ます", 151 px at 12 px; a number of three digits before a note name) with
// the row's margins, the frame and the scroll bar, at least kListWidth.
int ListWidth(const QListWidget* list) {
    const QFontMetrics metrics(list->font());
    int widest = 0;
    // Both row formats FillList writes are measured for all 128 notes, so a change to FillList's
    // texts must be made here too.
    for (int note = 0; note < 128; ++note) {
        widest = std::max(widest,
                          metrics.horizontalAdvance(
                              CWarmUpDialog::tr("%1 音域外のため飛ばします").arg(NoteName(note))));
        widest = std::max(widest, metrics.horizontalAdvance(
                                      CWarmUpDialog::tr("%1: %2").arg(888).arg(NoteName(note))));
    }
    const QStyle* style = list->style();
    // The margin is applied on each side of the text, hence doubled below.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    const int pixels = widest + 2 * margin + 2 * list->frameWidth() +
                       style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    // Pixels to units, rounded up, and one more: each edge is rounded on
    // its own (DialogRect).
    const int unit = MeasureDialogBaseUnits(list->font()).x;
    // Dialog units are a quarter of the base unit, so units = pixels * 4 / unit rounded up; with
    // 200 pixels and a unit of 8 that is (800 + 7) / 8 = 100, plus 1 gives 101, which beats
    // kListWidth's 85.
    return std::max(kListWidth, (pixels * 4 + unit - 1) / unit + 1);
}

}  // namespace

// m_bLoading starts true, so the currentIndexChanged that addItem emits when it fills an empty
// combo reaches OnEdited and is ignored until Load clears the flag.
CWarmUpDialog::CWarmUpDialog(KeyboardView& view, QWidget* parent)
    : QDialog(parent), m_pView(&view) {
    setObjectName(QStringLiteral("warmUpDialog"));
    setWindowTitle(tr("ウォームアップ"));
    setFont(DialogFont());
    setModal(false);

    int row = 0;
    // addLabel places the caption in the current row without advancing it; the control helpers
    // advance `row` once their field is placed.
    auto addLabel = [this, &row](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setGeometry(RowRect(row, kLabelX, kLabelWidth));
        return label;
    };
    auto addCombo = [&](const QString& label, const char* name) {
        QLabel* caption = addLabel(label);
        auto* box = new QComboBox(this);
        caption->setBuddy(box);
        box->setAccessibleName(label);  // a combo box would be named by its value
        box->setObjectName(QLatin1String(name));
        box->setGeometry(RowRect(row++, kFieldX, kFieldWidth));
        // Every combo and spin box reports edits to OnEdited.
        connect(box, &QComboBox::currentIndexChanged, this, &CWarmUpDialog::OnEdited);
        return box;
    };
    auto addSpin = [&](const QString& label, const char* name, int low, int high,
                       const QString& suffix) {
        QLabel* caption = addLabel(label);
        auto* box = new QSpinBox(this);
        caption->setBuddy(box);
        box->setObjectName(QLatin1String(name));
        box->setRange(low, high);
        box->setSuffix(suffix);
        box->setGeometry(RowRect(row++, kFieldX, kFieldWidth));
        connect(box, &QSpinBox::valueChanged, this, &CWarmUpDialog::OnEdited);
        return box;
    };
    // A count with its unit in the count's number ("1 beat", "2 beats").
    auto addCountSpin = [&](const QString& label, const char* name, int low, int high,
                            const char* unit) {
        QSpinBox* box = addSpin(label, name, low, high, QString());
        // tr with n picks the plural form of the unit marked by QT_TR_N_NOOP, so the suffix
        // follows the value.
        auto showUnit = [box, unit](int n) { box->setSuffix(tr(unit, nullptr, n)); };
        // Sets the suffix for the initial value, before any change signal.
        showUnit(box->value());
        // The box is the context of the connection, so the lambda is dropped with the box.
        connect(box, &QSpinBox::valueChanged, box, showUnit);
        return box;
    };

    // The memory's name takes row 0, so the settings start at row 1.
    addLabel(tr("メモリ"));
    m_memory = new QLabel(this);
    m_memory->setObjectName(QStringLiteral("memory"));
    m_memory->setGeometry(RowRect(row++, kFieldX, kFieldWidth));

    using S = CWarmUpSettings;
    m_low = addCombo(tr("最低音"), "lowNote");
    m_high = addCombo(tr("最高音"), "highNote");
    // The combo index is the MIDI note number 0 to 127, which SettingsShown and Load use directly
    // as the note.
    for (int note = 0; note < 128; ++note) {
        m_low->addItem(NoteName(note));
        m_high->addItem(NoteName(note));
    }
    m_step = addCountSpin(tr("移調の幅"), "step", S::kMinStep, S::kMaxStep, QT_TR_N_NOOP(" 半音"));
    m_direction = addCombo(tr("方向"), "direction");
    for (const char* text : kDirectionTexts) m_direction->addItem(tr(text));
    m_repetitions = addCountSpin(tr("くり返し"), "repetitions", S::kMinRepetitions,
                                 S::kMaxRepetitions, QT_TR_N_NOOP(" 回"));
    m_gap = addCountSpin(tr("休み"), "gap", 0, S::kMaxGapBeats, QT_TR_N_NOOP(" 拍"));
    // 200 % plays the exercise twice as fast.
    m_tempo = addSpin(tr("テンポ"), "tempo", S::kMinTempo, S::kMaxTempo, tr(" %"));
    m_tempo->setSingleStep(5);
    m_cue = addCombo(tr("合図"), "cue");
    for (const char* text : kCueTexts) m_cue->addItem(tr(text));
    m_cueBeats = addCountSpin(tr("合図の長さ"), "cueBeats", S::kMinCueBeats, S::kMaxCueBeats,
                              QT_TR_N_NOOP(" 拍"));
    m_countIn =
        addCountSpin(tr("カウント"), "countIn", 0, S::kMaxCountInBeats, QT_TR_N_NOOP(" 拍"));

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("startingNotes"));
    // ListWidth reads the list's font and style, so the list exists before the window's size is
    // fixed.
    const int listWidth = ListWidth(m_list);
    // The window grows by as much as the list exceeds kListWidth: a list of 101 gives a window of
    // 236.
    const int dialogWidth = kDialogWidth + listWidth - kListWidth;
    setFixedSize(DialogSize(dialogWidth, kDialogHeight));
    auto* listLabel = new QLabel(tr("開始音"), this);
    listLabel->setGeometry(DialogRect(kListX, kRowY, listWidth, kRowHeight));
    // From the second row down to the last setting.
    const int listTop = kRowY + kRowPitch;
    // Eleven rows are used here (the memory and ten settings), so the last setting ends at 7 + 10
    // * 16 + 13 = 180 and the list runs from 23 to 180, above the status at 186.
    const int listBottom = kRowY + (row - 1) * kRowPitch + kRowHeight;
    m_list->setGeometry(DialogRect(kListX, listTop, listWidth, listBottom - listTop));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Focus never enters the list; its current row is set only by Refresh.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setAccessibleName(listLabel->text());  // a list takes no name from a buddy

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setGeometry(DialogRect(kLabelX, kStatusY, dialogWidth - 2 * kLabelX, kRowHeight));

    m_start = new QPushButton(tr("開始"), this);
    m_start->setObjectName(QStringLiteral("startStop"));
    m_start->setGeometry(DialogRect(kLabelX, kButtonY, kButtonWidth, kButtonHeight));
    // Neither button becomes the default on focus, so Enter in a field neither starts nor closes.
    m_start->setAutoDefault(false);
    connect(m_start, &QPushButton::clicked, this, &CWarmUpDialog::StartStop);
    m_close = new QPushButton(tr("閉じる"), this);
    m_close->setObjectName(QStringLiteral("close"));
    m_close->setGeometry(
        DialogRect(dialogWidth - kLabelX - kButtonWidth, kButtonY, kButtonWidth, kButtonHeight));
    m_close->setAutoDefault(false);
    // Closing goes through reject, which stops a run first.
    connect(m_close, &QPushButton::clicked, this, &CWarmUpDialog::reject);

    // Space and Esc reach the window whichever control has the focus.
    installEventFilter(this);
    // Only the widgets that exist at this point get the filter, so a control added later must
    // install it too.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

    connect(&view, &KeyboardView::modeChanged, this, &CWarmUpDialog::Refresh);
    connect(&view, &KeyboardView::warmUpChanged, this, &CWarmUpDialog::Refresh);
    connect(&view, &KeyboardView::viewRedrawn, this, &CWarmUpDialog::Refresh);
    // The view's Space toggles the run through this window only while the window is shown.
    connect(&view, &KeyboardView::warmUpStartStop, this, [this] {
        if (isVisible()) StartStop();
    });

    Load();
    FitDialogTexts(this);
}

// The object name set in the constructor finds the earlier window; reject only hides it, so each
// parent keeps one window that is shown again.
CWarmUpDialog* CWarmUpDialog::RunCommand(QWidget* parent, KeyboardView& view) {
    auto* dialog = parent->findChild<CWarmUpDialog*>(QStringLiteral("warmUpDialog"),
                                                     Qt::FindDirectChildrenOnly);
    if (!dialog) dialog = new CWarmUpDialog(view, parent);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

// Brings the controls up to date before the window reappears.
void CWarmUpDialog::showEvent(QShowEvent* event) {
    Refresh();
    QDialog::showEvent(event);
}

// The note combos' indexes are note numbers and the enum combos' indexes are enum values, so this
// is the inverse of Load.
CWarmUpSettings CWarmUpDialog::SettingsShown() const {
    CWarmUpSettings s;
    s.m_nLowNote = m_low->currentIndex();
    s.m_nHighNote = m_high->currentIndex();
    s.m_nStep = m_step->value();
    s.m_direction = WarmUpDirection(m_direction->currentIndex());
    s.m_nRepetitions = m_repetitions->value();
    s.m_nGapBeats = m_gap->value();
    s.m_nTempoPercent = m_tempo->value();
    s.m_cue = WarmUpCue(m_cue->currentIndex());
    s.m_nCueBeats = m_cueBeats->value();
    s.m_nCountInBeats = m_countIn->value();
    return s;
}

// The memory label counts from 1: memory 0 shows as 1. After Load, m_nMemory and m_shown equal the
// view's state, so the closing Refresh does not call Load again.
void CWarmUpDialog::Load() {
    m_nMemory = m_pView->Perf().SelectedMemory();
    const CPhrase& memory = m_pView->Perf().MemoryPhrase(m_nMemory);
    m_shown = memory.m_warmUp;
    m_bLoading = true;
    m_low->setCurrentIndex(m_shown.m_nLowNote);
    m_high->setCurrentIndex(m_shown.m_nHighNote);
    m_step->setValue(m_shown.m_nStep);
    m_direction->setCurrentIndex(int(m_shown.m_direction));
    m_repetitions->setValue(m_shown.m_nRepetitions);
    m_gap->setValue(m_shown.m_nGapBeats);
    m_tempo->setValue(m_shown.m_nTempoPercent);
    m_cue->setCurrentIndex(int(m_shown.m_cue));
    m_cueBeats->setValue(m_shown.m_nCueBeats);
    m_countIn->setValue(m_shown.m_nCountInBeats);
    m_bLoading = false;
    m_memory->setText(memory.m_strName.isEmpty()
                          ? tr("メモリ%1").arg(m_nMemory + 1)
                          : tr("メモリ%1 %2").arg(m_nMemory + 1).arg(memory.m_strName));
    Refresh();
}

void CWarmUpDialog::OnEdited() {
    // Ignores changes made by Load or by the range fix below.
    if (m_bLoading) return;
    // The range stays a range: the other end follows the one moved past it.
    if (m_low->currentIndex() > m_high->currentIndex()) {
        m_bLoading = true;
        if (sender() == m_low)
            m_high->setCurrentIndex(m_low->currentIndex());
        else
            m_low->setCurrentIndex(m_high->currentIndex());
        m_bLoading = false;
    }
    // The cue length applies only with a cue and cannot change during a run.
    m_cueBeats->setEnabled(m_cue->currentIndex() != int(WarmUpCue::None) &&
                           !m_pView->Perf().WarmUp().IsRunning());
    const CWarmUpSettings s = SettingsShown();
    // Invalid settings stay in the controls but are not stored; m_shown keeps the last stored
    // ones, which still match the memory, so Refresh does not reload over them.
    if (!s.IsValid() || s == m_shown) return;
    m_shown = s;
    m_pView->Perf().SetWarmUpSettings(m_nMemory, s);
    Refresh();
}

void CWarmUpDialog::Refresh() {
    const CWarmUpRunner& warmUp = m_pView->Perf().WarmUp();
    const bool running = warmUp.IsRunning();
    // Another memory selected, or the memory's settings changed under the
    // window (a document was opened): show them.
    if (!running && (m_pView->Perf().SelectedMemory() != m_nMemory ||
                     m_pView->Perf().MemoryPhrase(m_nMemory).m_warmUp != m_shown)) {
        Load();
        return;
    }
    // Every setting but the cue length, which also depends on the cue.
    for (QWidget* w : {static_cast<QWidget*>(m_low), static_cast<QWidget*>(m_high),
                       static_cast<QWidget*>(m_step), static_cast<QWidget*>(m_direction),
                       static_cast<QWidget*>(m_repetitions), static_cast<QWidget*>(m_gap),
                       static_cast<QWidget*>(m_tempo), static_cast<QWidget*>(m_cue),
                       static_cast<QWidget*>(m_countIn)})
        w->setEnabled(!running);
    m_cueBeats->setEnabled(!running && m_cue->currentIndex() != int(WarmUpCue::None));

    // A run shows its own plan; otherwise the plan is built from the shown settings and the
    // memory's phrase.
    const CWarmUpPlan plan =
        running ? warmUp.Plan() : CWarmUpPlan(m_shown, m_pView->Perf().MemoryPhrase(m_nMemory));
    FillList(plan);
    m_start->setText(running ? tr("停止") : tr("開始"));
    // While running the button stops; otherwise it starts only when the performance allows it and
    // at least one step plays.
    m_start->setEnabled(running || (m_pView->Perf().CanStartWarmUp() && plan.PlayedSteps() > 0));

    const int step = warmUp.CurrentStep();
    // CurrentStep indexes the plan's steps, which are the list's rows one to one; a negative step
    // during a run is the count-in.
    if (running && step >= 0) {
        const WarmUpStep& s = plan.Steps()[size_t(step)];
        m_list->setCurrentRow(step);
        m_list->scrollToItem(m_list->item(step));
        // The count over which the step number is shown is that of played steps, skipped ones
        // excluded.
        m_status->setText(tr("%1/%2: %3 を演奏しています")
                              .arg(s.nNumber)
                              .arg(plan.PlayedSteps())
                              .arg(NoteName(s.nStartNote)));
    } else if (running) {
        m_list->clearSelection();
        m_status->setText(tr("カウントしています"));
    } else {
        m_list->clearSelection();
        m_status->setText(IdleStatus(plan));
    }
}

// The first reason that applies is shown: with no MIDI output open that is reported even when the
// memory is also empty.
QString CWarmUpDialog::IdleStatus(const CWarmUpPlan& plan) const {
    if (!m_pView->Perf().IsMidiOutOpen()) return tr("MIDI 出力が開いていません");
    if (m_pView->Perf().IsRecording()) return tr("録音中は始められません");
    if (m_pView->Perf().MemoryPhrase(m_nMemory).m_nCount <= 0) return tr("メモリが空です");
    if (plan.PlayedSteps() == 0) return tr("音域に収まる開始音がありません");
    return tr("%1 ステップ、%2　Space: 開始/停止")
        .arg(plan.PlayedSteps())
        .arg(DurationText(plan.DurationMicros()));
}

// Played steps read "number: note"; skipped ones get the skip text in the disabled text colour.
void CWarmUpDialog::FillList(const CWarmUpPlan& plan) {
    const std::vector<WarmUpStep>& steps = plan.Steps();
    QStringList texts;
    for (const WarmUpStep& s : steps)
        texts << (s.bPlayed ? tr("%1: %2").arg(s.nNumber).arg(NoteName(s.nStartNote))
                            : tr("%1 音域外のため飛ばします").arg(NoteName(s.nStartNote)));
    // Refresh runs on each redraw of the view, and clearing the list would lose its current row
    // and scroll, so unchanged texts leave the list as it is.
    bool same = m_list->count() == texts.size();
    for (int i = 0; same && i < texts.size(); ++i) same = m_list->item(i)->text() == texts[i];
    if (same) return;
    // The list's signals are blocked while it is rebuilt.
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (size_t i = 0; i < steps.size(); ++i) {
        auto* item = new QListWidgetItem(texts[qsizetype(i)], m_list);
        if (!steps[i].bPlayed)
            item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
    }
}

// Toggles through the performance and shows the new state at once.
void CWarmUpDialog::StartStop() {
    if (m_pView->Perf().WarmUp().IsRunning())
        m_pView->Perf().StopWarmUp();
    else
        m_pView->Perf().StartWarmUp();
    Refresh();
}

// The run stops before the window hides.
void CWarmUpDialog::reject() {
    m_pView->Perf().StopWarmUp();
    QDialog::reject();
}

// Only unmodified key presses that are not auto-repeats count, so holding Space toggles once.
// Space is taken from every control, so it never presses a focused button or edits a box.
bool CWarmUpDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier && !key->isAutoRepeat()) {
            if (key->key() == Qt::Key_Space) {
                StartStop();
                return true;
            }
            // Esc stops a run and leaves the window open; without a run it
            // closes the window as in any dialog.
            if (key->key() == Qt::Key_Escape && m_pView->Perf().WarmUp().IsRunning()) {
                m_pView->Perf().StopWarmUp();
                Refresh();
                return true;
            }
        }
    }
    // Esc without a run passes on, and the dialog's own Esc handling closes it through reject.
    return QDialog::eventFilter(watched, event);
}
