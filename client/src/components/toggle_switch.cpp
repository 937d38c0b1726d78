/*
 * Draws a checkable button as a sliding switch from one number, m_position. A click goes through
 * nextCheckState(), which animates that number; setChecked() from code goes through
 * checkStateSet(), which jumps it to its end at once. Both repaint, and paintEvent() only reads
 * it.
 */
#include "components/toggle_switch.h"

#include "theme/app_colors.h"

#include <QPainter>
#include <QVariantAnimation>

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent), m_slide(new QVariantAnimation(this))
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    m_slide->setDuration(150);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_position = value.toReal();
        update();
    });
}

void ToggleSwitch::nextCheckState()
{
    QAbstractButton::nextCheckState();
    m_slide->stop();
    // Qt does not call checkStateSet() during a click, so m_position is still where the thumb
    // stands, even halfway through an earlier slide, and the new slide continues from there.
    m_slide->setStartValue(m_position);
    m_slide->setEndValue(isChecked() ? 1.0 : 0.0);
    m_slide->start();
}

void ToggleSwitch::checkStateSet()
{
    m_slide->stop();
    m_position = isChecked() ? 1.0 : 0.0;
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    const QRectF track(1, 4, width() - 2, height() - 8);
    const QColor on = AppColors::primary;
    const QColor off = AppColors::border.darker(115);
    QColor fill = off;
    fill.setRedF(off.redF() + (on.redF() - off.redF()) * m_position);
    fill.setGreenF(off.greenF() + (on.greenF() - off.greenF()) * m_position);
    fill.setBlueF(off.blueF() + (on.blueF() - off.blueF()) * m_position);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal diameter = height() - 4;
    // At 46 by 26 the diameter is 22, so x runs from 2 to 22 and leaves 2 pixels at either end.
    const qreal x = 2 + (width() - diameter - 4) * m_position;
    painter.setBrush(AppColors::white);
    painter.setPen(QPen(AppColors::withOpacity(AppColors::black, 15), 1));
    painter.drawEllipse(QRectF(x, 2, diameter, diameter));
}
