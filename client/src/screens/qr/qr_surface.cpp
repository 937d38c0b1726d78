/*
 * Turns colours into style-sheet text and builds a small tinted text pill from them. One base
 * colour drives the whole pill: it is used at full strength for the text, at 0.1 for the fill and
 * at 0.3 for the border.
 */
#include "screens/qr/qr_surface.h"

#include "layouts/box_layouts.h"
#include "theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>

QString qrCss(const QColor& color, double alpha)
{
    // The given alpha is multiplied by the colour's own, so a half-transparent colour at 0.3 comes
    // out as 0.150.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(alpha * color.alphaF(), 'f', 3));
}

QFrame* qrPill(const QString& text, const QColor& color, int pixelSize, QWidget* parent)
{
    auto* pill = new QFrame(parent);
    pill->setObjectName(QStringLiteral("qrPill"));
    pill->setAttribute(Qt::WA_StyledBackground, true);
    pill->setStyleSheet(QStringLiteral("QFrame#qrPill { background: %1; border: 1px solid %2; border-radius: 10px; }")
                            .arg(qrCss(color, 0.1), qrCss(color, 0.3)));
    auto* row = Box::row(pill, {8, 2, 8, 2});
    QLabel* label = AppTypography::labelSmall().withSize(pixelSize).withWeight(QFont::DemiBold).withColor(color).label(text);
    label->setObjectName(QStringLiteral("qrPillText"));
    row->addWidget(label);
    pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return pill;
}
