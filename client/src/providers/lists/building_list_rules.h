#pragma once

#include "models/building.h"
#include "models/contract.h"
#include "models/elevator.h"
#include "models/technician.h"
#include "providers/lists/elevator_list_rules.h"
#include "utils/coloured_text.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The building list's filters, sorts, fee rows and display texts, shared by
// the desktop views, the small-screen list and the exports. The periodic
// filter is the elevator list's own enumeration (same values and labels).

enum class BuildingSort { name, date, elevatorCount };
enum class BuildingStatusFilter { all, active, inactive };

namespace BuildingListRules {

QList<std::pair<BuildingSort, QString>> sortNames();
QList<std::pair<BuildingStatusFilter, QString>> statusNames();
QString label(BuildingSort value);
QString label(BuildingStatusFilter value);

struct Filters {
    QString search;
    std::optional<QString> district;
    std::optional<QString> technicianId;
    BuildingStatusFilter status = BuildingStatusFilter::active;
    PeriodicMaintenanceFilter maintenance = PeriodicMaintenanceFilter::all;
    BuildingSort sortBy = BuildingSort::name;
    bool ascending = true;
};

struct PeriodicCount {
    int completed = 0;
    int total = 0;
    bool operator==(const PeriodicCount&) const = default;
};

// What the screen loaded beside the buildings.
struct SideData {
    QHash<QString, double> fees;        // building id -> monthly fee total
    QHash<QString, int> elevatorCounts; // building id -> active elevators
    QHash<QString, QString> managerNames;
    QHash<QString, QString> managerPhones;
    QHash<QString, PeriodicCount> periodic;
    bool periodicLoading = false;
    QList<Technician> technicians;
};

bool passes(const Building& b, const Filters& f, const SideData& side);
QList<Building> filterAndSort(const QList<Building>& buildings, const Filters& f, const SideData& side);
int activeElevatorCount(const Building& b, const SideData& side);
// Sorted distinct districts, by character code.
QStringList districtsOf(const QList<Building>& buildings);

// Fee rows of the backend's export data.
double parsePriceString(const QString& text);
void applyFeeRow(const QString& buildingId, const QJsonObject& row, SideData& side);
// The fee total of a building computed from its elevators and active contracts.
double calculateTotalPrice(const QList<Elevator>& elevators, const QList<Contract>& activeContracts);

// Display.
QString periodicText(const QString& buildingId, const SideData& side);
QColor periodicColor(const QString& buildingId, const SideData& side);
bool periodicDone(const PeriodicCount& c);
QString capitalizeText(const QString& text);
QString periodicColumnTitle(int month);
QString technicianName(const Building& b, const QList<Technician>& technicians);
QString managerName(const Building& b, const SideData& side);
QString managerPhone(const Building& b, const SideData& side);
QString countWithFee(const Building& b, const SideData& side);
using ::ColouredText;
// "Aktif" green, anything else "Pasif" red (table and desktop cards).
ColouredText tableStatus(const Building& b);
// "Aktif" green, "Pasif" grey, any other status as it is in blue (small screen).
ColouredText badgeStatus(const Building& b);

// Exports.
QStringList excelHeaders();
QStringList pdfHeaders();
QMap<int, double> pdfColumnWidths();
QStringList exportRow(const QJsonObject& row);
QString formatTechnicianName(const QString& name);
QString formatEmail(const QString& email);
QString filterInfo(const Filters& f, const QList<Technician>& technicians);
QString fileStem(const QString& filterInfo, const QDate& today);

} // namespace BuildingListRules
