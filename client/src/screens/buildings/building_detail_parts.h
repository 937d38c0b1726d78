#pragma once

// Pieces the technician's and the building manager's building pages share:
// the grey scrolling page, the status chip, the periodic maintenance card,
// the block title bars, chips and the empty and grey texts.

#include "screens/buildings/building_view_rules.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

class QLabel;
class QPushButton;
class QWidget;
struct Building;

namespace BuildingDetailParts {

QWidget* scrollPage(QWidget* content, QWidget* parent);
// The light grey ground of the pages, the body centred and at most 1200 wide.
QWidget* greyPage(QWidget* body);
// "Aktif" in green for an active building, else "Pasif" in red.
QLabel* statusChip(const Building& building);
QPushButton* chipButton(const QString& name, const QString& icon, const QString& text);
QLabel* greyItalic(const QString& text);
QWidget* emptyLine(const QString& icon, const QString& text);
QWidget* emptyBlock(const QString& title, const QString& text);
QWidget* groupTitle(const QString& text);
QWidget* chipRow(const QList<std::pair<QString, QColor>>& chips);
QWidget* historyRow(const QString& icon, const QColor& colour, const QString& title, const QStringList& lines,
                    QWidget* trailing);
// Runs the action when the widget is clicked (released inside it).
void onClick(QWidget* widget, QObject* context, std::function<void()> action);
// The month's periodic maintenance: badge and body by its state. `coloured`:
// the technician's page colours the figures; the building manager's shows
// icons before the rows instead.
QWidget* periodicCard(const BuildingViewRules::PeriodicView& view, bool coloured);

} // namespace BuildingDetailParts
