/*
 * Computes the manager's dashboard figures as one JSON object and also serves the technicians'
 * list. A call looks in the cache, then waits for a computation already running, and only then
 * starts its own. The asset figures come from one server call or, when the server answers but that
 * call fails, from the full lists; the other figures come from reads started at the same time. A
 * failure among the first figures gives zeros with a message, a later one gives a result that
 * names its unread figures, and only a complete result is cached.
 */
#include "services/manager_service.h"

#include <QJsonArray>

#include "models/contract.h"
#include "models/elevator.h"
#include "services/building_service.h"
#include "services/cache/data_cache_service.h"
#include "services/core/backend_client.h"
#include "services/core/backend_errors.h"
#include "services/core/query_builder.h"
#include "services/customer_service.h"
#include "services/interfaces/i_contract_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_entity_status_service.h"
#include "services/interfaces/i_periodic_maintenance_service.h"
#include "services/interfaces/i_user_service.h"
#include "services/issue_service.h"
#include "services/maintenance_service.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_utils.h"
#include "utils/logger.h"
#include "utils/owned_task.h"

#include <QCoroTimer>

namespace {

// The first row's count of a count selection; 0 without one.
qint64 dashboardCount(const QJsonArray& rows)
{
    // For rows such as [{"count": 7}] the result is 7; a first row without a whole number under
    // count gives 0 as well.
    if (rows.isEmpty())
        return 0;
    return rows.first().toObject().value(QLatin1String("count")).toInteger(0);
}

// The figures of the object in their order; the first thirteen are the ones
// a failed base read still gives (as 0).
constexpr const char* kDashboardBaseKeys[] = {
    "activeElevators", "activeCustomers",   "activeBuildings",   "activeTechnicians", "pendingMaintenance",
    "faultyElevators", "openedMaintenance", "closedMaintenance", "upcomingContracts", "scheduledMaintenance",
    "periodicChecks",  "totalBuildings",    "totalElevators",
};

// What the server counts of the active assets and the contracts.
struct AssetFigures {
    // redOrYellow is no figure of its own in the result: computeStats subtracts it from the
    // periodic checks.
    qint64 elevators = 0, redOrYellow = 0, customers = 0, buildings = 0, opened = 0, upcoming = 0;
    double fees = 0;  // the month's fees of the active elevators
};

// The figures of the server's answer; throws when one is missing or no number.
AssetFigures assetFiguresOf(const QJsonValue& reply)
{
    // A reply that is no object becomes an empty one here, so the first count below throws.
    // serverAssetFigures catches that and the lists are counted instead.
    const QJsonObject f = reply.toObject();
    const auto count = [&f](const char* key) {
        const QJsonValue v = f.value(QLatin1String(key));
        if (!Json::isInteger(v))
            throw std::runtime_error(std::string("the dashboard figure ") + key + " is no whole number");
        return v.toInteger();
    };
    AssetFigures figures;
    figures.elevators = count("activeElevators");
    figures.redOrYellow = count("redOrYellowElevators");
    figures.customers = count("activeCustomers");
    figures.buildings = count("activeBuildings");
    figures.opened = count("contractsOpened");
    figures.upcoming = count("contractsEndingSoon");
    const QJsonValue fees = f.value(QLatin1String("monthFees"));
    // Fees may have a fraction, so any JSON number passes here, while the counts above must be
    // whole.
    if (!fees.isDouble())
        throw std::runtime_error("the dashboard's month fees are no number");
    figures.fees = fees.toDouble();
    return figures;
}

// None when the server could not count them (the lists are counted then).
OwnedTask<std::optional<AssetFigures>> serverAssetFigures(BackendClient& client, QDateTime now)
{
    // Ends in one of three ways: the figures, none when the call failed or its reply was
    // malformed, or an exception when there was no answer. computeStats treats them differently:
    // it uses the figures, counts the lists, or gives up with failureStats.
    std::optional<AssetFigures> figures;
    try {
        // The server gets the caller's own moment, so its month and contract figures refer to the
        // same now as the reads computeStats bounds itself.
        const QJsonObject arguments{{QStringLiteral("p_now"), DateTimeUtils::toUtcIso(now)}};
        const QJsonValue reply = co_await client.rpc(QStringLiteral("get_manager_dashboard_figures"), arguments);
        figures = assetFiguresOf(reply);
    } catch (const std::exception& e) {
        // a server that does not answer would not answer the lists either,
        // whose reads may then look empty: the figures are unread, not zero
        if (noAnswerSentence(e))
            throw;
        Logger::warning(QStringLiteral("ManagerService - Dashboard figures from the server failed, counting the lists: ") +
                        Logger::errorText(e));
    }
    co_return figures;
}

} // namespace

