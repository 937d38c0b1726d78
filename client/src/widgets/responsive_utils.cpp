#include "widgets/responsive_utils.h"

#include <QWidget>

QMargins ResponsiveUtils::getSafeScrollPadding(const QWidget* context)
{
    return QMargins(0, 0, 0, bottomSystemInset(context) + 16);
}

int ResponsiveUtils::bottomSystemInset(const QWidget* context)
{
    // Qt reports no obscured window area on the desktop platforms this
    // program runs on; the whole client area is usable.
    Q_UNUSED(context);
    return 0;
}
