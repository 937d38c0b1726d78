#pragma once

#include <QMargins>

class QWidget;

// Insets of scrolling home screens on small screens.
class ResponsiveUtils {
public:
    // Zero left, top and right; the bottom system inset of the context's
    // window plus 16 logical pixels.
    static QMargins getSafeScrollPadding(const QWidget* context);

    // The part of the window's bottom edge covered by the system (gesture bar,
    // rounded corners). Desktop windows have none.
    static int bottomSystemInset(const QWidget* context);
};
