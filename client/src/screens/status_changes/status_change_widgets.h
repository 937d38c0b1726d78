#pragma once

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

// The small views the status-change dashboard and the detail screen share.
namespace StatusChangeWidgets {

inline const QColor kActivation = QColor(0x38, 0x8E, 0x3C);
inline const QColor kDeactivation = QColor(0x97, 0x00, 0x1F);
inline const QColor kGrey = QColor(0x75, 0x75, 0x75);
inline const QColor kDark = QColor(0x33, 0x33, 0x33);

// A white card with rounded corners and a soft shadow; `column` receives its layout.
QFrame* card(const QString& objectName, int radius, int padding, QVBoxLayout** column);
// A card's title line: an optional icon and the bold title.
QWidget* titleLine(const QString& icon, const QString& title, const QColor& color, int size = 16);
// A rounded chip: text in `color` on a faint tint of it (or on `fill`).
QLabel* chip(const QString& text, const QColor& color, const QColor& fill = QColor(), int size = 11);
// A full-width box tinted with `color`, its text in `color`.
QWidget* tintedBox(const QString& objectName, const QString& text, const QColor& color);
// An icon, a small grey label and the value below it (the detail lines and figures).
QWidget* labelledValue(const QString& icon, const QString& label, const QString& value, const QColor& iconColor,
                       const QColor& valueColor = kDark, bool centred = false);
// A thin horizontal line.
QWidget* divider();

} // namespace StatusChangeWidgets
