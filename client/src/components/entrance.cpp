#include "components/entrance.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace {

// Draws its widget faded, scaled about its centre and lowered by a share of
// its height; at rest it draws the widget as it is.
class EntranceEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    qreal opacity = 1.0;
    qreal scale = 1.0;
    qreal rise = 0.0;
    // Moves not finished yet; with none left the effect is switched off
    // (effects nested in one another do not always draw).
    int moving = 0;

protected:
    void draw(QPainter* painter) override
    {
        if (opacity >= 1.0 && scale >= 1.0 && rise <= 0.0) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
        const QRectF area(offset, pixmap.deviceIndependentSize());
        painter->save();
        painter->setOpacity(painter->opacity() * qBound(0.0, opacity, 1.0));
        painter->translate(area.center() + QPointF(0, rise * area.height()));
        painter->scale(qMax(0.0, scale), qMax(0.0, scale));
        painter->translate(-area.center());
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }
};

EntranceEffect* entranceEffectOf(QWidget* widget)
{
    if (auto* existing = dynamic_cast<EntranceEffect*>(widget->graphicsEffect()))
        return existing;
    auto* effect = new EntranceEffect(widget);
    widget->setGraphicsEffect(effect);
    return effect;
}

// One move from `from` to `to`: set at once, run after the delay.
void entranceMove(QWidget* widget, int delayMs, int durationMs, qreal from, qreal to, QEasingCurve curve,
                  qreal EntranceEffect::*value)
{
    EntranceEffect* effect = entranceEffectOf(widget);
    effect->*value = from;
    effect->setEnabled(true);
    ++effect->moving;
    auto* move = new QVariantAnimation(effect);
    move->setStartValue(from);
    move->setEndValue(to);
    move->setDuration(durationMs);
    move->setEasingCurve(curve);
    QObject::connect(move, &QVariantAnimation::valueChanged, effect, [effect, value](const QVariant& v) {
        effect->*value = v.toReal();
        effect->update();
    });
    QObject::connect(move, &QVariantAnimation::finished, effect, [effect, value, to] {
        effect->*value = to;
        if (--effect->moving == 0)
            effect->setEnabled(false);
    });
    QTimer::singleShot(delayMs, move, [move] { move->start(QAbstractAnimation::DeleteWhenStopped); });
}

} // namespace

void Entrance::fadeIn(QWidget* widget, int delayMs, int durationMs)
{
    entranceMove(widget, delayMs, durationMs, 0.0, 1.0, QEasingCurve::OutCubic, &EntranceEffect::opacity);
}

void Entrance::scaleIn(QWidget* widget, int delayMs, int durationMs)
{
    entranceMove(widget, delayMs, durationMs, 0.0, 1.0, QEasingCurve::OutBack, &EntranceEffect::scale);
}

void Entrance::riseIn(QWidget* widget, int delayMs, int durationMs, double fraction)
{
    fadeIn(widget, delayMs, durationMs);
    entranceMove(widget, delayMs, durationMs, fraction, 0.0, QEasingCurve::OutCubic, &EntranceEffect::rise);
}
