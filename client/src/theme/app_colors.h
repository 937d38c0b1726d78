#pragma once

#include <QColor>

// The palette around the firm's dark red. Colours carry meaning across
// screens: error for errors and lost connections, success for success and
// restored connections, warning for warnings, primary for the selected or
// active element.
namespace AppColors {

inline const QColor primary = QColor::fromRgba(0xFF97001F);
inline const QColor secondary = QColor::fromRgba(0xFF9A1B3D);
inline const QColor background = QColor::fromRgba(0xFFF5F5F5);
inline const QColor textPrimary = QColor::fromRgba(0xFF333333);
inline const QColor textSecondary = QColor::fromRgba(0xFF757575);
inline const QColor border = QColor::fromRgba(0xFFE0E0E0);
inline const QColor success = QColor::fromRgba(0xFF388E3C);
inline const QColor warning = QColor::fromRgba(0xFFF57C00);
inline const QColor error = QColor::fromRgba(0xFFB00020);
inline const QColor info = QColor::fromRgba(0xFF1976D2);
inline const QColor infoLight = QColor::fromRgba(0x1A1976D2);
inline const QColor shadowColor = QColor::fromRgba(0x1A000000);
inline const QColor overlayDark = QColor::fromRgba(0x80000000);
inline const QColor statusPending = QColor::fromRgba(0xFFEF9A9A);
inline const QColor statusInProgress = QColor::fromRgba(0xFF90CAF9);
inline const QColor statusAssigned = QColor::fromRgba(0xFFCE93D8);
inline const QColor statusCompleted = QColor::fromRgba(0xFFA5D6A7);
inline const QColor white = QColor::fromRgba(0xFFFFFFFF);
inline const QColor black = QColor::fromRgba(0xFF000000);

// The colour with its alpha replaced by round(255 x percent / 100):
// 10 % gives 0x1A, 50 % 0x80, 70 % 0xB3.
QColor withOpacity(const QColor& color, int percent);

// "#RRGGBB" for an opaque colour, "rgba(r, g, b, a)" otherwise: for style sheets.
QString css(const QColor& color);

} // namespace AppColors
