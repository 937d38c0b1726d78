/*
 * Turns the rows, elevators and overviews of one load into two sorted lists, the queue of
 * elevators to show as placeholders, and the month's figures. The detail tables, keyed by elevator
 * id, are the shared state: the fill methods write to them, and the list order and the texts shown
 * are read from them. They are added to or overwritten, not cleared, so names from an earlier load
 * stay until replaced. apply has to run before loadMore, which pages through the overviews that
 * apply left. applyChange replaces the two lists after an event and leaves the overviews and
 * figures as they were.
 */
#include "screens/maintenance_run/technician_maintenance_list_data.h"

#include "utils/firm_time.h"

#include <QSet>

#include <algorithm>

namespace {

// Statuses outside these three, PENDING among them, share rank 4 and come last.
int listAssignedRank(MaintenanceStatus s)
{
    return TechnicianMaintenanceListData::rank(
        s, {MaintenanceStatus::IN_PROGRESS, MaintenanceStatus::PAUSED, MaintenanceStatus::ASSIGNED});
}

// COMPLETED has rank 3 here, and the comparator in apply tests for that number, so the two must
// change together. ASSIGNED rows and the PENDING placeholders share rank 4, which puts both after
// the completed rows.
int listPeriodicRank(MaintenanceStatus s)
{
    return TechnicianMaintenanceListData::rank(
        s, {MaintenanceStatus::IN_PROGRESS, MaintenanceStatus::PAUSED, MaintenanceStatus::COMPLETED});
}

// The month a visit is booked for decides, not its date or end time: a visit for March that ended
// on 2 April still counts for March.
bool listCompletedThisMonth(const Maintenance& m, int year, int month)
{
    return m.isPeriodic && m.status == MaintenanceStatus::COMPLETED && m.maintenanceYear == year &&
        m.maintenanceMonth == month;
}

// For the groups that apply derives from the elevators themselves, off season and red or yellow,
// instead of from the overviews it was given.
PeriodicMaintenanceOverview listOverviewOf(const Elevator& e, bool required)
{
    PeriodicMaintenanceOverview o;
    o.elevatorId = e.id;
    o.elevatorName = TechnicianMaintenanceListData::displayName(e);
    o.buildingName = e.buildingName;
    o.lastMaintenanceDate = e.lastMaintenance;
    o.maintenanceMonths = e.maintenanceMonths;
    // The elevator holds the policy as optional wire text; without one the overview keeps its
    // default.
    if (e.offSeasonFeePolicy)
        o.offSeasonFeePolicy = enumFromWire<OffSeasonFeePolicy>(*e.offSeasonFeePolicy);
    o.offSeasonDiscountedFee = e.offSeasonDiscountedFee;
    o.maintenanceRequired = required;
    return o;
}

} // namespace

// With an order of three, the second status is at offset 1 and gets rank 2. A status that is not
// listed makes find return end(), offset 3, and so gets rank 4.
int TechnicianMaintenanceListData::rank(MaintenanceStatus status, std::initializer_list<MaintenanceStatus> order)
{
    const auto at = std::find(order.begin(), order.end(), status);
    return static_cast<int>(at - order.begin()) + 1;
}

// A label that is just the generic word "Asansör" counts as no label, since it would not tell two
// elevators apart. With serial number 1234, both "" and " Asansör " give "Asansör 1234".
QString TechnicianMaintenanceListData::displayName(const Elevator& elevator)
{
    const QString label = elevator.name.trimmed();
    if (!label.isEmpty() && label != QStringLiteral("Asansör"))
        return label;
    return QStringLiteral("Asansör ") + elevator.serialNumber;
}

// The id is built from the elevator's, so elevator "42" gives "pending_42" each time. isVirtual
// knows a placeholder by this prefix alone.
Maintenance TechnicianMaintenanceListData::virtualEntry(const PeriodicMaintenanceOverview& overview, const QDateTime& now)
{
    Maintenance m;
    m.id = QString::fromLatin1(pendingPrefix) + overview.elevatorId;
    m.elevatorId = overview.elevatorId;
    // A placeholder has no appointment of its own, so it is dated to the first day of the month of
    // `now`, at 00:00.
    m.date = FirmTime::wallTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0));
    m.status = MaintenanceStatus::PENDING;
    m.createdAt = now;
    m.updatedAt = now;
    m.isPeriodic = true;
    m.maintenanceMonth = now.date().month();
    m.maintenanceYear = now.date().year();
    return m;
}

