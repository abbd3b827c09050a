#include "sound/CQueuedWaveNotify.h"

#include <QMetaObject>

CQueuedWaveNotify::CQueuedWaveNotify(QObject* context, std::function<void(WaveHeader*)> handler)
    : m_pContext(context), m_handler(std::move(handler)) {}

void CQueuedWaveNotify::PostWaveOutDone(WaveHeader* header) {
    // The handler travels by copy, so a notice still queued when this object
    // is destroyed does not reach back into it.
    QMetaObject::invokeMethod(
        m_pContext, [handler = m_handler, header] { handler(header); }, Qt::QueuedConnection);
}
