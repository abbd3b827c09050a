/*
 * Keeps the meter face's state (note, caption inputs, whether a voice is heard, the cents, or a
 * no-input text) and repaints from it on demand. Each Show call overwrites that state and
 * schedules a repaint, and paintEvent draws the note, caption, number and needle from it every
 * time. The coloured scale is drawn once into a pixmap by DrawScale and redrawn only when the
 * widget's size or the tolerances change. Cents map to pixels linearly across ±kRangeCents,
 * clamped at the ends.
 */
#include "pitch/ui/CPitchNeedle.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

const QColor kNeedleBackground(250, 250, 250);
const QColor kInk(30, 30, 30);
const QColor kFaint(120, 120, 120);

QFont Font(const QFont& base, int pixels, bool bold) {
    QFont f = base;
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

}  // namespace

CPitchNeedle::CPitchNeedle(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pitchNeedle"));
    setMinimumSize(300, 130);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPitchNeedle::SetTolerances(double greenCents, double amberCents) {
    m_dGreen = greenCents;
    // Amber is raised to at least green so the amber band never lies inside the green one; green
    // 10 with amber 5 gives amber 10 and no amber band at all.
    m_dAmber = std::max(amberCents, greenCents);
    update();
}

void CPitchNeedle::ShowReading(const QString& note, bool played, int octave, double cents) {
    // The skip applies only while a voice is already on the needle, so the first reading after
    // ShowTarget, ShowNothing or ShowNoInput always repaints.
    if (m_bVoice && m_strNoInput.isEmpty() && note == m_strNote && played == m_bPlayed &&
        octave == m_nOctave && std::abs(cents - m_dCents) < 0.05)
        return;  // nothing a person could see has changed
    m_strNoInput.clear();
    m_strNote = note;
    m_bPlayed = played;
    m_nOctave = octave;
    m_bVoice = true;
    m_dCents = cents;
    update();
}

void CPitchNeedle::ShowTarget(const QString& note, bool played) {
    m_strNoInput.clear();
    m_strNote = note;
    m_bPlayed = played;
    m_nOctave = 0;
    m_bVoice = false;
    update();
}

void CPitchNeedle::ShowNothing() {
    // With the note cleared, CaptionText returns empty and the big note shows a dash, so the stale
    // played flag and octave are never seen.
    m_strNoInput.clear();
    m_strNote.clear();
    m_bVoice = false;
    update();
}

void CPitchNeedle::ShowNoInput(const QString& text) {
    m_strNoInput = text;
    m_strNote.clear();
    m_bVoice = false;
    update();
}

QColor CPitchNeedle::ZoneColor(double cents, double greenCents, double amberCents) {
    // Both bounds are inclusive: with green 5 and amber 15, 5.0 is green, 15.0 amber and 15.1 red.
    const double a = std::abs(cents);
    if (a <= greenCents) return kGreen;
    if (a <= amberCents) return kAmber;
    return kRed;
}

QRect CPitchNeedle::ScaleRect() const {
    const int margin = 16;
    return QRect(margin, height() - 44, width() - 2 * margin, 22);
}

int CPitchNeedle::XForCents(double cents) const {
    const QRect r = ScaleRect();
    // With a 300-pixel widget the scale is 268 wide from x 16: −50 gives 16, 0 gives 16 +
    // lround(133.5) = 150, +50 gives 283, and anything beyond ±50 pins to an end.
    const double c = std::clamp(cents, -kRangeCents, kRangeCents);
    return r.left() + int(std::lround((c + kRangeCents) / (2.0 * kRangeCents) * (r.width() - 1)));
}

QString CPitchNeedle::NumberText() const {
    if (!NeedleShown()) return QStringLiteral("—");
    // A true minus sign, and no "-0.0".
    const double shown = std::round(m_dCents * 10.0) / 10.0;
    QString text = QString::number(std::abs(shown), 'f', 1);
    if (shown > 0.0) text.prepend(QLatin1Char('+'));
    if (shown < 0.0) text.prepend(QChar(0x2212));
    return text;
}

QString CPitchNeedle::CaptionText() const {
    if (m_strNote.isEmpty()) return QString();
    // The octave part is added only while a voice is heard and lies whole octaves off; a negative
    // octave is passed as a positive count so the plural form reads right.
    QString text = m_bPlayed ? tr("鍵盤の音") : tr("いちばん近い音");
    if (m_bVoice && m_nOctave != 0) {
        text += tr("・");
        text += m_nOctave > 0 ? tr("%n オクターブ上", nullptr, m_nOctave)
                              : tr("%n オクターブ下", nullptr, -m_nOctave);
    }
    return text;
}

void CPitchNeedle::DrawScale() {
    // Zones, a frame, ticks every 10 cents, labels at -50, 0 and +50; the
    // pixmap reaches 22 pixels below the scale for the ticks and labels.
    const QRect scale = ScaleRect();
    // The pixmap is placed at the scale's top left and extends 22 pixels below it for the ticks
    // and labels.
    m_scale = QPixmap(scale.width(), scale.height() + 22);
    m_scale.fill(kNeedleBackground);
    QPainter p(&m_scale);
    for (int x = 0; x < scale.width(); ++x) {
        // Each pixel column is mapped back to cents so it takes its zone's colour, lightened so
        // the full-colour needle stands out.
        const double c = (double(x) / (scale.width() - 1)) * 2.0 * kRangeCents - kRangeCents;
        p.fillRect(x, 0, 1, scale.height(), ZoneColor(c, m_dGreen, m_dAmber).lighter(160));
    }
    p.setPen(kFaint);
    p.drawRect(0, 0, scale.width() - 1, scale.height() - 1);
    p.setFont(Font(font(), 11, false));
    for (int c = -50; c <= 50; c += 10) {
        // XForCents gives widget coordinates; subtracting the scale's left edge turns them into
        // pixmap coordinates.
        const int x = XForCents(c) - scale.left();
        p.fillRect(x, scale.height(), 1, c % 50 == 0 ? 6 : 3, kFaint);
        if (c % 50 == 0) {
            const QString label = c == 0 ? QStringLiteral("0")
                                         : (c > 0 ? QStringLiteral("+50") : QStringLiteral("−50"));
            // The 40-pixel label box is centred on its tick but clamped so the −50 and +50 labels
            // stay inside the pixmap.
            const int left = std::clamp(x - 20, 0, scale.width() - 40);
            p.drawText(QRect(left, scale.height() + 5, 40, 14), Qt::AlignCenter, label);
        }
    }
    // Width, height and both tolerances are packed into one QRectF so paintEvent can tell with a
    // single comparison whether the cached scale still fits.
    m_scaleKey = QRectF(scale.width(), scale.height(), m_dGreen, m_dAmber);
}

void CPitchNeedle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(rect(), kNeedleBackground);

    // The note and what it is.
    const int top = 6;
    p.setPen(kInk);
    p.setFont(Font(font(), 34, true));
    const QRect noteRect(16, top, width() / 2 - 16, 40);
    p.drawText(noteRect, Qt::AlignLeft | Qt::AlignVCenter,
               m_strNote.isEmpty() ? QStringLiteral("—") : m_strNote);
    p.setFont(Font(font(), 13, false));
    p.setPen(kFaint);
    p.drawText(QRect(16, top + 42, width() / 2 + 60, 20), Qt::AlignLeft | Qt::AlignVCenter,
               CaptionText());

    // The deviation.
    const QRect numberRect(width() / 2, top, width() / 2 - 16, 44);
    p.setFont(Font(font(), 13, false));
    const QString unit = tr("セント");
    // Measured in the unit's own 13-pixel font, so the larger number, right-aligned, ends 4 pixels
    // left of the unit.
    const int unitWidth = p.fontMetrics().horizontalAdvance(unit) + 4;
    p.drawText(numberRect, Qt::AlignRight | Qt::AlignBottom, unit);
    p.setFont(Font(font(), 36, true));
    // Without a needle the number is a dash in grey rather than a zone colour.
    p.setPen(NeedleShown() ? ZoneColor(m_dCents, m_dGreen, m_dAmber) : kFaint);
    p.drawText(numberRect.adjusted(0, 0, -unitWidth, 0), Qt::AlignRight | Qt::AlignBottom,
               NumberText());

    // The scale: drawn once for a size and tolerances.
    const QRect scale = ScaleRect();
    if (m_scale.isNull() || m_scaleKey != QRectF(scale.width(), scale.height(), m_dGreen, m_dAmber))
        DrawScale();
    p.drawPixmap(scale.left(), scale.top(), m_scale);
    if (!m_strNoInput.isEmpty()) {
        p.setPen(kInk);
        p.setFont(Font(font(), 15, true));
        // The no-input text sits in a band just above the scale, and the return leaves the needle
        // undrawn.
        p.drawText(scale.adjusted(0, -34, 0, -24), Qt::AlignCenter, m_strNoInput);
        return;
    }
    if (NeedleShown()) {
        const int x = XForCents(m_dCents);
        const QColor colour = ZoneColor(m_dCents, m_dGreen, m_dAmber);
        // A dark bar 7 pixels wide, then a 5-pixel core in the zone colour over it, leaves a
        // one-pixel outline reaching 8 pixels above and below the scale.
        p.fillRect(x - 3, scale.top() - 8, 7, scale.height() + 16, kInk);
        p.fillRect(x - 2, scale.top() - 7, 5, scale.height() + 14, colour);
    }
}
