#pragma once

#include "models/building.h"

#include <QColor>
#include <QList>
#include <QMargins>
#include <QString>
#include <QUrl>

#include <optional>

class QLabel;
class QPushButton;
class QVariantAnimation;
class QWidget;
class UrlOpener;

// Pieces shared by the list cards that open in place: detail rows, the
// coloured action buttons, the open/close animation of the detail section and
// the route links of a building to the outside map service.
namespace ExpandableCardParts {

// "rgba(r,g,b,a)" for style sheets.
QString rgba(const QColor& color, double alpha);
// Icon, small grey caption and the value under it; value receives the value label.
QWidget* detailRow(const QString& icon, const QString& caption, QLabel*& value, const QString& text);
// The same row in other colours and margins.
struct RowLook {
    QColor icon;
    QColor caption;
    QColor value;
    QMargins margins{0, 2, 0, 2};
};
QWidget* detailRow(const RowLook& look, const QString& icon, const QString& caption, QLabel*& value, const QString& text);
QPushButton* actionButton(const QString& objectName, const QString& icon, const QString& text, const QColor& color);

// Drives the maximum height of details between closed and open.
QVariantAnimation* makeExpander(QWidget* details, int durationMs, const QEasingCurve& curve);
void runExpander(QVariantAnimation* expander, QWidget* details, bool open);

// Whether the building's position may be offered (coordinates and confirmed).
bool hasConfirmedPosition(const std::optional<Building>& building);
// Directions, map view, search and the short form, in the order they are tried.
QList<QUrl> routeLinks(const Building& building, const QString& mapsHost, const QString& shortMapsHost);
// Tries the links in turn and reports on the snack bar of where.
void openRoute(QWidget* where, UrlOpener& urls, const QList<QUrl>& links, const QString& buildingName);

} // namespace ExpandableCardParts
