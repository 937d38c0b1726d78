/*
 * Fetches one technician's figures through the services it was given and keeps them in members
 * that a view reads by plain getters. The load methods are coroutines that fill separate groups of
 * members, so none of them needs another to have run first. The periodic, activity and view-figure
 * loads emit changed once their members are set. The current month is taken in firm time from
 * now(), and several loads turn a failed read into zero, an empty list or a kept older value
 * instead of an exception.
 */
#include "services/details/technician_detail_store.h"

#include "models/activity_filter.h"
#include "models/elevator.h"
#include "models/maintenance.h"
#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/entity_status_service.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/issue_service.h"
#include "services/maintenance_service.h"
#include "services/manager_notification_service.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <algorithm>
#include <cmath>

TechnicianDetailStore::TechnicianDetailStore(QString technicianId, Deps deps, QObject* parent)
    : QObject(parent)
    , m_technicianId(std::move(technicianId))
    , m_deps(std::move(deps))
{
    // The helper services exist only when their source was passed in, so the load methods test
    // these pointers before use.
    if (m_deps.issues)
        m_issues = keptByItsTasks<IssueService>(*m_deps.issues);
    if (m_deps.client)
        m_statuses = keptByItsTasks<EntityStatusService>(*m_deps.client);
}

TechnicianDetailStore::~TechnicianDetailStore() = default;

// An injected clock wins over the firm's real time, which lets a caller fix the month that the
// figures are cut to.
QDateTime TechnicianDetailStore::now() const { return m_deps.clock ? m_deps.clock() : FirmTime::now(); }

int TechnicianDetailStore::activeBuildingCount() const
{
    // Counts in the list that loadViewFigures stored, so the answer is 0 until that load has run.
    return static_cast<int>(std::count_if(m_technicianBuildings.cbegin(), m_technicianBuildings.cend(),
                                          [](const Building& b) { return b.isActive; }));
}

OwnedTask<void> TechnicianDetailStore::loadResolvedIssueCount()
{
    if (m_issues)
        m_resolvedIssueCount = co_await m_issues->getResolvedTechnicianIssueCount(m_technicianId);
}

OwnedTask<void> TechnicianDetailStore::loadMonthlyStatistics()
{
    if (!m_statuses)
        co_return;
    const QDate today = FirmTime::dateOf(now());
    // Midnight in firm time on the first of the month: on 17 May both counts start at 1 May 00:00.
    const QDateTime first = FirmTime::wallTime(QDate(today.year(), today.month(), 1), QTime(0, 0));
    try {
        // Each count is stored as soon as it arrives, so a failure of the second read keeps the
        // new first count and leaves the old second one.
        const int activated = co_await m_statuses->getActivatedBuildingCount(first, m_technicianId);
        m_newBuildingsThisMonth = activated;
        const int deactivated = co_await m_statuses->getDeactivatedBuildingCount(first, m_technicianId);
        m_removedBuildingsThisMonth = deactivated;
    } catch (...) {
        Logger::error(QStringLiteral("Error loading monthly statistics: ") + Logger::errorText(std::current_exception()));
    }
}

