/*
 * Paints the waiting indicators by hand from values that a looping animation delivers. The
 * circular arc reads its angle from the animation during each paint, and its animation runs
 * between a show and a hide event. Two small wrappers place that arc in a layout, one of them with
 * a line of text below. The elevator icon copies each animation value into an offset that the
 * paint code turns into pixels, and it starts its own next run whenever one finishes.
 */
#include "layouts/loading_indicators.h"

#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

CircularProgress::CircularProgress(int size, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_color(color.isValid() ? color : AppColors::primary)
    , m_spin(new QVariantAnimation(this))
{
    setFixedSize(size, size);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1100);
    // A loop count of -1 repeats until stop(). The jump from 360 back to 0 cannot be seen, as both
    // angles paint the same arc.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void CircularProgress::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void CircularProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = 3;
    // The pen is centred on the arc's path, so half the stroke would fall outside an uninset box
    // and be clipped. At size 30 the inset is 2.5 on each side, which leaves a 25 x 25 box.
    const QRectF box = QRectF(rect()).adjusted(stroke / 2 + 1, stroke / 2 + 1, -stroke / 2 - 1, -stroke / 2 - 1);
    QPen pen(m_color, stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    const qreal angle = m_spin->currentValue().toReal();
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign makes
    // the arc turn clockwise. At 90 degrees the start is -1440; the span of 4320 stays 270
    // degrees.
    painter.drawArc(box, qRound(-angle * 16), 270 * 16);
}

void CircularProgress::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_spin->start();
}

void CircularProgress::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_spin->stop();
}

LoadingIndicator::LoadingIndicator(int size, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(new CircularProgress(size, AppColors::primary, this), 0, Qt::AlignCenter);
}

LoadingMessage::LoadingMessage(const QString& text, int size, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(12);
    column->addWidget(new CircularProgress(size, AppColors::primary, this), 0, Qt::AlignHCenter);
    if (!text.isEmpty())
        column->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(text, this), 0,
                          Qt::AlignHCenter);
}

ElevatorLoadingIndicator::ElevatorLoadingIndicator(int size, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_color(color.isValid() ? color : AppColors::white)
    , m_bounce(new QVariantAnimation(this))
{
    // With size 32 this is 42 x 102: 38.4 rounded plus 4, and 32 + 64 + 6.
    setMinimumSize(sizeHint());
    m_bounce->setStartValue(-0.8);
    m_bounce->setEndValue(0.8);
    m_bounce->setDuration(600);
    m_bounce->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_bounce, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_offset = value.toReal();
        update();
    });
    // Forward and back in turn, for as long as the view lives.
    connect(m_bounce, &QVariantAnimation::finished, this, [this] {
        // A backward run starts from the end value, so the icon continues from where it stopped.
        // One trip takes 600 ms, there and back 1200.
        m_bounce->setDirection(m_bounce->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                    : QAbstractAnimation::Forward);
        m_bounce->start();
    });
    m_bounce->start();
}

QSize ElevatorLoadingIndicator::sizeHint() const
{
    // The icon moves 32 px up and down from its place; the bar sits 4 below.
    return {qRound(m_size * 1.2) + 4, m_size + 64 + 6};
}

void ElevatorLoadingIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At height 102 and size 32 this gives 32. The offset adds at most 0.8 * 40 = 32 either way,
    // so the icon's top travels from 0 to 64 and stays inside the widget.
    const int iconTop = (height() - m_size - 6) / 2;
    const QPixmap icon = AppIcons::pixmap(QStringLiteral("elevator"), m_color, m_size);
    painter.drawPixmap(QPointF((width() - m_size) / 2.0, iconTop + 40 * m_offset), icon);
    const qreal barWidth = 1.2 * m_size;
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::withOpacity(m_color, 20));
    painter.drawRoundedRect(QRectF((width() - barWidth) / 2.0, iconTop + m_size + 4, barWidth, 2), 1, 1);
}
