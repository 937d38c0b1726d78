/*
 * Works out what the building lists, cards and detail pages show, as free functions that keep no
 * state between calls. For the lists, readSummaryAnswer turns the service's answer into tables by
 * building id; filterAndSort takes the summaries for its periodic choice, and the same counts suit
 * maintenanceChip. For a detail page, the elevators are grouped by block and counted for the
 * month, and the histories are cut to the latest entries. The current date or time comes in as an
 * argument, so the caller decides which day the results hold for.
 */
#include "screens/buildings/building_view_rules.h"

#include "utils/date_formatter.h"
#include "utils/distinct_sorted.h"
#include "utils/display_utils.h"

#include <QJsonValue>
#include <QSet>

#include <algorithm>

namespace BuildingViewRules {

QList<std::pair<BuildingSort, QString>> sortNames()
{
    return {{BuildingSort::nameAsc, QStringLiteral("İsim (A-Z)")},
            {BuildingSort::nameDesc, QStringLiteral("İsim (Z-A)")},
            {BuildingSort::dateAsc, QStringLiteral("En Eski")},
            {BuildingSort::dateDesc, QStringLiteral("En Yeni")},
            {BuildingSort::elevatorCount, QStringLiteral("Asansör Sayısı")}};
}

QList<std::pair<PeriodicMaintenanceFilter, QString>> periodicFilterNames()
{
    return {{PeriodicMaintenanceFilter::all, QStringLiteral("Tümü")},
            {PeriodicMaintenanceFilter::required, QStringLiteral("Bakım Gerekli")},
            {PeriodicMaintenanceFilter::notRequired, QStringLiteral("Bakım Gerekmiyor")}};
}

bool needsMaintenance(const PeriodicSummary& summary)
{
    // A total of 0 means nothing is due, so it never counts as needed: 0/0 is false, 1/3 true, 3/3
    // false.
    return summary.total >= 1 && summary.completed < summary.total;
}

SummaryTables defaultSummaryTables(const QStringList& buildingIds)
{
    // Entries are keyed by id, so an id given twice still ends up with one entry.
    SummaryTables tables;
    for (const QString& id : buildingIds) {
        tables.summaries.insert(id, {});
        tables.excluded.insert(id, false);
    }
    return tables;
}

SummaryTables readSummaryAnswer(const QJsonObject& answer, const QStringList& buildingIds)
{
    // Starting from the defaults means a refused answer still has an entry for each asked id. Only
    // the valid flag tells a real 0/0 from one that could not be read.
    SummaryTables tables = defaultSummaryTables(buildingIds);
    const QJsonValue summaries = answer.value(QStringLiteral("summaries"));
    // The comparison is strict on type: the text "true" or the number 1 does not pass as success.
    if (answer.value(QStringLiteral("success")) != QJsonValue(true) || !summaries.isObject())
        return tables;
    tables.valid = true;
    const QJsonObject map = summaries.toObject();
    for (auto it = map.begin(); it != map.end(); ++it) {
        // An entry that is not an object is skipped, and an asked building then keeps its 0/0.
        if (!it.value().isObject())
            continue;
        const QJsonObject entry = it.value().toObject();
        // A missing or non-numeric count reads as 0, and a fraction is cut, 2.9 to 2. Ids that
        // were not asked for are added too, so the table can hold more than buildingIds.
        tables.summaries.insert(it.key(), {int(entry.value(QStringLiteral("completed")).toDouble(0)),
                                           int(entry.value(QStringLiteral("total")).toDouble(0))});
    }
    // The exclusions are optional: without them the answer stays valid and the flags stay off.
    // Values that are not booleans are passed over in the same way.
    const QJsonValue excluded = answer.value(QStringLiteral("excludedBuildings"));
    if (excluded.isObject()) {
        const QJsonObject flags = excluded.toObject();
        for (auto it = flags.begin(); it != flags.end(); ++it)
            if (it.value().isBool())
                tables.excluded.insert(it.key(), it.value().toBool());
    }
    return tables;
}

bool matchesSearch(const Building& building, const QString& search)
{
    if (search.isEmpty())
        return true;
    // The search is used as typed, blanks included, and one match in name, address or district is
    // enough.
    const QString needle = search.toLower();
    return building.name.toLower().contains(needle) || building.address.toLower().contains(needle) ||
           building.district.toLower().contains(needle);
}

QList<Building> filterAndSort(const QList<Building>& buildings, const ListFilters& filters,
                              const QHash<QString, PeriodicSummary>* summaries)
{
    // Matches are copied into a new list, so the caller's list keeps its order.
    QList<Building> shown;
    for (const Building& b : buildings) {
        if (!matchesSearch(b, filters.search))
            continue;
        // An unset district lets all through, while a set but empty one keeps only buildings whose
        // district is empty.
        if (filters.district && b.district != *filters.district)
            continue;
        // A null summaries pointer switches the periodic filter off, so the list is not emptied
        // when there are no counts. A building missing from the table reads as 0/0 and therefore
        // falls under notRequired.
        if (summaries && filters.periodic != PeriodicMaintenanceFilter::all) {
            const bool needed = needsMaintenance(summaries->value(b.id));
            if (needed != (filters.periodic == PeriodicMaintenanceFilter::required))
                continue;
        }
        shown.append(b);
    }
    // Names by code units, as the lists compare them.
    const auto byName = [](const Building& a, const Building& b) { return a.name.compare(b.name) < 0; };
    // The sorts are stable, so buildings that compare equal keep the order in which they came in.
    switch (filters.sort) {
    case BuildingSort::nameAsc:
        std::stable_sort(shown.begin(), shown.end(), byName);
        break;
    case BuildingSort::nameDesc:
        // The arguments are swapped, not the result negated: a negated comparison would be true
        // for equal names, which std::stable_sort does not allow.
        std::stable_sort(shown.begin(), shown.end(), [&](const Building& a, const Building& b) { return byName(b, a); });
        break;
    case BuildingSort::dateAsc:
        std::stable_sort(shown.begin(), shown.end(),
                         [](const Building& a, const Building& b) { return a.createdAt < b.createdAt; });
        break;
    case BuildingSort::dateDesc:
        std::stable_sort(shown.begin(), shown.end(),
                         [](const Building& a, const Building& b) { return b.createdAt < a.createdAt; });
        break;
    case BuildingSort::elevatorCount:
        std::stable_sort(shown.begin(), shown.end(), [](const Building& a, const Building& b) {
            // Largest first, counted from the ids stored on the building, so no elevator records
            // need to be loaded.
            return a.elevatorIds.size() > b.elevatorIds.size();
        });
        break;
    }
    return shown;
}

QStringList districtsOf(const QList<Building>& buildings)
{
    return distinctSorted(buildings, &Building::district);
}

Chip maintenanceChip(int completed, int total, bool excluded)
{
    // Exclusion is tested first and hides the counts: an excluded building at 2/3 shows "Bakıma
    // Dahil Değil", not a warning.
    if (excluded)
        return {QStringLiteral("block"), QStringLiteral("Bakıma Dahil Değil"), QColor(0xD3, 0x2F, 0x2F)};
    if (total < 1)
        return {QStringLiteral("info"), QStringLiteral("Bakım Dışı"), QColor(0x75, 0x75, 0x75)};
    const QString counts = QStringLiteral("(%1/%2)").arg(completed).arg(total);
    // The total is at least 1 here, so 3/3 is done and 2/3 gives the warning. A completed count
    // above the total also reads as done.
    if (completed >= total)
        return {QStringLiteral("check_circle"), QStringLiteral("Tamamlandı ") + counts, QColor(0x38, 0x8E, 0x3C)};
    return {QStringLiteral("warning"), QStringLiteral("Bakım Gerekli ") + counts, QColor(0xF5, 0x7C, 0x00)};
}

Chip summaryUnavailableChip()
{
    return {QStringLiteral("error_outline"), QStringLiteral("Bakım Bilgisi Alınamadı"), QColor(0xD3, 0x2F, 0x2F)};
}

bool coordinatesConfirmed(const Building& building)
{
    // A confirmed flag that was never set counts as not confirmed.
    return building.latitude && building.longitude && building.isConfirmed.value_or(false);
}

QList<ElevatorGroup> groupByBlock(const QList<Block>& blocks, const QList<Elevator>& elevators)
{
    QList<ElevatorGroup> groups;
    // Collects the ids of all blocks before the second pass over the elevators, which needs the
    // full set to tell an unknown block from a known one.
    QSet<QString> known;
    for (const Block& block : blocks) {
        known.insert(block.id);
        // A block gets its group even when no elevator belongs to it; the two groups at the end
        // appear only when they have elevators.
        ElevatorGroup group{block, {}, false};
        for (const Elevator& e : elevators)
            if (e.blockId && !e.blockId->isEmpty() && *e.blockId == block.id)
                group.elevators.append(e);
        groups.append(group);
    }
    ElevatorGroup loose{std::nullopt, {}, false};
    ElevatorGroup unknown{std::nullopt, {}, true};
    // With blocks A and B and three elevators, one in A, one without a block and one in C, the
    // result is A with one, B empty, then a group without a block and an unknown-block group with
    // one each. An empty block id is treated like a missing one.
    for (const Elevator& e : elevators) {
        if (!e.blockId || e.blockId->isEmpty())
            loose.elevators.append(e);
        else if (!known.contains(*e.blockId))
            unknown.elevators.append(e);
    }
    if (!loose.elevators.isEmpty())
        groups.append(loose);
    if (!unknown.elevators.isEmpty())
        groups.append(unknown);
    return groups;
}

QString groupTitle(const ElevatorGroup& group)
{
    if (group.block)
        return group.block->name;
    return group.unknownBlock ? QStringLiteral("Diğer Asansörler") : QStringLiteral("Bloksuz Asansörler");
}

QString periodLabel(const QDate& today)
{
    return DateFormatter::monthName(today.month()) + QLatin1Char(' ') + QString::number(today.year());
}

PeriodicView periodicView(const std::optional<QList<Elevator>>& elevators, const QDate& today, Eligibility rule)
{
    PeriodicView view;
    // No list at all leaves the state at notLoaded, which is kept apart from a loaded list that is
    // empty.
    if (!elevators)
        return view;
    if (elevators->isEmpty()) {
        view.state = PeriodicState::noElevators;
        return view;
    }
    for (const Elevator& e : *elevators) {
        if (!e.includeInMaintenance)
            continue;
        // Applies to the technician's rule only; under includedInService a red or yellow elevator
        // that is included still counts.
        if (rule == Eligibility::blueAndGreen && (e.labelColor == LabelColor::red || e.labelColor == LabelColor::yellow))
            continue;
        // Maintained is raised only for elevators already counted as eligible, so it cannot exceed
        // eligible and remaining cannot go below zero. Month and year must both match: a
        // maintenance in March of last year does not count for this March.
        ++view.eligible;
        // the stored date's own month and year, as read
        if (e.lastMaintenance && e.lastMaintenance->date().month() == today.month() &&
            e.lastMaintenance->date().year() == today.year())
            ++view.maintained;
    }
    // Has to come before the comparison below, where 0 maintained of 0 eligible would read as
    // complete.
    if (view.eligible == 0) {
        view.state = PeriodicState::noneEligible;
        return view;
    }
    view.state = PeriodicState::counted;
    // For five elevators, one not included and one red, the technician's rule gives 3 eligible and
    // the building manager's 4. With 2 of the technician's 3 maintained this month, 1 remains and
    // complete is false.
    view.remaining = view.eligible - view.maintained;
    view.complete = view.maintained == view.eligible;
    view.periodLabel = periodLabel(today);
    return view;
}

QList<Maintenance> recentMaintenances(const QList<Maintenance>& all)
{
    QList<Maintenance> done;
    for (const Maintenance& m : all)
        if (m.status == MaintenanceStatus::COMPLETED)
            done.append(m);
    // Filtering and sorting come before the cut, so the five kept are the newest completed ones
    // and not whatever is completed among the first five. A shorter list is returned whole.
    std::stable_sort(done.begin(), done.end(), [](const Maintenance& a, const Maintenance& b) { return b.date < a.date; });
    return done.mid(0, 5);
}

QList<Issue> recentIssues(const QList<Issue>& all)
{
    QList<Issue> resolved;
    for (const Issue& i : all)
        if (i.status == IssueStatus::resolved)
            resolved.append(i);
    // The fallback is chosen for each issue separately, so one without an end time is placed by
    // its report time among others placed by their end.
    const auto when = [](const Issue& i) { return i.endTime.value_or(i.reportTime); };
    std::stable_sort(resolved.begin(), resolved.end(), [&](const Issue& a, const Issue& b) { return when(b) < when(a); });
    return resolved.mid(0, 5);
}

Chip warrantyChip(const Elevator& elevator, const QDateTime& now)
{
    const QColor grey(0x75, 0x75, 0x75);
    // A warranty flag without an end date is shown as no warranty, which also ensures that the end
    // date exists where it is dereferenced below.
    if (!elevator.hasWarranty || !elevator.warrantyEnd)
        return {QString(), QStringLiteral("Garantisiz"), grey};
    const QString end = elevator.warrantyEnd->toString(QStringLiteral("dd.MM.yyyy"));
    // whole days left, truncated toward zero
    const qint64 days = now.msecsTo(*elevator.warrantyEnd) / (24LL * 3600 * 1000);
    // 91 days or more is green and shows only the end date, 31 to 90 is orange and 1 to 30 red,
    // both with the days left. As days holds whole days, 90 days and 23 hours is 90 and already
    // orange.
    if (days > 90)
        return {QString(), QStringLiteral("🛡️ Garantili - ") + end, QColor(0x38, 0x8E, 0x3C)};
    if (days >= 31)
        return {QString(), QStringLiteral("🛡️ %1 gün - %2").arg(days).arg(end), QColor(0xF5, 0x7C, 0x00)};
    if (days >= 1)
        return {QString(), QStringLiteral("🛡️ %1 gün - %2").arg(days).arg(end), QColor(0xD3, 0x2F, 0x2F)};
    return {QString(), QStringLiteral("Garanti bitti - ") + end, grey};
}

QColor labelColour(LabelColor color)
{
    switch (color) {
    case LabelColor::red:
        return QColor(0xD3, 0x2F, 0x2F);
    case LabelColor::blue:
        return QColor(0x19, 0x76, 0xD2);
    case LabelColor::green:
        return QColor(0x38, 0x8E, 0x3C);
    case LabelColor::yellow:
        // Yellow is drawn in the same orange as the warning chips.
        return QColor(0xF5, 0x7C, 0x00);
    }
    // Reached only by a value outside the four labels; the result is an invalid QColor.
    return {};
}

QString labelLetter(LabelColor color)
{
    // The letters are the initials of the Turkish colour names: Kırmızı, Mavi, Yeşil, Sarı.
    switch (color) {
    case LabelColor::red:
        return QStringLiteral("K");
    case LabelColor::blue:
        return QStringLiteral("M");
    case LabelColor::green:
        return QStringLiteral("Y");
    case LabelColor::yellow:
        return QStringLiteral("S");
    }
    return {};
}

QString buildingTypeName(BuildingType type)
{
    switch (type) {
    case BuildingType::apartment:
        return QStringLiteral("Apartman");
    case BuildingType::office:
        return QStringLiteral("İş Merkezi");
    case BuildingType::mall:
        return QStringLiteral("AVM");
    case BuildingType::hospital:
        return QStringLiteral("Hastane");
    case BuildingType::hotel:
        return QStringLiteral("Otel");
    case BuildingType::other:
        return QStringLiteral("Diğer");
    }
    return {};
}

QString elevatorTitle(const Elevator& elevator, bool trimmed)
{
    const QString title =
        DisplayUtils::getDisplayValue(elevator.brand) + QLatin1Char(' ') + DisplayUtils::getDisplayValue(elevator.model);
    // Trimming matters when the brand or the model displays as empty, since the joining blank
    // would then be left at one end.
    return trimmed ? title.trimmed() : title;
}

std::optional<TechnicianContact> technicianOf(const Building& building, const QList<Technician>& technicians)
{
    // A joined technician decides the result alone: if its name is missing or empty there is no
    // contact, and the firm's list is not searched.
    if (building.technician) {
        const QString name = building.technician->value(QStringLiteral("name")).toString();
        if (name.isEmpty())
            return std::nullopt;
        return TechnicianContact{name, building.technician->value(QStringLiteral("phone")).toString()};
    }
    // The check for an empty primary id keeps a building without one from matching a technician
    // whose id is empty too.
    for (const Technician& t : technicians)
        if (!building.primaryTechnicianId.isEmpty() && t.id == building.primaryTechnicianId)
            return TechnicianContact{t.name, t.phone};
    return std::nullopt;
}

QString technicianLine(const Building& building, const QList<Technician>& technicians)
{
    const QString none = QStringLiteral("Atanmış teknisyen mevcut değil");
    // Follows the same order as technicianOf, joined technician first and then the primary id, so
    // a change to one must be made in the other or the card and the contact will disagree.
    if (building.technician) {
        const QString name = building.technician->value(QStringLiteral("name")).toString();
        return name.isEmpty() ? none : QStringLiteral("Teknisyen: ") + name;
    }
    for (const Technician& t : technicians)
        if (!building.primaryTechnicianId.isEmpty() && t.id == building.primaryTechnicianId)
            return QStringLiteral("Teknisyen: ") + t.name;
    return none;
}

} // namespace BuildingViewRules