OwnedTask<void> TechnicianDetailStore::loadPeriodicMaintenanceStatistics()
{
    const QDate today = FirmTime::dateOf(now());
    const int year = today.year();
    const int month = today.month();
    BackendClient* client = m_deps.client;
    MaintenanceService* maintenances = m_deps.maintenances;
    try {
        // The total stays local until the completed count is known too, so that views never see a
        // new total beside an old completed count.
        int total = 0;
        if (m_deps.elevators) {
            const QList<Elevator> elevators = co_await m_deps.elevators->getElevatorsByTechnician(m_technicianId);
            // An elevator is due when it takes part in maintenance, has neither a red nor a yellow
            // label and has this month as a maintenance month.
            for (const Elevator& e : elevators)
                if (e.includeInMaintenance && e.labelColor != LabelColor::red && e.labelColor != LabelColor::yellow &&
                    e.isMaintenanceMonth(month))
                    ++total;
        }
        // Empty means that no source has answered yet, while 0 is a real answer. The three sources
        // below are tried in turn until one fills it.
        std::optional<int> completed;
        try {
            if (!client)
                throw AppException(QStringLiteral("no backend client"));
            QueryBuilder query = client->from(QStringLiteral("technician_monthly_reports"));
            query.select(QStringLiteral("report_data"))
                .eq(QStringLiteral("technician_id"), m_technicianId)
                .eq(QStringLiteral("report_year"), year)
                .eq(QStringLiteral("report_month"), month);
            const std::optional<QJsonObject> row = co_await query.maybeSingle();
            // Without a row, or with report_data that is no object, the count stays empty and the
            // next source is asked. An object without the count gives 0 and ends the search.
            if (row && row->value(QStringLiteral("report_data")).isObject()) {
                // A count that is not a whole number ("7.0") counts as none.
                const QJsonValue v = row->value(QStringLiteral("report_data")).toObject().value(QStringLiteral("completed_maintenances"));
                // Numbers and strings both pass through text: 7 and "7" give 7, while 7.5 becomes
                // "x", fails toInt and gives 0.
                bool ok = false;
                const QString text = v.isDouble() ? (v.toDouble() == std::floor(v.toDouble()) && !v.toVariant().toString().contains('.')
                                                         ? QString::number(qint64(v.toDouble()))
                                                         : QStringLiteral("x"))
                                                  : v.toVariant().toString();
                const int n = text.toInt(&ok);
                completed = ok ? n : 0;
            }
        } catch (...) {
        }
        if (!completed) {
            Logger::warning(QStringLiteral("Could not get monthly report, falling back to direct database query"));
            try {
                if (!client)
                    throw AppException(QStringLiteral("no backend client"));
                const QDate first(year, month, 1);
                // Month bounds are first days with a zero-padded month, used as a half-open range:
                // for December 2024, from 2024-12-01 up to but without 2025-01-01. No month length
                // is needed this way.
                const auto bound = [](const QDate& d) {
                    return QStringLiteral("%1-%2-01").arg(d.year()).arg(d.month(), 2, 10, QLatin1Char('0'));
                };
                QueryBuilder query = client->from(QStringLiteral("maintenances"));
                query.select(QStringLiteral("id, status, is_periodic, date"))
                    .eq(QStringLiteral("technician_id"), m_technicianId)
                    .eq(QStringLiteral("is_periodic"), true)
                    .eq(QStringLiteral("status"), QStringLiteral("completed"))
                    .gte(QStringLiteral("date"), bound(first))
                    .lt(QStringLiteral("date"), bound(first.addMonths(1)));
                completed = static_cast<int>((co_await query.rows()).size());
            } catch (...) {
                Logger::error(QStringLiteral("Database fallback also failed"), std::current_exception());
            }
        }
        // Last source: all his maintenances are fetched and filtered here by the same conditions
        // as the query. A failure now reaches the outer catch, which sets both figures to 0.
        if (!completed) {
            if (!maintenances)
                throw AppException(QStringLiteral("no maintenance service"));
            int n = 0;
            for (const Maintenance& m : co_await maintenances->getMaintenancesByTechnician(m_technicianId))
                if (m.isPeriodic && m.status == MaintenanceStatus::COMPLETED && m.date.date().year() == year &&
                    m.date.date().month() == month)
                    ++n;
            completed = n;
        }
        m_periodicMaintenanceTotal = total;
        m_periodicMaintenanceCompleted = *completed;
    } catch (...) {
        Logger::error(QStringLiteral("Error loading periodic maintenance statistics"), std::current_exception());
        m_periodicMaintenanceTotal = 0;
        m_periodicMaintenanceCompleted = 0;
    }
    // Reached after success and failure alike, so the view also redraws when the figures fell back
    // to 0.
    emit changed();
}

OwnedTask<void> TechnicianDetailStore::loadRecentActivities()
{
    if (!m_deps.activities)
        co_return;
    // The flag is set and the old error dropped before the first suspension, and the signal lets
    // the view show the loading state meanwhile.
    m_isLoadingActivities = true;
    m_activitiesError.reset();
    emit changed();
    try {
        ActivityFilter filter;
        filter.technicianId = m_technicianId;
        QList<ManagerActivityItem> items = co_await m_deps.activities->getFilteredActivities(5, 0, filter);
        m_recentActivities = items;
        m_isLoadingActivities = false;
        emit changed();
    } catch (...) {
        Logger::error(QStringLiteral("TechnicianDetailScreen: Error loading recent technician activities"),
                      std::current_exception());
        // The message is kept for the view, and the list is emptied so that older activities don't
        // stand beside an error.
        m_activitiesError = QStringLiteral("Son islemler yuklenemedi");
        m_recentActivities.clear();
        m_isLoadingActivities = false;
        emit changed();
    }
}

