#pragma once

#include "enums/label_color.h"
#include "models/elevator.h"
#include "models/periodic_maintenance_config.h"
#include "models/technician.h"
#include "utils/coloured_text.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// The elevator list's filters, sorts and display texts, shared by the desktop
// views, the small-screen list, the exports and the benchmark.

enum class ElevatorStatusFilter { all, active, inactive, outOfSeason };
enum class WarrantyFilter { all, hasWarranty, noWarranty, warrantyExpired, warrantyExpiring };
enum class ElevatorSort { name, date, lastMaintenance, fee };
enum class PeriodicMaintenanceFilter { all, completed, notCompleted };

namespace ElevatorListRules {

// Every value with its saved name, in the drop-downs' order.
QList<std::pair<ElevatorStatusFilter, QString>> statusNames();
QList<std::pair<WarrantyFilter, QString>> warrantyNames();
QList<std::pair<ElevatorSort, QString>> sortNames();
QList<std::pair<PeriodicMaintenanceFilter, QString>> maintenanceNames();
// Display labels.
QString label(ElevatorStatusFilter value);
QString label(WarrantyFilter value);
QString label(ElevatorSort value);
QString label(PeriodicMaintenanceFilter value);

struct Filters {
    QString search;
    std::optional<QString> district;
    std::optional<LabelColor> label;
    std::optional<QString> technicianId;
    ElevatorStatusFilter status = ElevatorStatusFilter::active;
    WarrantyFilter warranty = WarrantyFilter::all;
    PeriodicMaintenanceFilter maintenance = PeriodicMaintenanceFilter::all;
    ElevatorSort sortBy = ElevatorSort::name;
    bool ascending = true;
};

// What the screen loaded beside the elevators.
struct SideData {
    QHash<QString, QString> technicianOf; // elevator id -> technician id
    QHash<QString, bool> periodicDone;    // elevator id -> this month's periodic maintenance done
    QHash<QString, double> fees;          // elevator id -> monthly fee
    bool periodicLoading = false;
    QList<Technician> activeTechnicians; // offered in the filter
    QList<Technician> technicians;       // every one, for the names
};

bool passes(const Elevator& e, const Filters& f, const SideData& side, const QDateTime& now);
// The indexes into `elevators` of those passing every filter, in the chosen
// order (the views show the list through them, without copies).
std::vector<int> filterAndSortOrder(const QList<Elevator>& elevators, const Filters& f, const SideData& side,
                                    const QDateTime& now);
// The elevators passing every filter, in the chosen order (copies).
QList<Elevator> filterAndSort(const QList<Elevator>& elevators, const Filters& f, const SideData& side,
                              const QDateTime& now);

QString displayName(const Elevator& e);
QString labelText(LabelColor color);   // "Kırmızı Etiket"
QString labelWord(LabelColor color);   // "Kırmızı"
QString labelLetter(LabelColor color); // "K"
QColor labelColor(LabelColor color);
QList<LabelColor> labelColors();

using ::ColouredText;
// This month's maintenance status: "Bakım Ayı Dışı", "Bakımda" or "Bakım Dışı".
ColouredText maintenanceStatus(const Elevator& e, int month);
ColouredText periodicStatus(const QString& elevatorId, const SideData& side);
QString periodicColumnTitle(int month);
QString monthsSummary(const Elevator& e);
QString feePolicyText(const std::optional<QString>& policy);
// The day of the last maintenance, or "Henüz bakım yapılmadı".
QString lastMaintenanceText(const Elevator& e);
double feeOf(const Elevator& e, const SideData& side);
// The assigned technician's name, or "Atanmamış".
QString technicianName(const Elevator& e, const SideData& side);

// This month's periodic status of every configured elevator. When an
// elevator has several configurations the newest (by creation) decides.
QHash<QString, bool> periodicStatusOf(const QList<PeriodicMaintenanceConfig>& configs, int month, int year);

// Exports.
QStringList excelHeaders();
QStringList pdfHeaders();
QMap<int, double> pdfColumnWidths();
QStringList exportRow(const Elevator& e, const SideData& side, int month);
QStringList errorRow(const Elevator& e);
QString filterInfo(const Filters& f, const SideData& side);
QString fileStem(const QString& filterInfo, const QDate& today);

} // namespace ElevatorListRules
