#pragma once

#include "models/elevator.h"
#include "models/maintenance.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The pending list's rules that need no screen: which maintenances wait, the
// status and date filters, the search, the export rows and the texts of the
// filter controls.
namespace PendingMaintenanceRules {

inline const QStringList kDistricts{QStringLiteral("Kadıköy"), QStringLiteral("Üsküdar"), QStringLiteral("Maltepe")};

struct Filters {
    std::optional<QString> district;
    std::optional<QString> status; // "PENDING" or "ASSIGNED"
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
};

bool isWaiting(const Maintenance& m);
// Waiting maintenances that pass the status and date filters (the district
// needs lookups and is applied by the screen), earliest first.
QList<Maintenance> statusAndDateFiltered(const QList<Maintenance>& all, const Filters& filters);
// The loaded list narrowed by the search text (description, notes,
// technician name, elevator id; without regard to case).
QList<Maintenance> searched(const QList<Maintenance>& loaded, const QString& search);

QString statusLabel(const QString& status); // "Teknisyen Bekleniyor" / "Teknisyen Atandı"
QString statusLabel(const Maintenance& m);
// Badge of the small-screen filter button: district, status, a date.
int activeFilterCount(const Filters& filters);
// The desktop date box; `placeholder` true when no date is set.
QString dateBoxText(const Filters& filters, bool* placeholder = nullptr);

QStringList excelHeaders();
// One export row; the "Asansör" cell is the name, else the serial number
// ("Bilinmiyor" for the missing-value marker 9123), else empty.
QStringList excelRow(const Maintenance& m, const Elevator& e);
QString excelFileStem(const QDate& today);

// "Bakım #" and the first eight characters of the id.
QString shortTitle(const Maintenance& m);
QString technicianText(const Maintenance& m); // the name, or "Teknisyen atanmadı"

} // namespace PendingMaintenanceRules
