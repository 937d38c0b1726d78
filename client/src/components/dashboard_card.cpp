/*
 * Lays out a tile of icon, title and figure and paints its white card and shadow by hand. A hover
 * change starts an animation from the current scale; each animation step stores m_scale and asks
 * for a repaint, and paintEvent() turns the scale into a larger card rectangle. Only the painted
 * card grows: the labels and the icon are child widgets and keep their size.
 */
#include "components/dashboard_card.h"

#include "layouts/box_layouts.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QVBoxLayout>

DesktopDashboardCard::DesktopDashboardCard(Options options, QWidget* parent)
    : ClickableFrame(parent)
    , m_scaleAnimation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("dashboardCard"));
    setMinimumSize(160, 130);
    auto* column = Box::column(this, {16, 14, 16, 14}, 6);
    column->addStretch(1);
    if (options.iconOnly) {
        column->addWidget(new IconBox(options.icon, AppColors::primary, AppColors::withOpacity(AppColors::primary, 10),
                                      64, 32, 16, this),
                          0, Qt::AlignCenter);
    } else {
        column->addWidget(new IconBox(options.icon, AppColors::primary, AppColors::withOpacity(AppColors::primary, 10),
                                      36, 20, 10, this),
                          0, Qt::AlignCenter);
        QLabel* title = AppTypography::bodyMedium().withWeight(500).withColor(AppColors::textSecondary).label(options.title, this);
        title->setObjectName(QStringLiteral("cardTitle"));
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        // Room for two lines and 2 px to spare: with a line spacing of 20 the title gets at most
        // 42 px, and a longer one cannot push the figure down.
        title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
        column->addWidget(title);
        QLabel* value = AppTypography::titleLarge().withSize(26).withWeight(700).withColor(AppColors::primary).label(options.value, this);
        value->setObjectName(QStringLiteral("cardValue"));
        value->setAlignment(Qt::AlignCenter);
        column->addWidget(value);
        m_value = value;
    }
    column->addStretch(1);
    m_content = this;

    m_scaleAnimation->setDuration(150);
    m_scaleAnimation->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_scaleAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_scale = value.toReal();
        update();
    });
    connect(this, &ClickableFrame::hoverChanged, this, &DesktopDashboardCard::setHovered);
    // An empty onTap is not connected, since calling an empty function on a click would throw.
    if (options.onTap)
        connect(this, &ClickableFrame::clicked, this, options.onTap);
}

void DesktopDashboardCard::setValue(const QString& value)
{
    if (m_value)
        m_value->setText(value);
}

void DesktopDashboardCard::setHovered(bool hovered)
{
    m_hovered = hovered;
    // From the reached scale, so leaving early shrinks back from there.
    m_scaleAnimation->stop();
    m_scaleAnimation->setStartValue(m_scale);
    m_scaleAnimation->setEndValue(hovered ? 1.02 : 1.0);
    m_scaleAnimation->start();
}

void DesktopDashboardCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF base = QRectF(rect()).adjusted(6, 6, -6, -6);
    // Half of the growth goes to each side, so the card stays centred. At the minimum width of 160
    // the base is 148 wide; at scale 1.02 `grow` is 0.01 and each side moves out by 1.48 px,
    // within the 6 px inset.
    const qreal grow = (m_scale - 1.0) / 2.0;
    const QRectF card = base.adjusted(-base.width() * grow, -base.height() * grow, base.width() * grow, base.height() * grow);
    // Soft shadow: stronger while hovered.
    const int layers = m_hovered ? 6 : 4;
    // Drawn from the largest layer inwards, so the overlaps darken towards the card. Hovered, the
    // alpha runs from 0.08 / 6 = 0.013 on the outermost layer to 0.08 on the innermost. The +2
    // shifts the shadow down.
    for (int i = layers; i > 0; --i) {
        QColor shade = AppColors::black;
        shade.setAlphaF((m_hovered ? 0.08 : 0.04) / layers * (layers - i + 1));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), 10 + i, 10 + i);
    }
    painter.setBrush(AppColors::white);
    painter.setPen(m_hovered ? QPen(AppColors::withOpacity(AppColors::primary, 30), 1) : Qt::NoPen);
    painter.drawRoundedRect(card, 10, 10);
}
