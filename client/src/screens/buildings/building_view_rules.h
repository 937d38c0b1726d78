#pragma once

// What the field building views work out from their records: the lists'
// filters and orders, the periodic summary answer and the card's chip, the
// grouping of elevators by block, the month's periodic maintenance counted
// from the elevators, the recent histories, the warranty chip and the
// technician shown to a building manager.

#include "models/block.h"
#include "models/building.h"
#include "models/elevator.h"
#include "models/issue.h"
#include "models/maintenance.h"
#include "models/technician.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace BuildingViewRules {

enum class BuildingSort { nameAsc, nameDesc, dateAsc, dateDesc, elevatorCount };
enum class PeriodicMaintenanceFilter { all, required, notRequired };

QList<std::pair<BuildingSort, QString>> sortNames();
QList<std::pair<PeriodicMaintenanceFilter, QString>> periodicFilterNames();

struct PeriodicSummary {
    int completed = 0;
    int total = 0;
};
// Due this period and not all done.
bool needsMaintenance(const PeriodicSummary& summary);

// The summary answer read against the asked ids: every id has an entry (0/0
// unless the answer gives one) and an excluded flag (off unless given).
struct SummaryTables {
    bool valid = false; // success true and summaries a map
    QHash<QString, PeriodicSummary> summaries;
    QHash<QString, bool> excluded;
};
SummaryTables readSummaryAnswer(const QJsonObject& answer, const QStringList& buildingIds);
SummaryTables defaultSummaryTables(const QStringList& buildingIds);

struct ListFilters {
    QString search;
    std::optional<QString> district;
    BuildingSort sort = BuildingSort::nameAsc;
    PeriodicMaintenanceFilter periodic = PeriodicMaintenanceFilter::all;
};
bool matchesSearch(const Building& building, const QString& search);
// Filtered (search, district and, with summaries, the periodic choice) and sorted.
QList<Building> filterAndSort(const QList<Building>& buildings, const ListFilters& filters,
                              const QHash<QString, PeriodicSummary>* summaries);
QStringList districtsOf(const QList<Building>& buildings);

struct Chip {
    QString icon;
    QString text;
    QColor color;
};
Chip maintenanceChip(int completed, int total, bool excluded);
// This period's count could not be read: no mark that would read as a state.
Chip summaryUnavailableChip();
// Latitude and longitude present and the confirmed flag set.
bool coordinatesConfirmed(const Building& building);

struct ElevatorGroup {
    std::optional<Block> block; // none: the elevators without a block
    QList<Elevator> elevators;
    // Elevators whose block names none of the loaded blocks (an inactive
    // block, say): they are listed too, as "Diğer Asansörler".
    bool unknownBlock = false;
};
// The blocks in list order with their elevators, then the elevators without
// a block, then those of blocks not loaded: every elevator is in one group.
QList<ElevatorGroup> groupByBlock(const QList<Block>& blocks, const QList<Elevator>& elevators);
// The title bar of a group.
QString groupTitle(const ElevatorGroup& group);

enum class PeriodicState { notLoaded, noElevators, noneEligible, counted };
enum class Eligibility {
    blueAndGreen,      // the technician's page: red and yellow labels are left out
    includedInService, // the building manager's page: every included elevator
};
struct PeriodicView {
    PeriodicState state = PeriodicState::notLoaded;
    int eligible = 0;
    int maintained = 0;
    int remaining = 0;
    bool complete = false;
    QString periodLabel;
};
PeriodicView periodicView(const std::optional<QList<Elevator>>& elevators, const QDate& today, Eligibility rule);
QString periodLabel(const QDate& today);

// Completed maintenances, newest first, at most five.
QList<Maintenance> recentMaintenances(const QList<Maintenance>& all);
// Resolved issues by end time (else report time), newest first, at most five.
QList<Issue> recentIssues(const QList<Issue>& all);

Chip warrantyChip(const Elevator& elevator, const QDateTime& now);
QColor labelColour(LabelColor color);
QString labelLetter(LabelColor color);
QString buildingTypeName(BuildingType type);
// Manufacturer and model through the display rule, joined by a blank.
QString elevatorTitle(const Elevator& elevator, bool trimmed);

// The building's technician for a building manager: the joined technician,
// else the firm's technician whose id is the primary technician's.
struct TechnicianContact {
    QString name;
    QString phone;
};
std::optional<TechnicianContact> technicianOf(const Building& building, const QList<Technician>& technicians);
// The list card's line: "Teknisyen: <name>" or "Atanmış teknisyen mevcut değil".
QString technicianLine(const Building& building, const QList<Technician>& technicians);

} // namespace BuildingViewRules