// The fallback stands in for a missing key; a stored empty name comes back empty. The periodic
// sorts compare this result, so an elevator without an entry is ordered by the loading text.
QString TechnicianMaintenanceListData::buildingName(const QString& elevatorId) const
{
    return buildingNames.value(elevatorId, QStringLiteral("Yükleniyor..."));
}
QString TechnicianMaintenanceListData::elevatorName(const QString& elevatorId) const
{
    return elevatorNames.value(elevatorId, QStringLiteral("Yükleniyor..."));
}
QString TechnicianMaintenanceListData::serialNumber(const QString& elevatorId) const
{
    return serialNumbers.value(elevatorId, QStringLiteral("Yükleniyor..."));
}
QString TechnicianMaintenanceListData::address(const QString& elevatorId) const
{
    return addresses.value(elevatorId, QStringLiteral("Adres yükleniyor..."));
}
QString TechnicianMaintenanceListData::district(const QString& elevatorId) const
{
    return districts.value(elevatorId, QStringLiteral("İlçe yükleniyor..."));
}

// Within one status the latest date comes first; rows equal in both keep their incoming order.
void TechnicianMaintenanceListData::sortAssigned(QList<Maintenance>& list) const
{
    std::stable_sort(list.begin(), list.end(), [](const Maintenance& a, const Maintenance& b) {
        const int ra = listAssignedRank(a.status), rb = listAssignedRank(b.status);
        return ra != rb ? ra < rb : a.date > b.date;
    });
}

// `pending` is walked first, so its copy wins when an id is in both lists. The outputs are
// appended to, not cleared, and a periodic placeholder goes into neither.
void TechnicianMaintenanceListData::mergeRows(const QList<Maintenance>& pending, const QList<Maintenance>& active,
                                              QList<Maintenance>& nonPeriodic, QList<Maintenance>& periodicRows)
{
    QSet<QString> seen;
    for (const QList<Maintenance>* list : {&pending, &active})
        for (const Maintenance& m : *list) {
            if (seen.contains(m.id))
                continue;
            seen.insert(m.id);
            if (!m.isPeriodic)
                nonPeriodic.append(m);
            else if (!isVirtual(m))
                periodicRows.append(m);
        }
}

