/*
 * Derives translucent colours and writes colours as style-sheet text, with alpha as the 0 to 255
 * number QColor holds.
 */
#include "theme/app_colors.h"

#include <QString>

#include <cmath>

namespace AppColors {

QColor withOpacity(const QColor& color, int percent)
{
    QColor result = color;
    // Valid alphas end at 255, so percent must lie in 0 to 100.
    result.setAlpha(static_cast<int>(std::lround(255.0 * percent / 100.0)));
    return result;
}

QString css(const QColor& color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

} // namespace AppColors
