#pragma once

#include <QColor>

// The material shades the screens paint with, by hue and weight (500 the
// middle one, higher darker): one name for each colour that the screens
// otherwise declared again under names of their own.
namespace Shades {

inline const QColor grey300 = QColor::fromRgba(0xFFE0E0E0);
inline const QColor grey500 = QColor::fromRgba(0xFF9E9E9E);
inline const QColor grey600 = QColor::fromRgba(0xFF757575);
inline const QColor grey700 = QColor::fromRgba(0xFF616161);
inline const QColor grey800 = QColor::fromRgba(0xFF424242);
inline const QColor grey850 = QColor::fromRgba(0xFF333333);
inline const QColor blueGrey500 = QColor::fromRgba(0xFF607D8B);
inline const QColor blue500 = QColor::fromRgba(0xFF2196F3);
inline const QColor blue700 = QColor::fromRgba(0xFF1976D2);
inline const QColor green500 = QColor::fromRgba(0xFF4CAF50);
inline const QColor green700 = QColor::fromRgba(0xFF388E3C);
inline const QColor green900 = QColor::fromRgba(0xFF1B5E20);
inline const QColor red500 = QColor::fromRgba(0xFFF44336);
inline const QColor red700 = QColor::fromRgba(0xFFD32F2F);
inline const QColor orange500 = QColor::fromRgba(0xFFFF9800);
inline const QColor orange700 = QColor::fromRgba(0xFFF57C00);
inline const QColor orange900 = QColor::fromRgba(0xFFE65100);
inline const QColor amber500 = QColor::fromRgba(0xFFFFC107);
inline const QColor amber700 = QColor::fromRgba(0xFFFFA000);
inline const QColor amber800 = QColor::fromRgba(0xFFFF8F00);
inline const QColor purple500 = QColor::fromRgba(0xFF9C27B0);
inline const QColor purple700 = QColor::fromRgba(0xFF7B1FA2);

} // namespace Shades