ManagerService::ManagerService(ManagerServiceSources sources, std::function<QDateTime()> clock)
    : m_sources(sources),
      m_customers(std::make_unique<CustomerService>(sources.customers, sources.functions, sources.cache)),
      m_issues(std::make_unique<IssueService>(sources.issues)),
      m_clock(std::move(clock))
{
    // An empty clock would throw when computeStats calls it, so the firm's current time takes its
    // place.
    if (!m_clock)
        m_clock = [] { return FirmTime::now(); };
}

// Defined here because deleting through the unique_ptr members needs the complete CustomerService
// and IssueService types, which this file includes.
ManagerService::~ManagerService() = default;

// Writes Turkish notation by hand, with a dot between thousands and a comma before two decimals:
// 1234567.891 becomes ₺1.234.567,89 and -1234.5 becomes -₺1.234,50.
QString ManagerService::formatCurrency(double amount)
{
    if (amount == 0)
        return QStringLiteral("₺0,00");
    // The sign is dropped before the digits are grouped, because a minus in the text would shift
    // the count of characters; the last line puts it in front of the currency sign.
    const QString fixed = QString::number(std::abs(amount), 'f', 2);
    const QString whole = fixed.section(QLatin1Char('.'), 0, 0);
    QString decimals = fixed.section(QLatin1Char('.'), 1, 1);
    if (decimals.isEmpty())
        decimals = QStringLiteral("00");
    QString grouped;
    for (int i = 0; i < whole.size(); ++i) {
        // A dot goes before a digit when the digits left, this one included, are a multiple of
        // three. For 1234567 that is at i = 1 (six left) and i = 4 (three left); i > 0 keeps 123
        // from starting with a dot.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped.append(QLatin1Char('.'));
        grouped.append(whole.at(i));
    }
    return (amount < 0 ? QStringLiteral("-₺") : QStringLiteral("₺")) + grouped + QLatin1Char(',') + decimals;
}

// Builds the result for a dashboard whose first figures could not be read: each base key is 0, the
// collection is ₺0,00, and the text under kUnreadKey tells these zeros from counted ones. The text
// carries the reason when the failure was a missing answer; a null failure gives the general
// sentence.
QJsonObject ManagerService::failureStats(const std::exception* failure)
{
    QJsonObject stats;
    for (const char* key : kDashboardBaseKeys)
        stats.insert(QLatin1String(key), 0);
    stats.insert(QStringLiteral("totalCollection"), formatCurrency(0));
    const std::optional<QString> noAnswer = failure ? noAnswerSentence(*failure) : std::nullopt;
    stats.insert(QLatin1String(kUnreadKey), noAnswer ? QStringLiteral("Panel rakamları okunamadı: ") + *noAnswer
                                                     : QStringLiteral("Panel rakamları okunamadı."));
    return stats;
}

// A failure ends as an empty list that is not cached, so the next call reads again. computeStats
// therefore gets no exception from this read.
QCoro::Task<QList<User>> ManagerService::getTechnicians()
{
    try {
        if (const auto cached = m_sources.cache.get<QList<User>>(kTechniciansKey))
            co_return *cached;
        const QList<User> technicians = co_await m_sources.users.getUsersByRole(UserRole::technician);
        m_sources.cache.set(kTechniciansKey, technicians, kTechniciansLifetime);
        co_return technicians;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ManagerService - Error getting technicians list"), e);
    }
    co_return QList<User>();
}

