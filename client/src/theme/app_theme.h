#pragma once

#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;
class QWidget;

// The application theme: colour scheme, default font and the one style sheet
// of the Material-like settings (inputs, buttons, menus, progress, tables).
//
// Style-sheet hooks a widget opts into with a dynamic property:
//   QPushButton  variant = "outlined" | "text"   (default: filled primary)
//                variant = "field"                (a chooser that looks like a field: a date, a time)
//   QToolButton  variant = "onPrimary"            (white icon button on a bar)
//   input fields error = true                    (red outline, 2 px while focused)
//   QFrame       card = true                      (white, corners 12; add AppTheme::applyShadow)
// Set the property before the widget is shown, or call AppTheme::repolish().
struct AppThemeData {
    QPalette palette;
    QFont font;
    QString styleSheet;
};

class QPainter;
class QRect;

namespace AppTheme {

// A new value on each call.
AppThemeData theme();

// Loads the fonts (AppFonts::load), then installs palette, font, the Fusion
// style and the style sheet on the application, and the wheel rule: over a
// drop-down or spin box without the focus the wheel scrolls the page around it.
void install(QApplication& app, const QString& fontFolder = QString());

// Soft shadow of cards and panels (elevation 2 as the cards have it).
void applyShadow(QWidget* widget, int elevation = 2);

// The same shadow painted by the card's parent around the card's rectangle:
// no off-screen copy and blur of the card and all it holds, for large
// panels painted often (a list's filter card and results).
void paintShadow(QPainter& painter, const QRect& card, int radius, int elevation = 1);

// Re-applies the style sheet after a dynamic property changed.
void repolish(QWidget* widget);

} // namespace AppTheme
