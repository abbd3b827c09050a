#include "pitch/ui/CPitchTrace.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/NoteName.h"
#include "pitch/CPitchTake.h"
#include "tuning/PitchRule.h"

namespace {

const QColor kTraceBackground(255, 255, 255);
const QColor kGrid(232, 234, 240);
const QColor kLabel(130, 130, 140);
const QColor kFrame(160, 160, 160);
constexpr double kSemitone = 1.0 / 12.0;  // in log2 Hz
constexpr double kMinSpan = 7.0 * kSemitone;
constexpr double kMargin = 1.5 * kSemitone;
constexpr int kLabelWidth = 40;
// The whole view is measured again once a second of sound (so the axis can
// close in again after a leap); in between only what is new.
constexpr double kRelayoutMs = 1000.0;

}  // namespace

CPitchTrace::CPitchTrace(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pitchTrace"));
    setMinimumSize(360, 160);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_dLow = std::log2(440.0) - kMinSpan / 2;
    m_dHigh = std::log2(440.0) + kMinSpan / 2;
}

void CPitchTrace::SetTake(const CPitchTake* take) {
    m_pTake = take;
    m_dCheckedMs = -1e300;
    m_dMeasuredMs = -1e300;
    Refresh();
}

void CPitchTrace::SetPitchInputs(const PitchInputs& inputs) {
    if (inputs.baseFrequency == m_inputs.baseFrequency && inputs.cents == m_inputs.cents &&
        inputs.shift == m_inputs.shift)
        return;
    m_inputs = inputs;
    m_grid = QPixmap();
}

QRect CPitchTrace::Plot() const {
    return QRect(kLabelWidth, 4, width() - kLabelWidth - 6, height() - 8);
}

int CPitchTrace::XForTime(double ms) const {
    const QRect p = Plot();
    const double f = (ms - (m_dEndMs - kSpanMs)) / kSpanMs;
    return p.left() + int(std::lround(f * (p.width() - 1)));
}

int CPitchTrace::YForPitch(double log2Hz) const {
    const QRect p = Plot();
    const double f = (log2Hz - m_dLow) / (m_dHigh - m_dLow);
    return p.bottom() - int(std::lround(f * (p.height() - 1)));
}

int CPitchTrace::YForFrequency(double hz) const { return YForPitch(std::log2(hz)); }

void CPitchTrace::Refresh() {
    FollowData();
    update();
}

void CPitchTrace::FollowData() {
    if (!m_pTake || m_pTake->Empty()) {
        m_dCheckedMs = -1e300;
        return;
    }
    m_dEndMs = std::max(kSpanMs, m_pTake->LastTimeMs());
    const double startMs = m_dEndMs - kSpanMs;
    const bool again = m_dEndMs - m_dMeasuredMs >= kRelayoutMs || m_dCheckedMs < startMs;
    double lo = 1e9, hi = -1e9;
    for (size_t i = m_pTake->FirstAtOrAfter(again ? startMs : m_dCheckedMs + 0.05);
         i < m_pTake->Size(); ++i) {
        const TracePoint p = m_pTake->PointAt(i);
        for (float v : {p.voice, p.target})
            if (!std::isnan(v)) {
                lo = std::min(lo, double(v));
                hi = std::max(hi, double(v));
            }
    }
    m_dCheckedMs = m_pTake->LastTimeMs();
    if (again) m_dMeasuredMs = m_dEndMs;
    if (lo > hi) return;  // nothing to show: the axis stays
    // The axis stays while what is shown fits (no creeping along with every
    // frame), and closes in only when it shows far more than there is.
    const bool fits = lo >= m_dLow + kSemitone / 2 && hi <= m_dHigh - kSemitone / 2;
    const bool loose =
        again && (m_dHigh - m_dLow) > 2.0 * std::max(kMinSpan, hi - lo + 2 * kMargin);
    if (fits && !loose) return;
    if (!again) {  // a new extreme: lay the axis around all that is shown
        m_dMeasuredMs = -1e300;
        FollowData();
        return;
    }
    lo -= kMargin;
    hi += kMargin;
    if (hi - lo < kMinSpan) {
        const double centre = (lo + hi) / 2;
        lo = centre - kMinSpan / 2;
        hi = centre + kMinSpan / 2;
    }
    m_dLow = lo;
    m_dHigh = hi;
    m_grid = QPixmap();
}

