#pragma once

#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// A drop shadow that blurs the widget's outline once per size and colour,
// then paints the widget itself directly: the plain effect copies the widget
// and all it holds off screen and blurs that copy on every repaint. The
// shadow follows the widget's outline (its opaque pixels), which is what
// cards and bars keep while their contents change. It is made with the
// widget it shades as its parent; the widget keeps no copy of itself
// between frames.
class ShadowEffect : public QGraphicsDropShadowEffect {
public:
    explicit ShadowEffect(QObject* parent = nullptr);

protected:
    void draw(QPainter* painter) override;
    void sourceChanged(ChangeFlags flags) override;

private:
    void renderShadow(const QImage& outline, const QPoint& at);
    bool renderTallShadow(QWidget* widget, const QRect& device, const QRect& padded, qreal ratio);
    void paintWidget(QWidget* widget, QPainter* painter);

    QImage m_shadow;       // the tinted blur, as the plain effect draws it
    QPoint m_shadowAt;     // where it goes, from the source's device rectangle
    QSize m_forSize;       // the source's device size it was made for
    qreal m_forRatio = 0;
    int m_band = 0;        // rows of each end kept when made from the ends alone

    static constexpr int kTallCard = 2048; // taller than this: from its ends
    static constexpr int kCardEnd = 256;   // each end, past corners and the blur's reach
};
