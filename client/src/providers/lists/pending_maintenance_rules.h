#pragma once

#include "models/elevator.h"
#include "models/maintenance.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The pending list's rules that need no screen: which maintenances wait, the
// export rows and the texts of the filter controls (the server filters,
// searches and orders the list).
namespace PendingMaintenanceRules {

inline const QStringList kDistricts{QStringLiteral("Kadıköy"), QStringLiteral("Üsküdar"), QStringLiteral("Maltepe")};

struct Filters {
    std::optional<QString> district;
    std::optional<QString> status; // "PENDING" or "ASSIGNED"
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
};

bool isWaiting(const Maintenance& m);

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
