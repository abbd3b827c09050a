#pragma once
// The meter's face: the target note with its octave, the deviation in cents
// as a large number, and a needle over a scale from -50 to +50 cents whose
// zones are green within the green tolerance, amber within the amber one and
// red beyond; the needle takes the colour of the zone it points into.
//
//   A4                     -7.9 セント
//   鍵盤の音・1 オクターブ下
//   |red |amber|green|amber| red|
//               ^ needle
//
// Drawn with QPainter, antialiasing off; UI thread only.
#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

class CPitchNeedle : public QWidget {
    Q_OBJECT
public:
    static inline const QColor kGreen{0, 160, 70};
    static inline const QColor kAmber{235, 150, 0};
    static inline const QColor kRed{210, 35, 35};
    static constexpr double kRangeCents = 50.0;  // the scale's half width

    explicit CPitchNeedle(QWidget* parent = nullptr);

    void SetTolerances(double greenCents, double amberCents);
    // The voice against a target: `note` as NoteName writes it, `played`
    // from the keyboard, `octave` of the voice against the target.
    void ShowReading(const QString& note, bool played, int octave, double cents);
    // A target but no voice (the needle goes, the note stays).
    void ShowTarget(const QString& note, bool played);
    // Nothing to aim at and nothing heard.
    void ShowNothing();
    // The meter does not listen: `text` in place of the needle.
    void ShowNoInput(const QString& text);

    static QColor ZoneColor(double cents, double greenCents, double amberCents);
    // Where the scale lies and where the needle points, in widget pixels.
    QRect ScaleRect() const;
    int XForCents(double cents) const;
    bool NeedleShown() const { return m_bVoice && m_strNoInput.isEmpty(); }
    double Cents() const { return m_dCents; }
    QString NumberText() const;
    QString CaptionText() const;

    QSize sizeHint() const override { return {380, 150}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawScale();

    QPixmap m_scale;    // the scale with its zones, ticks and labels
    QRectF m_scaleKey;  // the width, height and tolerances it was drawn for
    double m_dGreen = 5.0, m_dAmber = 15.0;
    QString m_strNote;
    bool m_bPlayed = false;
    int m_nOctave = 0;
    bool m_bVoice = false;
    double m_dCents = 0.0;
    QString m_strNoInput;
};
