#include "screens/qr/qr_surface.h"

#include "theme/app_typography.h"
#include "theme/shadow_effect.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>

QString qrCss(const QColor& color, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(alpha * color.alphaF(), 'f', 3));
}

QFrame* qrCard(const QString& objectName, int radius, const QColor& border, bool shadow, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(objectName);
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid %2; border-radius: %3px; }")
                            .arg(objectName, qrCss(border))
                            .arg(radius));
    if (shadow) {
        auto* effect = new ShadowEffect(card);
        effect->setBlurRadius(18);
        effect->setOffset(0, 3);
        effect->setColor(QColor(0, 0, 0, 28));
        card->setGraphicsEffect(effect);
    }
    return card;
}

QFrame* qrPill(const QString& text, const QColor& color, int pixelSize, QWidget* parent)
{
    auto* pill = new QFrame(parent);
    pill->setObjectName(QStringLiteral("qrPill"));
    pill->setAttribute(Qt::WA_StyledBackground, true);
    pill->setStyleSheet(QStringLiteral("QFrame#qrPill { background: %1; border: 1px solid %2; border-radius: 10px; }")
                            .arg(qrCss(color, 0.1), qrCss(color, 0.3)));
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(8, 2, 8, 2);
    QLabel* label = AppTypography::labelSmall().withSize(pixelSize).withWeight(QFont::DemiBold).withColor(color).label(text);
    label->setObjectName(QStringLiteral("qrPillText"));
    row->addWidget(label);
    pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return pill;
}