// Lets one computation run at a time for all callers on the service's thread. m_computingStats
// marks the running one, and its result reaches the waiting callers through the cache.
QCoro::Task<QJsonObject> ManagerService::getDashboardStatsLightweight()
{
    if (const auto cached = m_sources.cache.get<QJsonObject>(kStatsKey))
        co_return *cached;
    // the home and the background refresher ask at once at start: one computation
    const std::weak_ptr<int> alive = m_alive;
    // Each waiting caller looks again every 5 ms. The weak pointer was taken before the first
    // suspension, so it can still be asked after the service is gone.
    while (m_computingStats) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        // The service may have been destroyed during the sleep, so this check has to come before
        // m_computingStats or the cache is touched.
        if (alive.expired())
            co_return failureStats();
        // The other computation has ended. A complete result is in the cache by now; a failed or
        // partly unread one was not stored, so the loop ends and this caller computes for itself.
        if (!m_computingStats) {
            if (const auto cached = m_sources.cache.get<QJsonObject>(kStatsKey))
                co_return *cached;
        }
    }
    // Nothing suspends between the loop's last test and this line, so when several callers wait,
    // the first to get here sets the flag and the others go on waiting.
    m_computingStats = true;
    QJsonObject stats;
    std::exception_ptr failure;
    try {
        stats = co_await computeStats();
    } catch (...) {
        // The exception is held back so that the flag is cleared first; thrown straight through,
        // it would leave the flag set and later callers waiting without end.
        failure = std::current_exception();
    }
    // The service may have gone while the figures were computed, and then the flag no longer
    // exists.
    if (!alive.expired())
        m_computingStats = false;
    if (failure)
        std::rethrow_exception(failure);
    co_return stats;
}