// `raw` is keyed by maintenance id while the tables are keyed by elevator id, so each row serves
// as the link between them. A value found here overwrites the table's; one that is missing, empty
// or not a string leaves it alone.
void TechnicianMaintenanceListData::fillFromRawRows(const QList<Maintenance>& rows, const QHash<QString, QJsonObject>& raw)
{
    const auto nonEmpty = [](const QJsonObject& o, const char* key) {
        const QJsonValue v = o.value(QLatin1String(key));
        return v.isString() && !v.toString().isEmpty() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    for (const Maintenance& m : rows) {
        const auto it = raw.constFind(m.id);
        if (it == raw.constEnd() || !it->value(QStringLiteral("elevators")).isObject())
            continue;
        const QJsonObject e = it->value(QStringLiteral("elevators")).toObject();
        if (const auto serial = nonEmpty(e, "serial_number"))
            serialNumbers.insert(m.elevatorId, *serial);
        // The custom label goes before the elevator code, and with neither the name already in the
        // table stays.
        if (const auto label = nonEmpty(e, "custom_label"))
            elevatorNames.insert(m.elevatorId, *label);
        else if (const auto code = nonEmpty(e, "elevator_code"))
            elevatorNames.insert(m.elevatorId, QStringLiteral("Asansör ") + *code);
        if (e.value(QStringLiteral("buildings")).isObject()) {
            const QJsonObject b = e.value(QStringLiteral("buildings")).toObject();
            if (const auto name = nonEmpty(b, "name"))
                buildingNames.insert(m.elevatorId, *name);
            if (const auto address = nonEmpty(b, "address"))
                addresses.insert(m.elevatorId, *address);
            if (const auto district = nonEmpty(b, "district"))
                districts.insert(m.elevatorId, *district);
        }
    }
}

// Presence of the key is what counts: an elevator given the texts of markUnavailable has an entry
// and is not listed again. The ids keep the order of their first appearance.
QStringList TechnicianMaintenanceListData::idsWithoutBuildingName(const QList<Maintenance>& entries) const
{
    QStringList ids;
    for (const Maintenance& m : entries)
        if (!buildingNames.contains(m.elevatorId) && !ids.contains(m.elevatorId))
            ids.append(m.elevatorId);
    return ids;
}

// Works on the current `assigned` and `periodic`. It returns entries, not elevators, so an
// elevator with two visits can appear twice.
QList<Maintenance> TechnicianMaintenanceListData::entriesMissingDetails(bool orNames) const
{
    QList<Maintenance> missing;
    for (const QList<Maintenance>* list : {&assigned, &periodic})
        for (const Maintenance& m : *list) {
            const QString& id = m.elevatorId;
            bool lacks = !addresses.contains(id) || !districts.contains(id) || !serialNumbers.contains(id);
            if (orNames)
                lacks = lacks || !buildingNames.contains(id) || !elevatorNames.contains(id);
            if (lacks)
                missing.append(m);
        }
    return missing;
}

// Overwrites whatever is stored, even with an empty text, unlike fillNames. With all the keys
// present, the elevator drops out of idsWithoutBuildingName and entriesMissingDetails.
void TechnicianMaintenanceListData::fillFromElevator(const Elevator& e)
{
    buildingNames.insert(e.id, e.buildingName);
    addresses.insert(e.id, e.address);
    districts.insert(e.id, e.district);
    serialNumbers.insert(e.id, e.serialNumber);
    elevatorNames.insert(e.id, displayName(e));
    labelColors.insert(e.id, e.labelColor);
}

// Storing a text under each key ends the "loading" fallback and keeps the elevator out of the two
// missing-detail queries. fillNames will not replace these texts because they are not empty;
// fillFromElevator and apply's elevator loop do.
void TechnicianMaintenanceListData::markUnavailable(const QString& id)
{
    buildingNames.insert(id, QStringLiteral("Bina bilgisi alınamadı"));
    addresses.insert(id, QStringLiteral("Adres bilgisi alınamadı"));
    districts.insert(id, QStringLiteral("İlçe bilgisi alınamadı"));
    elevatorNames.insert(id, QStringLiteral("Asansör bilgisi alınamadı"));
    serialNumbers.insert(id, QStringLiteral("Bilinmiyor"));
}

void TechnicianMaintenanceListData::applyChange(const QList<Maintenance>& assignedNow,
                                                const QList<Maintenance>& periodicNow,
                                                const QList<Maintenance>& eventRows, const QList<Maintenance>& loadList)
{
    // If the event holds an id twice, the later row replaces the earlier one.
    QHash<QString, Maintenance> byId;
    for (const Maintenance& m : eventRows)
        byId.insert(m.id, m);
    QList<Maintenance> next;
    QSet<QString> ids;
    for (const Maintenance& m : loadList)
        if (!isVirtual(m)) {
            // The event's version of a loaded row takes its place; a row the event does not
            // mention stays as loaded.
            next.append(byId.value(m.id, m));
            ids.insert(m.id);
        }
    // Rows that the load did not have are added; recording each id keeps a repeated row from going
    // in twice.
    for (const Maintenance& m : periodicNow)
        if (!ids.contains(m.id)) {
            next.append(m);
            ids.insert(m.id);
        }
    // Placeholders go in after the real rows, so the stable sort keeps a real row ahead of a
    // placeholder of equal rank and building name.
    for (const Maintenance& m : loadList)
        if (isVirtual(m))
            next.append(m);
    QList<Maintenance> nextAssigned = assignedNow;
    sortAssigned(nextAssigned);
    // Coarser than the ranking in apply: completed, assigned and placeholder rows all get 3 and
    // are mixed by building name.
    const auto rank = [](MaintenanceStatus s) {
        return s == MaintenanceStatus::IN_PROGRESS ? 1 : s == MaintenanceStatus::PAUSED ? 2 : 3;
    };
    std::stable_sort(next.begin(), next.end(), [&](const Maintenance& a, const Maintenance& b) {
        const int ra = rank(a.status), rb = rank(b.status);
        return ra != rb ? ra < rb : buildingName(a.elevatorId) < buildingName(b.elevatorId);
    });
    // The members are written last, after all reading is done, so a caller may pass `periodic`
    // itself as `loadList`.
    assigned = nextAssigned;
    periodic = next;
}

// Fills gaps and nothing more: value() gives an empty string for a missing key, so missing and
// empty entries are treated alike, and a name already known is kept.
void TechnicianMaintenanceListData::fillNames(const QString& elevatorId, const QString& building, const QString& elevator)
{
    if (!building.isEmpty() && buildingNames.value(elevatorId).isEmpty())
        buildingNames.insert(elevatorId, building);
    if (!elevator.isEmpty() && elevatorNames.value(elevatorId).isEmpty())
        elevatorNames.insert(elevatorId, elevator);
}

// The order of the steps matters: tables first, then the sets that sort elevators into groups,
// then the overviews and their first page, and the sorts after that, because they compare names
// from the tables.
void TechnicianMaintenanceListData::apply(const Inputs& in)
{
    const int year = in.now.date().year();
    const int month = in.now.date().month();
    // Names carried by the rows go in first. The elevator loop below overwrites them with the
    // elevator's own data, so they last just for elevators that are not in `in.elevators`.
    for (const QList<Maintenance>* list : {&in.pending, &in.active, &in.completed})
        for (const Maintenance& m : *list)
            fillNames(m.elevatorId, m.buildingName.value_or(QString()), m.elevatorName.value_or(QString()));

    QList<Maintenance> newAssigned;
    QList<Maintenance> real;
    mergeRows(in.pending, in.active, newAssigned, real);

    // `due` tells whether this month is one of the elevator's maintenance months, `standard` holds
    // those neither red nor yellow, and `all` is every elevator of the load.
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
    // A real periodic row still PENDING does not count as ongoing: its elevator keeps its
    // overview, and realElevators below withholds the placeholder on the first page.
    QSet<QString> ongoing;
    for (const Maintenance& m : real)
        if (m.status == MaintenanceStatus::IN_PROGRESS || m.status == MaintenanceStatus::PAUSED ||
            m.status == MaintenanceStatus::ASSIGNED)
            ongoing.insert(m.elevatorId);
    QSet<QString> done;
    for (const Maintenance& m : in.completed)
        if (listCompletedThisMonth(m, year, month) && standard.contains(m.elevatorId) && due.value(m.elevatorId, false))
            done.insert(m.elevatorId);

    // The order of appending is the order in which placeholders are paged: due standard elevators,
    // then off season, then red or yellow ones that are due.
    QList<PeriodicMaintenanceOverview> groups;
    for (const PeriodicMaintenanceOverview& o : in.overviews)
        if (standard.contains(o.elevatorId) && !done.contains(o.elevatorId) && !ongoing.contains(o.elevatorId) &&
            due.value(o.elevatorId, false))
            groups.append(o);
    int offSeason = 0;
    // An elevator with no maintenance months set is not treated as off season; it needs a set of
    // months that leaves this one out.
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
        // Counted before the checks below, so a red or yellow elevator adds to the excluded figure
        // even when it is not due or its visit is already running.
        ++flagged;
        if (!ongoing.contains(e.id) && !done.contains(e.id) && due.value(e.id))
            groups.append(listOverviewOf(e, true));
    }
    // Stored before the paging below, which reads the member, as loadMore does later.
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
    // 23 overviews give a first page of 10, and 7 give 7. Overviews whose elevator has a real row
    // are passed over, so fewer placeholders than that may be added.
    const int firstPage = int(std::min<qsizetype>(pageSize, overviews.size()));
    for (int i = 0; i < firstPage; ++i) {
        const PeriodicMaintenanceOverview& o = overviews.at(i);
        if (!realElevators.contains(o.elevatorId)) {
            newPeriodic.append(virtualEntry(o, in.now));
            fillNames(o.elevatorId, o.buildingName, o.elevatorName);
        }
    }
    // Covers the overviews beyond the first page too, so their names are in the tables before a
    // placeholder exists for them.
    for (const PeriodicMaintenanceOverview& o : overviews)
        fillNames(o.elevatorId, o.buildingName, o.elevatorName);

    sortAssigned(newAssigned);
    std::stable_sort(newPeriodic.begin(), newPeriodic.end(), [this](const Maintenance& a, const Maintenance& b) {
        const int ra = listPeriodicRank(a.status), rb = listPeriodicRank(b.status);
        if (ra != rb)
            return ra < rb;
        // Rank 3 is COMPLETED in listPeriodicRank. Completed rows are ordered by time, latest
        // first, and all other ranks by building name.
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
    // Three red or yellow elevators and two off-season ones give 5. The off-season part leaves out
    // elevators with an ongoing visit; the red or yellow part does not.
    monthlyExcluded = flagged + offSeason;

    assigned = newAssigned;
    periodic = newPeriodic;
    // With 23 overviews, 10 < 23 leaves more to load; with 7, 7 < 7 is false and loadMore returns
    // at once.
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
