#include "components/entrance.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

void Entrance::fadeIn(QWidget* widget, int delayMs, int durationMs)
{
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0.0);
    widget->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", widget);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(durationMs);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(fade, &QPropertyAnimation::finished, effect, [effect] { effect->setEnabled(false); });
    QTimer::singleShot(delayMs, fade, [fade] { fade->start(); });
}