// Works in two stages after starting the reads. The first awaits the figures the dashboard cannot
// do without and returns failureStats if one throws; the second awaits the rest and keeps what it
// had read before a failure. The order of the awaits decides what a failure leaves unread, not
// when a read goes out.
QCoro::Task<QJsonObject> ManagerService::computeStats()
{
    // Every read goes out at once (tasks start when made), the figures' own
    // first and the technicians' list last: at sign-in the start's reads hold
    // all connections but one, and the small answers pass first through it.
    // The asset figures are counted by the server, and only when that fails
    // from the lists.
    const QDateTime now = m_clock().toTimeZone(FirmTime::zone());
    // With now at 17 March 14:30 in the firm's zone this is 1 March 00:00 there. The month's reads
    // below take the start in and leave now out.
    const QDateTime monthStart = FirmTime::wallTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0));
    const QString nowText = DateTimeUtils::toIso(now);
    const QString startText = DateTimeUtils::toIso(monthStart);
    BackendClient& db = m_sources.client;
    OwnedTask<std::optional<AssetFigures>> assetsRead = serverAssetFigures(db, now);
    QCoro::Task<int> pendingRead = m_sources.maintenances.getPendingMaintenanceCount();
    QCoro::Task<int> issuesRead = m_issues->getActiveIssueCount();
    QCoro::Task<QJsonObject> periodicRead = m_sources.periodic.getCurrentMonthPeriodicMaintenanceStats();
    QCoro::Task<EntityStatusCounts> deactivatedRead =
        m_sources.entityStatus.getMonthlyDeactivationStats(now.date().year(), now.date().month());
    QCoro::Task<QJsonArray> completedRead = db.from(QStringLiteral("maintenances"))
                                                .select(QStringLiteral("count"))
                                                .eq(QStringLiteral("status"), QStringLiteral("completed"))
                                                .gte(QStringLiteral("updated_at"), startText)
                                                .lt(QStringLiteral("updated_at"), nowText)
                                                .rows();
    QCoro::Task<QJsonArray> reportedRead = db.from(QStringLiteral("issues"))
                                               .select(QStringLiteral("count"))
                                               .gte(QStringLiteral("reported_at"), startText)
                                               .lt(QStringLiteral("reported_at"), nowText)
                                               .rows();
    QCoro::Task<QJsonArray> resolvedRead = db.from(QStringLiteral("issues"))
                                               .select(QStringLiteral("count"))
                                               .eq(QStringLiteral("status"), QStringLiteral("resolved"))
                                               .gte(QStringLiteral("updated_at"), startText)
                                               .lt(QStringLiteral("updated_at"), nowText)
                                               .rows();
    // Both days count: 2'592'000 seconds are 30 days, so on 10 May the range runs from 10 May to 9
    // June.
    QCoro::Task<QJsonArray> warrantyRead =
        db.from(QStringLiteral("elevators"))
            .select(QStringLiteral("count"))
            .eq(QStringLiteral("has_warranty"), true)
            .gte(QStringLiteral("warranty_end_date"), DateTimeUtils::toIsoDate(FirmTime::dateOf(now)))
            .lte(QStringLiteral("warranty_end_date"), DateTimeUtils::toIsoDate(FirmTime::dateOf(now.addSecs(2'592'000))))
            .rows();
    QCoro::Task<QJsonArray> newBuildingsRead = db.from(QStringLiteral("buildings"))
                                                   .select(QStringLiteral("count"))
                                                   .gte(QStringLiteral("created_at"), startText)
                                                   .lt(QStringLiteral("created_at"), nowText)
                                                   .rows();
    QCoro::Task<QJsonArray> lengthsRead = db.from(QStringLiteral("maintenances"))
                                              .select(QStringLiteral("start_time, end_time"))
                                              .eq(QStringLiteral("status"), QStringLiteral("completed"))
                                              .isNotNull(QStringLiteral("start_time"))
                                              .isNotNull(QStringLiteral("end_time"))
                                              .gte(QStringLiteral("updated_at"), startText)
                                              .lt(QStringLiteral("updated_at"), nowText)
                                              .rows();
    QCoro::Task<QList<User>> techniciansRead = getTechnicians();
    std::optional<AssetFigures> assets;
    try {
        // An exception here means the server did not answer, and the lists are not tried. An empty
        // optional means it answered without usable figures, and the work goes on with the lists.
        assets = co_await assetsRead;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ManagerService - The dashboard figures got no answer"), e);
        co_return failureStats(&e);
    }
    // Filled only when the lists are counted; the red and yellow labels and the fees further down
    // are taken from it in that case.
    std::optional<QList<Elevator>> elevators;
    qint64 activeElevators = 0, customers = 0, buildings = 0, technicians = 0;
    int activeIssues = 0, pending = 0;
    try {
        if (assets) {
            activeElevators = assets->elevators;
            customers = assets->customers;
            buildings = assets->buildings;
        } else {
            // The three reads are all started before the first is awaited, so they overlap instead
            // of running one after another.
            QCoro::Task<QList<Elevator>> elevatorsRead = m_sources.elevators.getActiveElevators();
            QCoro::Task<QList<Customer>> customersRead = m_customers->getActiveCustomers();
            QCoro::Task<QList<Building>> buildingsRead = m_sources.buildings.getActiveBuildings();
            elevators = co_await std::move(elevatorsRead);
            activeElevators = elevators->size();
            customers = (co_await std::move(customersRead)).size();
            buildings = (co_await std::move(buildingsRead)).size();
        }
        const QList<User> staff = co_await std::move(techniciansRead);
        // The list is chosen by role and may hold inactive users, who are left out of the count.
        for (const User& user : staff)
            technicians += user.isActive ? 1 : 0;
        activeIssues = co_await std::move(issuesRead);
        pending = co_await std::move(pendingRead);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ManagerService - Error getting lightweight dashboard stats"), e);
        // One exception in this block discards the base figures already read as well: the caller
        // gets the zeros and the message, not a mixture.
        co_return failureStats(&e);
    }

    qint64 opened = 0, upcoming = 0, periodicChecks = 0, closed = 0;
    qint64 completedThisMonth = 0, reportedThisMonth = 0, resolvedThisMonth = 0, warranty = 0, newBuildings = 0;
    double averageHours = 0.0;
    // Starts from the server's number or from 0. The loop adds to it only when the elevators' list
    // was read, so the two sources are never added together.
    qint64 redOrYellow = assets ? assets->redOrYellow : 0;
    if (elevators)
        for (const Elevator& e : *elevators)
            redOrYellow += (e.labelColor == LabelColor::red || e.labelColor == LabelColor::yellow) ? 1 : 0;
    // Needed only without the server's figures, and started only once the base figures are in, so
    // a failed first stage does not ask for contracts.
    std::optional<QCoro::Task<QList<Contract>>> contractsRead;
    if (!assets)
        contractsRead.emplace(m_sources.contracts.getContracts());
    // what a failure below leaves unread: each figure leaves the list once read
    QStringList unread{"openedMaintenance",           "upcomingContracts",       "periodicChecks",
                       "closedMaintenance",           "completedMaintenancesThisMonth",
                       "reportedIssuesThisMonth",     "resolvedIssuesThisMonth", "warrantyExpiringSoon",
                       "newBuildingsThisMonth",       "avgMaintenanceHours"};
    // Called after each figure is complete. The names left at a failure are therefore the failed
    // one and those after it: if the warranty read throws, warrantyExpiringSoon,
    // newBuildingsThisMonth and avgMaintenanceHours remain.
    const auto read = [&unread](std::initializer_list<const char*> keys) {
        for (const char* key : keys)
            unread.removeAll(QLatin1String(key));
    };
    std::optional<QString> unreadReason;
    try {
        if (assets) {
            opened = assets->opened;
            upcoming = assets->upcoming;
        } else {
            const QList<Contract> contracts = co_await std::move(*contractsRead);
            for (const Contract& contract : contracts) {
                // Both ends are excluded here: a contract created exactly at the month's start or
                // at now is not counted.
                if (contract.createdAt > monthStart && contract.createdAt < now)
                    ++opened;
                // A contract ending in 23 hours gives 0 days and is left out, one ending in 30
                // days and 23 hours gives 30 and counts, and one ending in 31 days does not.
                const qint64 days = now.msecsTo(contract.contractEndDate) / 86'400'000; // toward zero
                if (days >= 1 && days <= 30)
                    ++upcoming;
            }
        }
        read({"openedMaintenance", "upcomingContracts"});

        const QJsonObject periodic = co_await std::move(periodicRead);
        const QJsonValue due = periodic.value(QLatin1String("totalElevators"));
        const QJsonValue done = periodic.value(QLatin1String("completedMaintenances"));
        // With 120 due, 5 red or yellow and 40 done, 75 checks remain. If either number is missing
        // or not whole, the count of active configurations replaces the due number and nothing is
        // subtracted for done: 120 - 5 = 115.
        if (Json::isInteger(due) && Json::isInteger(done))
            periodicChecks = due.toInteger() - redOrYellow - done.toInteger();
        else
            periodicChecks = (co_await m_sources.periodic.getActiveConfigurationsCount()) - redOrYellow;
        read({"periodicChecks"});

        const EntityStatusCounts deactivated = co_await std::move(deactivatedRead);
        // The figure is the number stored under building in the month's deactivation counts, 0
        // when there is no such entry.
        closed = deactivated.value(QStringLiteral("building"), 0);
        read({"closedMaintenance"});

        // An answer without rows counts as 0 and as read; only an exception leaves the figure's
        // name in the unread list.
        completedThisMonth = dashboardCount(co_await std::move(completedRead));
        read({"completedMaintenancesThisMonth"});
        reportedThisMonth = dashboardCount(co_await std::move(reportedRead));
        read({"reportedIssuesThisMonth"});
        resolvedThisMonth = dashboardCount(co_await std::move(resolvedRead));
        read({"resolvedIssuesThisMonth"});
        warranty = dashboardCount(co_await std::move(warrantyRead));
        read({"warrantyExpiringSoon"});
        newBuildings = dashboardCount(co_await std::move(newBuildingsRead));
        read({"newBuildingsThisMonth"});

        const QJsonArray lengths = co_await std::move(lengthsRead);
        double hours = 0;
        int used = 0;
        for (const QJsonValue& row : lengths) {
            const auto start = Json::dateTime(row.toObject().value(QLatin1String("start_time")));
            const auto end = Json::dateTime(row.toObject().value(QLatin1String("end_time")));
            // A row whose times cannot be parsed is left out of the sum and of the divisor, so it
            // does not pull the average down.
            if (!start || !end)
                continue;
            // The integer division drops the seconds: 5430 seconds are 90 whole minutes, which add
            // 1.5 hours.
            hours += double(start->secsTo(*end) / 60) / 60.0; // whole minutes
            ++used;
        }
        // Without a usable row the average is 0 instead of a division by zero, and it still counts
        // as read.
        averageHours = used ? hours / used : 0.0;
        read({"avgMaintenanceHours"});
    } catch (const std::exception& e) {
        // The figures assigned before the exception keep their values and the others keep their
        // initial 0. The reason set below marks the result as incomplete.
        Logger::warning(QStringLiteral("Some lightweight calculations failed, using defaults: ") +
                        Logger::errorText(e));
        const std::optional<QString> noAnswer = noAnswerSentence(e);
        unreadReason = noAnswer ? QStringLiteral("Bazı panel rakamları okunamadı: ") + *noAnswer
                                : QStringLiteral("Bazı panel rakamları okunamadı.");
    }

    // The server's sum is already complete. Without it the loop adds the fee of each listed
    // elevator for the current month; with it value_or gives an empty list and the loop does
    // nothing.
    double fees = assets ? assets->fees : 0;
    for (const Elevator& elevator : elevators.value_or(QList<Elevator>())) {
        // The try stands inside the loop so that an elevator whose fee cannot be calculated is
        // logged and loses only its own fee, not the whole sum.
        try {
            fees += elevator.calculateFeeForMonth(now.date().month());
        } catch (const std::exception& e) {
            Logger::warning(QStringLiteral("ManagerService - Error accessing Elevator object properties: ") +
                            Logger::errorText(e));
        }
    }

    // Some values appear under two keys: pending as pendingMaintenance and scheduledMaintenance,
    // and the active buildings and elevators also as the totals. A change to one of them has to
    // consider the other key.
    QJsonObject stats{
        {QStringLiteral("activeElevators"), activeElevators},
        {QStringLiteral("activeCustomers"), qint64(customers)},
        {QStringLiteral("activeBuildings"), qint64(buildings)},
        {QStringLiteral("activeTechnicians"), qint64(technicians)},
        {QStringLiteral("pendingMaintenance"), pending},
        {QStringLiteral("faultyElevators"), activeIssues},
        {QStringLiteral("openedMaintenance"), opened},
        {QStringLiteral("closedMaintenance"), closed},
        {QStringLiteral("upcomingContracts"), upcoming},
        {QStringLiteral("scheduledMaintenance"), pending},
        {QStringLiteral("periodicChecks"), periodicChecks},
        {QStringLiteral("totalBuildings"), qint64(buildings)},
        {QStringLiteral("totalElevators"), activeElevators},
        {QStringLiteral("totalCollection"), formatCurrency(fees)},
        {QStringLiteral("completedMaintenancesThisMonth"), completedThisMonth},
        {QStringLiteral("reportedIssuesThisMonth"), reportedThisMonth},
        {QStringLiteral("resolvedIssuesThisMonth"), resolvedThisMonth},
        {QStringLiteral("warrantyExpiringSoon"), warranty},
        {QStringLiteral("newBuildingsThisMonth"), newBuildings},
        {QStringLiteral("avgMaintenanceHours"), averageHours},
    };
    // Returns before the cache is written, which is what makes the next call compute again. The
    // list of names lets a reader of the result tell an unread 0 from a counted one.
    if (unreadReason) {
        // zeros that are no figures: shown as unread, and asked again next time
        stats.insert(QLatin1String(kUnreadFiguresKey), QJsonArray::fromStringList(unread));
        stats.insert(QLatin1String(kPartlyUnreadKey), *unreadReason);
        co_return stats;
    }
    // Stored before the function returns, and so before getDashboardStatsLightweight clears its
    // flag: a waiting caller that sees the flag down finds the result here.
    m_sources.cache.set(kStatsKey, stats, kStatsLifetime);
    co_return stats;
}
