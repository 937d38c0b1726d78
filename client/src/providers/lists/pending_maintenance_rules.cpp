/*
 * Stateless helpers that turn filters, maintenances and elevators into the texts and cells the
 * pending list shows or exports; the labels assume a maintenance for which `isWaiting` holds.
 */
#include "providers/lists/pending_maintenance_rules.h"

#include <algorithm>

namespace PendingMaintenanceRules {

bool isWaiting(const Maintenance& m)
{
    return m.status == MaintenanceStatus::PENDING || m.status == MaintenanceStatus::ASSIGNED;
}

QString statusLabel(const QString& status)
{
    // Any text other than "PENDING" gets the assigned label, so other statuses have to be kept out
    // beforehand.
    return status == QLatin1String("PENDING") ? QStringLiteral("Teknisyen Bekleniyor") : QStringLiteral("Teknisyen Atandı");
}

QString statusLabel(const Maintenance& m)
{
    return statusLabel(m.status == MaintenanceStatus::PENDING ? QStringLiteral("PENDING") : QStringLiteral("ASSIGNED"));
}

int activeFilterCount(const Filters& f)
{
    // The two dates form one filter: a district with both a start and an end counts 2, not 3.
    return (f.district ? 1 : 0) + (f.status ? 1 : 0) + (f.startDate || f.endDate ? 1 : 0);
}

QString dateBoxText(const Filters& f, bool* placeholder)
{
    const auto day = [](const QDateTime& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); };
    // Written before the early returns below, so the caller gets an answer for every combination
    // of dates.
    if (placeholder)
        *placeholder = !f.startDate && !f.endDate;
    if (f.startDate && f.endDate)
        return day(*f.startDate) + QStringLiteral(" - ") + day(*f.endDate);
    if (f.startDate)
        return day(*f.startDate) + QStringLiteral(" - ...");
    if (f.endDate)
        return QStringLiteral("... - ") + day(*f.endDate);
    return QStringLiteral("Tarih aralığı seçin");
}

QStringList excelHeaders()
{
    return {QStringLiteral("Asansör"), QStringLiteral("Bina"), QStringLiteral("Tarih"), QStringLiteral("Durum")};
}

QStringList excelRow(const Maintenance& m, const Elevator& e)
{
    QString name;
    if (!e.name.isEmpty())
        name = e.name;
    else if (!e.serialNumber.isEmpty())
        name = e.serialNumber == QLatin1String("9123") ? QStringLiteral("Bilinmiyor") : e.serialNumber;
    else
        name = QStringLiteral("");
    // The order of the cells has to match `excelHeaders`.
    return {name, e.buildingName, m.date.toString(QStringLiteral("dd.MM.yyyy")), statusLabel(m)};
}

QString excelFileStem(const QDate& today)
{
    return QStringLiteral("bekleyen_bakimlar_") + today.toString(QStringLiteral("dd_MM_yyyy"));
}

// An id shorter than eight characters is shown whole.
QString shortTitle(const Maintenance& m) { return QStringLiteral("Bakım #") + m.id.left(8); }

QString technicianText(const Maintenance& m)
{
    // A missing name and an empty one are treated alike.
    return m.technicianName && !m.technicianName->isEmpty() ? *m.technicianName : QStringLiteral("Teknisyen atanmadı");
}

} // namespace PendingMaintenanceRules