// Adds up the elevators' fees for the current month; a missing service or a failed read gives 0.0.
// The building is taken by value because a reference could dangle once the coroutine is suspended.
OwnedTask<double> TechnicianDetailStore::calculateBuildingTotalFee(Building building)
{
    try {
        if (!m_deps.elevators)
            co_return 0.0;
        const QList<Elevator> elevators = co_await m_deps.elevators->getBuildingElevators(building.id);
        const int month = FirmTime::dateOf(now()).month();
        double fee = 0.0;
        for (const Elevator& e : elevators)
            fee += e.calculateFeeForMonth(month);
        co_return fee;
    } catch (...) {
        Logger::error(QStringLiteral("Error calculating building fee for ") + building.id, std::current_exception());
    }
    co_return 0.0;
}

// Works in stages: maintenance figures, average time, buildings, then the figures of single
// buildings. The view is told after the building list and again at the end, so the list can appear
// before the slower per-building reads finish.
OwnedTask<void> TechnicianDetailStore::loadViewFigures()
{
    m_isLoadingFigures = true;
    MaintenanceService* maintenances = m_deps.maintenances;
    IBuildingService* buildings = m_deps.buildings;
    IElevatorService* elevators = m_deps.elevators;
    const QString id = m_technicianId;
    try {
        if (maintenances) {
            const QList<Maintenance> list = co_await maintenances->getMaintenancesByTechnician(id);
            int completed = 0;
            int timed = 0;
            qint64 minutes = 0;
            for (const Maintenance& m : list) {
                if (m.status != MaintenanceStatus::COMPLETED)
                    continue;
                ++completed;
                if (m.startTime && m.endTime) {
                    // Whole minutes are taken per maintenance before summing: 150 s and 200 s
                    // count as 2 and 3, giving a mean of 2.5.
                    minutes += m.startTime->secsTo(*m.endTime) / 60;
                    ++timed;
                }
            }
            m_completedMaintenances = completed;
            // Divides by the maintenances that have both times, not by all completed ones, and
            // gives 0 when there are none.
            m_averageMinutes = timed > 0 ? double(minutes) / timed : 0;
        }
    } catch (...) {
        m_completedMaintenances = 0;
        m_averageMinutes = 0;
    }
    if (maintenances) {
        const double hours = co_await maintenances->calculateAverageMaintenanceTime(id);
        m_averageHours = hours;
    }
    try {
        if (buildings) {
            const QList<Building> list = co_await buildings->getBuildingsByTechnician(id);
            m_technicianBuildings = list;
            m_buildingsFailed = false;
        }
    } catch (...) {
        // The previous building list is kept on failure; only the flag tells the view that it
        // could not be renewed.
        m_buildingsFailed = true;
    }
    emit changed();
    // The desktop table's first five active buildings: elevators and fee.
    int seen = 0;
    // The loop suspends, and another load may replace the member meanwhile, so it walks its own
    // copy, which QList shares cheaply.
    const QList<Building> list = m_technicianBuildings;
    for (const Building& b : list) {
        if (!b.isActive || seen >= 5)
            continue;
        // Counted before the reads, so a building whose read fails still uses one of the five
        // places. Inactive buildings use none.
        ++seen;
        try {
            if (!elevators)
                break;
            const QList<Elevator> inBuilding = co_await elevators->getBuildingElevators(b.id);
            const double fee = co_await calculateBuildingTotalFee(b);
            // Written only after both reads. If the elevator read throws, an earlier entry for
            // this building stays and the loop goes on.
            m_buildingFigures.insert(b.id, {static_cast<int>(inBuilding.size()), fee});
        } catch (...) {
        }
    }
    m_isLoadingFigures = false;
    emit changed();
}
