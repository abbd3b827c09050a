#pragma once
// The keyboard view: the widget that shows the keyboard and the status lines
// and owns the performance state (CPerformance).
#include <QWidget>

#include "view/CPerformance.h"

class CRuziZidView : public QWidget, public CPerformance {
    Q_OBJECT
public:
    CRuziZidView(IMidiDevices* midiDevices, QWidget* parent = nullptr);
    ~CRuziZidView() override;

    // Creation and destruction sequences of the view's window: called by the
    // frame once the view is in place, and before it is torn down.
    void OnCreate();
    void OnDestroy();

    // May be called on any thread: records the marker and schedules a
    // repaint of its rectangle on the UI thread.
    void HighlightKey(int note, int on) override;
    void DrawMemoryStatus() override;
    void DrawView() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_bCreated = false;
};
