#pragma once

#include "models/elevator.h"
#include "models/maintenance.h"
#include "models/user.h"
#include "providers/lists/list_choice.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The maintenance history's filters, search, sort and cell texts, shared by
// both layouts, the desktop table and the Excel export.
namespace MaintenanceHistoryRules {

inline constexpr int kPage = 50;

struct Filters {
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    std::optional<QString> technicianId;
    std::optional<QString> maintenanceType; // none or "all", "periodic", "repair"
    std::optional<QString> partsReplaced;   // none or "all", "with_parts", "without_parts"
    QString search;
    QString sortBy = QStringLiteral("date"); // "date", "technician", "building"
    bool sortAscending = false;
};

// What the rows' names come from besides the rows themselves.
struct Lookups {
    const QList<User>* technicians = nullptr;
    const QHash<QString, Elevator>* elevators = nullptr;
};

// The entries of the type, parts and sort boxes: value and label.
QList<ListChoice> typeChoices();
QList<ListChoice> partsChoices();
QList<ListChoice> sortChoices();

bool hasReplacedParts(const Maintenance& m);
// The maintenance's own building name, else its cached elevator's, else none.
std::optional<QString> buildingName(const Maintenance& m, const Lookups& lookups);
// The table's and the desktop card's building: "Yükleniyor..." while the row
// names none and its elevator is not read yet.
QString buildingCell(const Maintenance& m, const Lookups& lookups);
// The maintenance's own elevator name, else its cached elevator's, else "".
QString elevatorName(const Maintenance& m, const Lookups& lookups);
// Whether the elevator cache holds the maintenance's elevator.
bool elevatorCached(const Maintenance& m, const Lookups& lookups);
// The technician's name, "Bilinmeyen Teknisyen" when he is not loaded (also without a technician).
QString technicianName(const std::optional<QString>& technicianId, const Lookups& lookups);
// As the table shows it: "Bilinmeyen" without a technician.
QString technicianCell(const std::optional<QString>& technicianId, const Lookups& lookups);

// "Tamamlandı" for a completed maintenance, else "Duraklatıldı".
QString statusLabel(const Maintenance& m);
QColor statusColor(const Maintenance& m);

// The filtered, searched and sorted maintenances (a new list).
QList<Maintenance> filtered(const QList<Maintenance>& maintenances, const Filters& filters, const Lookups& lookups);
bool passes(const Maintenance& m, const Filters& filters, const Lookups& lookups);
QList<Maintenance> sorted(QList<Maintenance> list, const Filters& filters, const Lookups& lookups);

// Table cells.
QString dateTimeCell(const Maintenance& m); // "dd.MM.yyyy HH:mm" of date and start time
QString durationText(const Maintenance& m); // "2sa 5dk", "45dk", "-"
int photosCount(const Maintenance& m);
QStringList columnKeys();
QString columnTitle(const QString& key);
QString columnDialogName(const QString& key);

// The desktop date-range summary: "Tarih seçin", else "<start|Başlangıç> - <end|Bitiş>".
QString dateRangeSummary(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end);
// The small-screen filter badge: a selected technician plus a date bound.
int activeFilterCount(const Filters& filters);

// The Excel export of every loaded maintenance, in load order.
QStringList excelHeaders();
QList<QStringList> excelRows(const QList<Maintenance>& maintenances, const Lookups& lookups);
QString excelFileStem(const QDate& today);

} // namespace MaintenanceHistoryRules

// The search, sort, badge and export cells of one building's history.
namespace BuildingMaintenanceRules {
struct Filters {
    std::optional<QString> technicianId;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    std::optional<QString> maintenanceType; // none or "all", "periodic", "repair"
    std::optional<QString> partsReplaced;   // none, "with_parts", "without_parts"
    QString search;
    QString sortBy = QStringLiteral("date"); // "date", "technician", "elevator"
    bool sortAscending = false;
};
// Search by technician name or notes (plain lower-casing), then the sort.
QList<Maintenance> shown(const QList<Maintenance>& loaded, const Filters& filters);
// The small-screen badge: a technician, a date bound, a type other than "all".
int activeFilterCount(const Filters& filters);
QStringList excelHeaders();
QList<QStringList> excelRows(const QList<Maintenance>& loaded, const QHash<QString, Elevator>& elevators);
} // namespace BuildingMaintenanceRules
