/*
 * Reports the user's arrival at the end from two sources: actions on the vertical bar and wheel
 * events on the viewport.
 */
#include "components/scroll_end.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

ScrollEndWatch::ScrollEndWatch(QAbstractScrollArea* area, int distance, QObject* parent)
    : QObject(parent), m_area(area), m_distance(distance)
{
    QScrollBar* bar = area->verticalScrollBar();
    // the user's moves only: actionTriggered comes of no layout or setValue
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar] {
        // Here sliderPosition already holds the new place, while value still holds the old one.
        // With a maximum of 1000 and a distance of 100, 900 and beyond count.
        if (bar->sliderPosition() >= bar->maximum() - m_distance)
            emit endReached();
    });
    area->viewport()->installEventFilter(this);
}

bool ScrollEndWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (m_area && event->type() == QEvent::Wheel && watched == m_area->viewport() &&
        static_cast<QWheelEvent*>(event)->angleDelta().y() < 0) {
        const QScrollBar* bar = m_area->verticalScrollBar();
        if (bar->value() >= bar->maximum())
            emit endReached();
    }
    return QObject::eventFilter(watched, event);
}
