#pragma once

#include <QDialog>

class QVBoxLayout;

// A sheet that rises from the bottom of the window over a dimmed page: white,
// rounded upper corners, a grey handle bar on top. Closed by a tap outside,
// Escape or its own actions (accept/reject); deleted once closed.
class BottomSheet : public QDialog {
    Q_OBJECT
public:
    explicit BottomSheet(QWidget* anchor);
    QVBoxLayout* body() const { return m_body; }
    // Shows it over the anchor's window, at the bottom, as wide as the window (at most 640).
    void present();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* m_sheet;
    QVBoxLayout* m_body;
};
