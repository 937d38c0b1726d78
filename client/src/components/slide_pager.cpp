/*
 * Shows pages in a row from one fractional position: setPosition stores it, moves the pages and
 * emits positionChanged, whether the change comes from a jump, a drag or the animation. The
 * current index is the target, so currentChanged goes out before an animated move begins. A
 * release snaps a drag to a page through animateTo. The indicator paints its dots from the same
 * kind of fractional number.
 */
#include "components/slide_pager.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

SlidePager::SlidePager(QWidget* parent) : QWidget(parent), m_animation(new QVariantAnimation(this))
{
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setPosition(value.toReal()); });
}

void SlidePager::addPage(QWidget* page)
{
    page->setParent(this);
    m_pages.append(page);
    // setParent() hides a widget, so the page has to be shown again.
    page->show();
    layoutPages();
}

void SlidePager::setCurrentIndex(int index)
{
    index = qBound(0, index, count() - 1);
    m_animation->stop();
    setCurrent(index);
    setPosition(index);
}

void SlidePager::animateTo(int index, int durationMs)
{
    index = qBound(0, index, count() - 1);
    m_animation->stop();
    setCurrent(index);
    m_animation->setDuration(durationMs);
    m_animation->setStartValue(m_position);
    // Both ends must be qreal: QVariantAnimation interpolates only between values of one type.
    m_animation->setEndValue(qreal(index));
    m_animation->start();
}

void SlidePager::swipeForward() { animateTo(m_current + 1, 300); }
void SlidePager::swipeBack() { animateTo(m_current - 1, 300); }

void SlidePager::setCurrent(int index)
{
    if (index == m_current)
        return;
    m_current = index;
    emit currentChanged(index);
}

void SlidePager::setPosition(qreal position)
{
    m_position = position;
    layoutPages();
    emit positionChanged(position);
}

void SlidePager::layoutPages()
{
    // At position 0.25 and width 400, page 0 stands at x = -100 and page 1 at x = 300.
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setGeometry(qRound((i - m_position) * width()), 0, width(), height());
}

void SlidePager::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPages();
}

void SlidePager::mousePressEvent(QMouseEvent* event)
{
    m_animation->stop();
    m_dragging = true;
    m_dragStartX = event->position().toPoint().x();
    m_dragStartPosition = m_position;
}

void SlidePager::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || width() <= 0)
        return;
    const qreal moved = qreal(m_dragStartX - event->position().toPoint().x()) / width();
    setPosition(qBound(0.0, m_dragStartPosition + moved, qreal(count() - 1)));
}

void SlidePager::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    const qreal moved = m_position - m_dragStartPosition;
    // A press can catch the pages mid-move, so the start is rounded first: from 1.4, a drag of
    // 0.25 goes to page 2, one of 0.1 back to page 1.
    int target = qRound(m_dragStartPosition);
    if (moved > 0.2)
        target += 1;
    else if (moved < -0.2)
        target -= 1;
    animateTo(target, 250);
}

PageIndicator::PageIndicator(int count, const QColor& active, const QColor& inactive, QWidget* parent)
    : QWidget(parent), m_count(count), m_active(active), m_inactive(inactive)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize PageIndicator::sizeHint() const { return {m_count * 20, 16}; }

void PageIndicator::setPosition(qreal position)
{
    m_position = position;
    update();
}

void PageIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal step = 20;
    // The centre of the first dot: at width 100 three dots stand at 30, 50 and 70, and position
    // 0.5 puts the mark at 40. The step must match the 20 in sizeHint().
    const qreal left = (width() - step * m_count) / 2.0 + step / 2.0;
    const qreal y = height() / 2.0;
    painter.setBrush(m_inactive);
    for (int i = 0; i < m_count; ++i)
        painter.drawEllipse(QPointF(left + i * step, y), 5, 5);
    painter.setBrush(m_active);
    painter.drawEllipse(QPointF(left + m_position * step, y), 5, 5);
}
