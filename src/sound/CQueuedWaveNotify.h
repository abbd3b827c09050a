#pragma once
// Brings buffer-done notices from the device threads to the thread of a
// QObject (the UI thread), in arrival order, and hands each to `handler`
// there. If the context object is gone by then, the notice is dropped.
#include <QObject>
#include <functional>

#include "sound/WaveOutDevice.h"

class CQueuedWaveNotify : public IWaveNotify {
public:
    // `lost`, when given, receives the lost notice there too.
    CQueuedWaveNotify(QObject* context, std::function<void(WaveHeader*)> handler,
                      std::function<void()> lost = {});
    void PostWaveOutDone(WaveHeader* header) override;
    void PostWaveOutLost() override;

private:
    QObject* m_pContext;
    std::function<void(WaveHeader*)> m_handler;
    std::function<void()> m_lost;
};
