#include "sound/CQueuedWaveNotify.h"

#include <QMetaObject>

CQueuedWaveNotify::CQueuedWaveNotify(QObject* context, std::function<void(WaveHeader*)> handler,
                                     std::function<void()> lost)
    : m_pContext(context), m_handler(std::move(handler)), m_lost(std::move(lost)) {}

void CQueuedWaveNotify::PostWaveOutLost() {
    if (!m_lost) return;
    QMetaObject::invokeMethod(m_pContext, [lost = m_lost] { lost(); }, Qt::QueuedConnection);
}

void CQueuedWaveNotify::PostWaveOutDone(WaveHeader* header) {
    // The handler travels by copy, so a notice still queued when this object
    // is destroyed does not reach back into it.
    QMetaObject::invokeMethod(
        m_pContext, [handler = m_handler, header] { handler(header); }, Qt::QueuedConnection);
}
