#include "screens/maintenance_run/technician_maintenance_list_data.h"

#include <QSet>

#include <algorithm>

namespace {

int listAssignedRank(MaintenanceStatus s)
{
    switch (s) {
    case MaintenanceStatus::IN_PROGRESS:
        return 1;
    case MaintenanceStatus::PAUSED:
        return 2;
    case MaintenanceStatus::ASSIGNED:
        return 3;
    default:
        return 4;
    }
}

int listPeriodicRank(MaintenanceStatus s)
{
    switch (s) {
    case MaintenanceStatus::IN_PROGRESS:
        return 1;
    case MaintenanceStatus::PAUSED:
        return 2;
    case MaintenanceStatus::COMPLETED:
        return 3;
    default:
        return 4;
    }
}

bool listCompletedThisMonth(const Maintenance& m, int year, int month)
{
    return m.isPeriodic && m.status == MaintenanceStatus::COMPLETED && m.maintenanceYear == year &&
        m.maintenanceMonth == month;
}

PeriodicMaintenanceOverview listOverviewOf(const Elevator& e, bool required)
{
    PeriodicMaintenanceOverview o;
    o.elevatorId = e.id;
    o.elevatorName = TechnicianMaintenanceListData::displayName(e);
    o.buildingName = e.buildingName;
    o.lastMaintenanceDate = e.lastMaintenance;
    o.maintenanceMonths = e.maintenanceMonths;
    if (e.offSeasonFeePolicy)
        o.offSeasonFeePolicy = enumFromWire<OffSeasonFeePolicy>(*e.offSeasonFeePolicy);
    o.offSeasonDiscountedFee = e.offSeasonDiscountedFee;
    o.maintenanceRequired = required;
    return o;
}

} // namespace

QString TechnicianMaintenanceListData::displayName(const Elevator& elevator)
{
    const QString label = elevator.name.trimmed();
    if (!label.isEmpty() && label != QLatin1String("Asansör"))
        return label;
    return QStringLiteral("Asansör ") + elevator.serialNumber;
}

Maintenance TechnicianMaintenanceListData::virtualEntry(const PeriodicMaintenanceOverview& overview, const QDateTime& now)
{
    Maintenance m;
    m.id = QString::fromLatin1(pendingPrefix) + overview.elevatorId;
    m.elevatorId = overview.elevatorId;
    m.date = QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0));
    m.status = MaintenanceStatus::PENDING;
    m.createdAt = now;
    m.updatedAt = now;
    m.isPeriodic = true;
    m.maintenanceMonth = now.date().month();
    m.maintenanceYear = now.date().year();
    return m;
}

QString TechnicianMaintenanceListData::buildingName(const QString& elevatorId) const
{
    return buildingNames.value(elevatorId, QStringLiteral("Yükleniyor..."));
}

void TechnicianMaintenanceListData::fillNames(const QString& elevatorId, const QString& building, const QString& elevator)
{
    if (!building.isEmpty() && buildingNames.value(elevatorId).isEmpty())
        buildingNames.insert(elevatorId, building);
    if (!elevator.isEmpty() && elevatorNames.value(elevatorId).isEmpty())
        elevatorNames.insert(elevatorId, elevator);
}

