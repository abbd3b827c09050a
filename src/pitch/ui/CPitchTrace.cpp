#include "pitch/ui/CPitchTrace.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "pitch/CPitchTake.h"
#include "tuning/PitchRule.h"

namespace {

const QColor kBackground(255, 255, 255);
const QColor kGrid(232, 234, 240);
const QColor kLabel(130, 130, 140);
const QColor kFrame(160, 160, 160);
constexpr double kSemitone = 1.0 / 12.0;  // in log2 Hz
constexpr double kMinSpan = 7.0 * kSemitone;
constexpr double kMargin = 1.5 * kSemitone;
constexpr double kLabelWidth = 40.0;

double Log2(double hz) { return std::log2(hz); }

// Where the voice is drawn: in its target's octave, if it has one.
double VoicePitch(const PitchReading& r) {
    return Log2(r.frequency) - (r.HasTarget() ? r.octave : 0);
}

}  // namespace

CPitchTrace::CPitchTrace(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pitchTrace"));
    setMinimumSize(360, 160);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_dLow = Log2(440.0) - kMinSpan / 2;
    m_dHigh = Log2(440.0) + kMinSpan / 2;
}

void CPitchTrace::SetTake(const CPitchTake* take) {
    m_pTake = take;
    Refresh();
}

void CPitchTrace::SetPitchInputs(const PitchInputs& inputs) { m_inputs = inputs; }

QRect CPitchTrace::Plot() const {
    return QRect(int(kLabelWidth), 4, width() - int(kLabelWidth) - 6, height() - 8);
}

int CPitchTrace::XForTime(double ms) const {
    const QRect p = Plot();
    const double f = (ms - (m_dEndMs - kSpanMs)) / kSpanMs;
    return p.left() + int(std::lround(f * (p.width() - 1)));
}

int CPitchTrace::YForFrequency(double hz) const {
    const QRect p = Plot();
    const double f = (Log2(hz) - m_dLow) / (m_dHigh - m_dLow);
    return p.bottom() - int(std::lround(f * (p.height() - 1)));
}

void CPitchTrace::Refresh() {
    FollowData();
    update();
}

void CPitchTrace::FollowData() {
    if (!m_pTake || m_pTake->Empty()) return;
    m_dEndMs = std::max(kSpanMs, m_pTake->LastTimeMs());
    double lo = 1e9, hi = -1e9;
    for (size_t i = m_pTake->FirstAtOrAfter(m_dEndMs - kSpanMs); i < m_pTake->Size(); ++i) {
        const PitchReading r = m_pTake->At(i);
        if (r.HasTarget()) {
            lo = std::min(lo, Log2(r.targetFrequency));
            hi = std::max(hi, Log2(r.targetFrequency));
        }
        if (r.Voiced()) {
            lo = std::min(lo, VoicePitch(r));
            hi = std::max(hi, VoicePitch(r));
        }
    }
    if (lo > hi) return;  // nothing to show: the axis stays
    // The axis stays while what is shown fits; otherwise it is laid afresh
    // around it (no creeping along with every frame).
    if (lo >= m_dLow + kSemitone / 2 && hi <= m_dHigh - kSemitone / 2) return;
    lo -= kMargin;
    hi += kMargin;
    if (hi - lo < kMinSpan) {
        const double centre = (lo + hi) / 2;
        lo = centre - kMinSpan / 2;
        hi = centre + kMinSpan / 2;
    }
    m_dLow = lo;
    m_dHigh = hi;
}

void CPitchTrace::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(rect(), kBackground);
    const QRect plot = Plot();

    // A faint line and a name for every note of the temperament in view.
    QFont small = font();
    small.setPixelSize(10);
    p.setFont(small);
    const double low = std::exp2(m_dLow), high = std::exp2(m_dHigh);
    const int first = NearestNote(low, m_inputs), last = NearestNote(high, m_inputs);
    const int labelEvery = (last - first) > 14 ? 2 : 1;
    for (int n = first; n <= last; ++n) {
        const double hz =
            NoteFrequency(n, m_inputs.baseFrequency, m_inputs.cents.data(), m_inputs.shift);
        const int y = YForFrequency(hz);
        if (y < plot.top() || y > plot.bottom()) continue;
        p.fillRect(plot.left(), y, plot.width(), 1, kGrid);
        if (n % labelEvery == 0) {
            p.setPen(kLabel);
            p.drawText(QRect(0, y - 7, int(kLabelWidth) - 4, 14), Qt::AlignRight | Qt::AlignVCenter,
                       NoteName(n));
        }
    }

    if (m_pTake && !m_pTake->Empty()) {
        p.setClipRect(plot);
        const size_t begin = m_pTake->FirstAtOrAfter(m_dEndMs - kSpanMs);
        // The targets: one line for each run of readings with one target.
        size_t i = begin;
        while (i < m_pTake->Size()) {
            const PitchReading r = m_pTake->At(i);
            size_t j = i + 1;
            double endMs = r.timeMs;
            while (j < m_pTake->Size()) {
                const PitchReading n = m_pTake->At(j);
                if (n.targetNote != r.targetNote || n.played != r.played) break;
                endMs = n.timeMs;
                ++j;
            }
            if (r.HasTarget()) {
                const int y = YForFrequency(r.targetFrequency);
                const int x0 = XForTime(r.timeMs), x1 = XForTime(endMs);
                p.fillRect(x0, y - 1, std::max(1, x1 - x0 + 1), 3,
                           r.played ? kPlayedTarget : kNearestTarget);
            }
            i = j;
        }
        // The voice: a curve through the voiced frames, broken where the
        // voice stops; at most a few points per pixel column.
        p.setPen(QPen(kVoice, 2));
        QPolygon curve;
        int lastX = -1, lastY = -1;
        auto flush = [&] {
            if (curve.size() > 1) p.drawPolyline(curve);
            if (curve.size() == 1) p.fillRect(curve[0].x() - 1, curve[0].y() - 1, 2, 2, kVoice);
            curve.clear();
            lastX = -1;
        };
        for (size_t k = begin; k < m_pTake->Size(); ++k) {
            const PitchReading r = m_pTake->At(k);
            if (!r.Voiced()) {
                flush();
                continue;
            }
            const int x = XForTime(r.timeMs);
            const int y = YForFrequency(std::exp2(VoicePitch(r)));
            if (x == lastX && std::abs(y - lastY) < 2) continue;
            curve << QPoint(x, y);
            lastX = x;
            lastY = y;
        }
        flush();
        p.setClipping(false);
    }
    p.setPen(kFrame);
    p.drawRect(plot.adjusted(0, 0, -1, -1));
}
