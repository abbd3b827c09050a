#pragma once
// The last 10 seconds of a take: the target notes as horizontal lines (a
// played note darker than the nearest note of the temperament), and the
// voice as a curve where it is: a voice an octave below its note runs an
// octave below the note's line (only the needle's cents fold the octave).
// The newest moment is at the right edge. The pitch axis follows what is shown (at
// least 7 semitones), with a faint line and a name for every note of the
// temperament in view.
//
// Drawn with QPainter, antialiasing off, from the take (not owned); UI
// thread only.
#include <QColor>
#include <QPixmap>
#include <QWidget>

#include "pitch/PitchTarget.h"

class CPitchTake;

class CPitchTrace : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSpanMs = 10000.0;
    static inline const QColor kVoice{25, 55, 170};
    static inline const QColor kPlayedTarget{90, 90, 90};
    static inline const QColor kNearestTarget{165, 165, 165};

    explicit CPitchTrace(QWidget* parent = nullptr);

    void SetTake(const CPitchTake* take);
    // For the grid: where the notes of the temperament lie.
    void SetPitchInputs(const PitchInputs& inputs);
    // Call after the take grew: the view follows, a repaint is scheduled.
    void Refresh();

    // The mapping in use (after Refresh): pixels for a time in ms and for a
    // frequency in Hz.
    int XForTime(double ms) const;
    int YForFrequency(double hz) const;
    int YForPitch(double log2Hz) const;
    // The pitch axis, in log2(Hz).
    double Low() const { return m_dLow; }
    double High() const { return m_dHigh; }

    QSize sizeHint() const override { return {600, 260}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect Plot() const;
    void FollowData();
    void DrawGrid();

    const CPitchTake* m_pTake = nullptr;
    PitchInputs m_inputs;
    double m_dEndMs = kSpanMs;
    double m_dLow = 0.0, m_dHigh = 0.0;  // log2 Hz
    double m_dCheckedMs = -1e300;        // readings up to here are within the axis
    double m_dMeasuredMs = -1e300;       // when the whole view was last measured
    QPixmap m_grid;                      // background, frame, note lines and names
    double m_gridLow = 0.0, m_gridHigh = 0.0;
};