void TechnicianMaintenanceListData::apply(const Inputs& in)
{
    const int year = in.now.date().year();
    const int month = in.now.date().month();
    for (const QList<Maintenance>* list : {&in.pending, &in.active, &in.completed})
        for (const Maintenance& m : *list)
            fillNames(m.elevatorId, m.buildingName.value_or(QString()), m.elevatorName.value_or(QString()));

    // the merge: pending then active, each id once
    QList<Maintenance> newAssigned;
    QList<Maintenance> real;
    QSet<QString> seen;
    for (const QList<Maintenance>* list : {&in.pending, &in.active})
        for (const Maintenance& m : *list) {
            if (seen.contains(m.id))
                continue;
            seen.insert(m.id);
            if (!m.isPeriodic)
                newAssigned.append(m);
            else if (!isVirtual(m))
                real.append(m);
        }

    QHash<QString, bool> due;
    QSet<QString> standard;
    QSet<QString> all;
    for (const Elevator& e : in.elevators) {
        buildingNames.insert(e.id, e.buildingName);
        addresses.insert(e.id, e.address);
        districts.insert(e.id, e.district);
        serialNumbers.insert(e.id, e.serialNumber);
        labelColors.insert(e.id, e.labelColor);
        elevatorNames.insert(e.id, displayName(e));
        due.insert(e.id, e.isMaintenanceMonth(month));
        all.insert(e.id);
        if (e.labelColor != LabelColor::red && e.labelColor != LabelColor::yellow)
            standard.insert(e.id);
    }
    QSet<QString> ongoing;
    for (const Maintenance& m : real)
        if (m.status == MaintenanceStatus::IN_PROGRESS || m.status == MaintenanceStatus::PAUSED ||
            m.status == MaintenanceStatus::ASSIGNED)
            ongoing.insert(m.elevatorId);
    QSet<QString> done;
    for (const Maintenance& m : in.completed)
        if (listCompletedThisMonth(m, year, month) && standard.contains(m.elevatorId) && due.value(m.elevatorId, false))
            done.insert(m.elevatorId);

    QList<PeriodicMaintenanceOverview> groups;
    for (const PeriodicMaintenanceOverview& o : in.overviews)
        if (standard.contains(o.elevatorId) && !done.contains(o.elevatorId) && !ongoing.contains(o.elevatorId) &&
            due.value(o.elevatorId, false))
            groups.append(o);
    int offSeason = 0;
    for (const Elevator& e : in.elevators)
        if (standard.contains(e.id) && !ongoing.contains(e.id) && !done.contains(e.id) && e.maintenanceMonths &&
            !due.value(e.id)) {
            groups.append(listOverviewOf(e, false));
            ++offSeason;
        }
    int flagged = 0;
    for (const Elevator& e : in.elevators) {
        if (standard.contains(e.id))
            continue;
        ++flagged;
        if (!ongoing.contains(e.id) && !done.contains(e.id) && due.value(e.id))
            groups.append(listOverviewOf(e, true));
    }
    overviews = groups;

    QList<Maintenance> newPeriodic = real;
    for (const Maintenance& m : in.completed)
        if (listCompletedThisMonth(m, year, month) && all.contains(m.elevatorId)) {
            newPeriodic.append(m);
            fillNames(m.elevatorId, m.buildingName.value_or(QString()), m.elevatorName.value_or(QString()));
        }
    QSet<QString> realElevators;
    for (const Maintenance& m : real)
        realElevators.insert(m.elevatorId);
    const int firstPage = int(std::min<qsizetype>(pageSize, overviews.size()));
    for (int i = 0; i < firstPage; ++i) {
        const PeriodicMaintenanceOverview& o = overviews.at(i);
        if (!realElevators.contains(o.elevatorId)) {
            newPeriodic.append(virtualEntry(o, in.now));
            fillNames(o.elevatorId, o.buildingName, o.elevatorName);
        }
    }
    for (const PeriodicMaintenanceOverview& o : overviews)
        fillNames(o.elevatorId, o.buildingName, o.elevatorName);

    std::stable_sort(newAssigned.begin(), newAssigned.end(), [](const Maintenance& a, const Maintenance& b) {
        const int ra = listAssignedRank(a.status), rb = listAssignedRank(b.status);
        return ra != rb ? ra < rb : a.date > b.date;
    });
    std::stable_sort(newPeriodic.begin(), newPeriodic.end(), [this](const Maintenance& a, const Maintenance& b) {
        const int ra = listPeriodicRank(a.status), rb = listPeriodicRank(b.status);
        if (ra != rb)
            return ra < rb;
        if (ra == 3) {
            if (a.endTime && b.endTime)
                return *a.endTime > *b.endTime;
            return a.date > b.date;
        }
        return buildingName(a.elevatorId) < buildingName(b.elevatorId);
    });

    monthlyTotal = 0;
    for (const Elevator& e : in.elevators)
        if (standard.contains(e.id) && e.isMaintenanceMonth(month))
            ++monthlyTotal;
    monthlyCompleted = 0;
    for (const Maintenance& m : in.completed)
        if (listCompletedThisMonth(m, year, month) && due.value(m.elevatorId, false))
            ++monthlyCompleted;
    monthlyExcluded = flagged + offSeason;

    assigned = newAssigned;
    periodic = newPeriodic;
    hasMore = firstPage < overviews.size();
}

bool TechnicianMaintenanceListData::loadMore(const QDateTime& now)
{
    if (!hasMore)
        return false;
    const int offset = int(std::count_if(periodic.begin(), periodic.end(), [](const Maintenance& m) { return isVirtual(m); }));
    if (offset >= overviews.size()) {
        hasMore = false;
        return false;
    }
    QSet<QString> realElevators;
    for (const Maintenance& m : periodic)
        if (!isVirtual(m))
            realElevators.insert(m.elevatorId);
    const int end = int(std::min<qsizetype>(offset + pageSize, overviews.size()));
    for (int i = offset; i < end; ++i) {
        const PeriodicMaintenanceOverview& o = overviews.at(i);
        if (realElevators.contains(o.elevatorId))
            continue;
        periodic.append(virtualEntry(o, now));
        fillNames(o.elevatorId, o.buildingName, o.elevatorName);
    }
    return true;
}
