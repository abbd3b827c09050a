#include "base/ui/DialogLayout.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <functional>

namespace {

// The smallest face a text is drawn in: below it, a control or its dialog
// grows instead.
constexpr int kSmallestPixelSize = 10;

// a * b / c rounded to the nearest integer, halves away from zero, as the
// original platform's dialog mapping rounds.
int MulDiv(int a, int b, int c) {
    const long long p = 2LL * a * b;
    return int(p >= 0 ? (p + c) / (2LL * c) : (p - c) / (2LL * c));
}

// The texts a control shows that must fit it: labels with plain or rich text
// (not pictures), check boxes and radio buttons.
bool HoldsFittingText(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) return !label->text().isEmpty();
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
        return !static_cast<QAbstractButton*>(w)->text().isEmpty();
    return false;
}

// The size the control's text needs. A check box's size hint adds the
// style's padding above and below, which a row of the layout need not have:
// its height is the text's or the indicator's.
QSize Need(QWidget* w) {
    const QSize hint = w->sizeHint();
    if (qobject_cast<QLabel*>(w)) return hint;
    const int indicator = w->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, w);
    return QSize(hint.width(), std::max(w->fontMetrics().height(), indicator));
}

bool Fits(QWidget* w) {
    const QSize need = Need(w);
    return need.width() <= w->width() && need.height() <= w->height();
}

// `wanted` lies inside the parent and touches no visible sibling that the
// control did not touch already.
bool HasRoom(QWidget* w, const QRect& wanted) {
    QWidget* parent = w->parentWidget();
    if (!parent || !parent->rect().contains(wanted)) return false;
    for (QObject* o : parent->children()) {
        auto* sibling = qobject_cast<QWidget*>(o);
        if (!sibling || sibling == w || sibling->isWindow() || sibling->isHidden()) continue;
        const QRect other = sibling->geometry();
        if (other.intersects(wanted) && !other.intersects(w->geometry())) return false;
    }
    return true;
}

// Wider on the side the text's alignment leaves free: a left-aligned text
// grows to the right, a right-aligned one to the left, a centred one both
// ways; or, with `otherSide`, on the side it is aligned to (a left-aligned
// text moves left), where a centred one cannot grow.
bool GrowToText(QWidget* w, bool otherSide = false) {
    const int need = Need(w).width();
    const QRect now = w->geometry();
    if (need <= now.width() || Need(w).height() > now.height()) return false;
    Qt::Alignment align = Qt::AlignLeft;
    if (auto* label = qobject_cast<QLabel*>(w)) align = label->alignment();
    if (w->layoutDirection() == Qt::RightToLeft && !(align & Qt::AlignHCenter))
        align = (align & Qt::AlignRight) ? Qt::AlignLeft : Qt::AlignRight;
    if (otherSide) {
        if (align & Qt::AlignHCenter) return false;
        align = (align & Qt::AlignRight) ? Qt::AlignLeft : Qt::AlignRight;
    }
    const int extra = need - now.width();
    QRect wanted = now;
    if (align & Qt::AlignRight)
        wanted.setLeft(now.left() - extra);
    else if (align & Qt::AlignHCenter)
        wanted.adjust(-(extra / 2), 0, extra - extra / 2, 0);
    else
        wanted.setRight(now.right() + extra);
    if (!HasRoom(w, wanted)) return false;
    w->setGeometry(wanted);
    return true;
}

// The last resort for a control that lies on its dialog: the dialog grows
// by what the text still lacks, as if a column that wide were put in at the
// control's right edge. Controls right of it move over, controls across it
// widen, and the control takes the column. Example: a check box 20 px too
// narrow at x 24..119 makes its dialog 20 px wider, the controls from x 120
// on move 20 px right, and a list across the dialog grows by 20 px.
void WidenDialogFor(QWidget* w) {
    QWidget* dialog = w->parentWidget();
    if (!dialog || !dialog->isWindow()) return;
    const int extra = Need(w).width() - w->width();
    if (extra <= 0) return;
    const int column = w->geometry().right() + 1;
    for (QObject* o : dialog->children()) {
        auto* sibling = qobject_cast<QWidget*>(o);
        if (!sibling || sibling == w || sibling->isWindow()) continue;
        QRect g = sibling->geometry();
        if (g.left() >= column)
            g.translate(extra, 0);
        else if (g.right() >= column)
            g.setRight(g.right() + extra);
        sibling->setGeometry(g);
    }
    w->setGeometry(w->geometry().adjusted(0, 0, extra, 0));
    if (dialog->minimumWidth() == dialog->maximumWidth())
        dialog->setFixedWidth(dialog->width() + extra);
    else
        dialog->resize(dialog->width() + extra, dialog->height());
}

void ShrinkUntil(QWidget* w, const std::function<bool()>& fits) {
    QFont font = w->font();
    int size = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    while (!fits() && size > kSmallestPixelSize) {
        font.setPixelSize(--size);
        w->setFont(font);
    }
}

}  // namespace

QFont DialogFont() {
    const QString preferred = QStringLiteral("ＭＳ Ｐゴシック");
    QFont font(QFontDatabase::hasFamily(preferred) ? preferred : QStringLiteral("IPAPGothic"));
    font.setPixelSize(12);
    return font;
}

DialogBaseUnits MeasureDialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters / 26 + 1) / 2, metrics.ascent() + metrics.descent()};
}

QRect DialogRect(const QFont& font, int x, int y, int cx, int cy) {
    const DialogBaseUnits b = MeasureDialogBaseUnits(font);
    const int left = MulDiv(x, b.x, 4);
    const int top = MulDiv(y, b.y, 8);
    const int right = MulDiv(x + cx, b.x, 4);
    const int bottom = MulDiv(y + cy, b.y, 8);
    return QRect(left, top, right - left, bottom - top);
}

QSize DialogSize(const QFont& font, int cx, int cy) {
    const DialogBaseUnits b = MeasureDialogBaseUnits(font);
    return QSize(MulDiv(cx, b.x, 4), MulDiv(cy, b.y, 8));
}

QRect DialogRect(int x, int y, int cx, int cy) { return DialogRect(DialogFont(), x, y, cx, cy); }

QSize DialogSize(int cx, int cy) { return DialogSize(DialogFont(), cx, cy); }

void FitDialogTexts(QWidget* dialog) {
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (w->isWindow() || !HoldsFittingText(w)) continue;
        // Measured as it will be drawn: with its style sheet's frame.
        w->ensurePolished();
        if (Fits(w)) continue;
        if (GrowToText(w)) continue;
        ShrinkUntil(w, [w] { return Fits(w); });
        if (Fits(w) || GrowToText(w) || GrowToText(w, true)) continue;
        WidenDialogFor(w);
    }
}

void FitCellFont(QLabel* cell, const QString& widest) {
    cell->ensurePolished();
    auto fits = [cell, &widest] {
        const QFontMetrics metrics(cell->font());
        // The room the label draws in: inside its frame and margin, less the
        // indent on the side it aligns to (a framed label's default indent
        // is half an "x").
        int indent = cell->indent();
        if (indent < 0)
            indent = cell->frameWidth() > 0 ? metrics.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
        const QRect room = cell->contentsRect().adjusted(cell->margin(), cell->margin(),
                                                         -cell->margin(), -cell->margin());
        const QSize need = metrics.boundingRect(room, int(cell->alignment()), widest).size();
        const bool sideIndent = cell->alignment() & (Qt::AlignLeft | Qt::AlignRight);
        return need.width() + (sideIndent ? indent : 0) <= room.width() &&
               need.height() <= room.height();
    };
    ShrinkUntil(cell, fits);
}
