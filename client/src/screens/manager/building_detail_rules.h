#pragma once

// What the manager's building detail works out from its records: this
// month's periodic maintenance (its rows and its chip), the twelve-month
// calendar, the address's navigation colour, the shown technician, the tax
// number's text and an elevator's name. Pure, so a test can fix the day.

#include "models/building.h"
#include "models/elevator.h"
#include "models/maintenance.h"

#include <QColor>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One information row of the building detail's cards.
struct BuildingInfoRow {
    QString icon;
    QString label;
    QString value;
    QColor valueColor; // invalid: the default dark grey
};

// The chip of this month's periodic maintenance.
struct PeriodicBadge {
    bool loading = false; // the elevators are not there yet
    QString icon;
    QString text;
    QColor color;
};

// One month of the periodic maintenance calendar.
struct PeriodicCalendarMonth {
    QString label;     // "Mart 2025"
    int completed = 0; // completed periodic records of the month
    int counted = 0;   // elevators the calendar counts
    QString status;    // "Tamamlandı", "Kısmen", "Yapılmadı"
    QColor color;
};

namespace BuildingDetailRules {

// The periodic maintenance rows of this month; a single text row while
// there is nothing to count (none: still loading).
std::optional<QList<BuildingInfoRow>> maintenanceInfo(const std::optional<QList<Elevator>>& elevators, const QDate& today);
PeriodicBadge periodicBadge(const std::optional<QList<Elevator>>& elevators, const QDate& today);
// The current month and the 11 before it, newest first; empty when there
// is no periodic record at all.
QList<PeriodicCalendarMonth> periodicCalendar(const QList<Maintenance>& records, int countedElevators, const QDate& today);
QColor navigationIconColor(const Building& building);
bool isActiveBuilding(const Building& building);
// The primary technician's row when he is one (role "technician").
std::optional<QJsonObject> assignedTechnician(const Building& building);
QString taxNumberText(const Building& building);
QString elevatorDisplayName(const Elevator& elevator);

} // namespace BuildingDetailRules
