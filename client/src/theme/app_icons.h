#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Icons of the Material icon set, drawn from the bundled icon fonts by name:
// "dashboard", "elevator"; a "_rounded" or "_outlined" suffix picks that
// variant ("history_rounded", "map_outlined"). ManagerRoutes::icon() gives
// such names.
namespace AppIcons {

// A square pixmap of `size` logical pixels in the colour (device pixel ratio 2).
QPixmap pixmap(const QString& name, const QColor& color, int size = 24);
QIcon icon(const QString& name, const QColor& color, int size = 24);

// Font family and glyph name that draw the icon.
struct Glyph {
    QString family;
    QString ligature;
};
Glyph glyph(const QString& name);

} // namespace AppIcons