void CPitchTrace::DrawGrid() {
    // The frame, and a faint line and a name for every note of the
    // temperament in view: drawn once for an axis, not for every frame.
    m_grid = QPixmap(size());
    m_grid.fill(kTraceBackground);
    QPainter p(&m_grid);
    const QRect plot = Plot();
    QFont small = font();
    small.setPixelSize(10);
    p.setFont(small);
    // Every note's place: a temperament may move a note past its
    // neighbours (up to 1200 cents), so the notes in view need not be one
    // run of numbers.
    std::vector<std::pair<int, int>> shown;  // note, y
    for (int n = 0; n < 128; ++n) {
        const double hz =
            NoteFrequency(n, m_inputs.baseFrequency, m_inputs.cents.data(), m_inputs.shift);
        const int y = YForFrequency(hz);
        if (y >= plot.top() && y <= plot.bottom()) shown.emplace_back(n, y);
    }
    // Every note named while there is room, else the white keys only.
    const bool crowded = shown.size() > 15;
    for (const auto& [n, y] : shown) {
        p.fillRect(plot.left(), y, plot.width(), 1, kGrid);
        static const bool kWhite[12] = {true,  false, true,  false, true,  true,
                                        false, true,  false, true,  false, true};
        if (!crowded || kWhite[n % 12]) {
            p.setPen(kLabel);
            p.drawText(QRect(0, y - 7, kLabelWidth - 4, 14), Qt::AlignRight | Qt::AlignVCenter,
                       DisplayNoteName(n));
        }
    }
    p.setPen(kFrame);
    p.drawRect(plot.adjusted(0, 0, -1, -1));
    m_gridLow = m_dLow;
    m_gridHigh = m_dHigh;
}

void CPitchTrace::paintEvent(QPaintEvent*) {
    if (m_grid.size() != size() || m_gridLow != m_dLow || m_gridHigh != m_dHigh) DrawGrid();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawPixmap(0, 0, m_grid);
    if (!m_pTake || m_pTake->Empty()) return;
    const QRect plot = Plot();
    p.setClipRect(plot.adjusted(1, 1, -1, -1));
    const size_t begin = m_pTake->FirstAtOrAfter(m_dEndMs - kSpanMs);
    const size_t end = m_pTake->Size();

    // The targets: one line for each run of readings with one target.
    for (size_t i = begin; i < end;) {
        const TracePoint first = m_pTake->PointAt(i);
        double lastMs = first.timeMs;
        size_t j = i + 1;
        for (; j < end; ++j) {
            const TracePoint n = m_pTake->PointAt(j);
            if (n.targetNote != first.targetNote || n.played != first.played) break;
            lastMs = n.timeMs;
        }
        if (!std::isnan(first.target)) {
            const int y = YForPitch(first.target);
            const int x0 = XForTime(first.timeMs), x1 = XForTime(lastMs);
            p.fillRect(x0, y - 1, std::max(1, x1 - x0 + 1), 3,
                       first.played ? kPlayedTarget : kNearestTarget);
        }
        i = j;
    }

    // The voice: a curve two pixels thick through the voiced frames, broken
    // where the voice stops, with at most a few points per pixel column.
    // (Thin lines drawn twice: a wide pen would go through the stroker.)
    p.setPen(QPen(kVoice, 0));
    QPolygon curve;
    int lastX = -1, lastY = -1;
    auto flush = [&] {
        if (curve.size() > 1) {
            p.drawPolyline(curve);
            curve.translate(0, 1);
            p.drawPolyline(curve);
        } else if (curve.size() == 1) {
            p.fillRect(curve[0].x(), curve[0].y(), 2, 2, kVoice);
        }
        curve.clear();
        lastX = -1;
    };
    for (size_t k = begin; k < end; ++k) {
        const TracePoint r = m_pTake->PointAt(k);
        if (std::isnan(r.voice)) {
            flush();
            continue;
        }
        const int x = XForTime(r.timeMs);
        const int y = YForPitch(r.voice);
        if (x == lastX && std::abs(y - lastY) < 2) continue;
        curve << QPoint(x, y);
        lastX = x;
        lastY = y;
    }
    flush();
}
