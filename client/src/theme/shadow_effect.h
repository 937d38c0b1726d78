#pragma once

#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QPoint>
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
    void paintWidget(QWidget* widget, QPainter* painter);

    QImage m_shadow;       // the tinted blur, as the plain effect draws it
    QPoint m_shadowAt;     // where it goes, from the source's device rectangle
    QSize m_forSize;       // the source's device size it was made for
    qreal m_forRatio = 0;
};
