#include "view/ui/CRuziZidView.h"

#include <QPainter>

CRuziZidView::CRuziZidView(IMidiDevices* midiDevices, QWidget* parent)
    : QWidget(parent), CPerformance(midiDevices) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(453, 230);
}

CRuziZidView::~CRuziZidView() { OnDestroy(); }

void CRuziZidView::OnCreate() {
    if (m_bCreated) return;
    Create();
    m_bCreated = true;
}

void CRuziZidView::OnDestroy() {
    if (!m_bCreated) return;
    m_bCreated = false;
    Destroy();
}

void CRuziZidView::HighlightKey(int, int) {}

void CRuziZidView::DrawMemoryStatus() { update(); }

void CRuziZidView::DrawView() { update(); }

void CRuziZidView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(176, 192, 224));
}
