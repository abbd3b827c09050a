#pragma once
// A text that opens itself: the address it shows is drawn in pure blue
// (0, 0, 255), underlined, on the dialog's face colour, with a pointing-hand
// cursor. A left-button press (or Space while it has the focus) hands the
// address to the desktop's default handler and is consumed here, so the
// dialog around it stays open; the outcome is not looked at. The colour does
// not change after a click.
#include <QLabel>

class CLinkStatic : public QLabel {
    Q_OBJECT
public:
    explicit CLinkStatic(const QString& address, QWidget* parent = nullptr);

signals:
    // The address was handed to the desktop.
    void opened();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Open();
};
