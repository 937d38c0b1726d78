/*
 * Reads, counts and creates maintenances through a backend service and an edge function, logging
 * failures and wording many of them for the user. Filtered and paged reads share their request
 * data and failure path; the batch status check falls back to one check per elevator when the
 * function gives no answer. Creation checks the elevator's label, stamps a copy and stores it,
 * then updates the list and the stream before the hooks run. The list is first filled in the
 * background, guarded by a shared alive flag. Many methods hold a failure in an exception_ptr and
 * throw after the handler.
 */
#include "services/maintenance_service.h"

#include "services/core/backend_client.h"
#include "services/core/backend_errors.h"
#include "services/core/query_builder.h"
#include "services/edge_function_service.h"
#include "services/facade_failure.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_maintenance_service.h"
#include "services/interfaces/i_system_integration_hooks.h"
#include "services/supabase/edge_reply.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_utils.h"
#include "utils/logger.h"
#include "utils/uuid.h"
#include "utils/row_reading.h"

#include <QJsonArray>

namespace {

const QString kFacadeMaintenanceOperations = QStringLiteral("maintenance-operations");

QList<Maintenance> maintenancesFromRecords(const QJsonArray& rows)
{
    return RowReading::readAll(rows, &Maintenance::fromJson, QStringLiteral("Maintenance"));
}

// The function's data of a filtered read.
QJsonObject maintenanceFilterData(const std::optional<QDateTime>& startDate, const std::optional<QDateTime>& endDate,
                                  const std::optional<QString>& technicianId, const MaintenanceFilters& filters)
{
    // Each condition is written only when it is set, so a filter with nothing set gives an empty
    // object and narrows nothing.
    QJsonObject data;
    if (filters.buildingId)
        data.insert(QStringLiteral("buildingId"), *filters.buildingId);
    if (filters.elevatorId)
        data.insert(QStringLiteral("elevatorId"), *filters.elevatorId);
    if (technicianId)
        data.insert(QStringLiteral("technicianId"), *technicianId);
    if (startDate)
        data.insert(QStringLiteral("startDate"), DateTimeUtils::toIso(*startDate));
    if (endDate)
        data.insert(QStringLiteral("endDate"), DateTimeUtils::toIso(*endDate));
    if (filters.status)
        data.insert(QStringLiteral("status"), toWire(*filters.status));
    // Shares the key "status" with the single status above, and insert() overwrites: with status
    // PENDING and statuses COMPLETED and PAUSED, the function gets the array of two. An empty list
    // adds nothing and leaves the single status standing.
    if (filters.statuses && !filters.statuses->isEmpty()) {
        QJsonArray wires;
        for (MaintenanceStatus status : *filters.statuses)
            wires.append(toWire(status));
        data.insert(QStringLiteral("status"), wires);
    }
    if (filters.isPeriodic)
        data.insert(QStringLiteral("isPeriodic"), *filters.isPeriodic);
    if (filters.hasReplacedParts)
        data.insert(QStringLiteral("hasReplacedParts"), *filters.hasReplacedParts);
    if (filters.waiting)
        data.insert(QStringLiteral("waiting"), true);
    // ASSIGNED goes out as itself; any other value that is set takes the PENDING branch.
    if (filters.waitingStatus)
        data.insert(QStringLiteral("waitingStatus"), *filters.waitingStatus == MaintenanceStatus::ASSIGNED
                                                         ? QStringLiteral("ASSIGNED")
                                                         : QStringLiteral("PENDING"));
    if (filters.district)
        data.insert(QStringLiteral("district"), *filters.district);
    return data;
}

// A filtered read whose reply holds no list: its error, logged.
[[noreturn]] void throwUnansweredFilter(const QJsonObject& reply)
{
    // Callers throw this inside their own try block, so it is caught there and goes on through
    // throwFilteredFailure(). One refused read therefore logs two lines, and the user's sentence
    // ends with this error's text.
    Logger::error(QStringLiteral("MaintenanceService - Filtered query failed: ") + EdgeReply::errorText(reply));
    throw AppException(EdgeReply::errorText(reply, QStringLiteral("Bakımlar filtreli olarak getirilemedi")));
}

// Any failure of a filtered read, logged, in the one sentence of the reads.
[[noreturn]] void throwFilteredFailure(const std::exception_ptr& failure)
{
    // Called after the handler, as the last statement of both filtered reads; [[noreturn]] tells
    // the compiler that no co_return has to follow it.
    Logger::error(QStringLiteral("Bakımlar filtreli olarak getirilirken hata"), failure);
    throw MessageError(QStringLiteral("Bakımlar filtreli olarak getirilirken bir hata oluştu: ") +
                       Logger::errorText(failure));
}

} // namespace

MaintenanceService::MaintenanceService(IMaintenanceService& maintenances, IElevatorService& elevators,
                                       EdgeFunctionService& edge, BackendClient& client, ISystemIntegrationHooks* hooks,
                                       bool loadInitialData)
    : m_maintenances(maintenances), m_elevators(elevators), m_edge(edge), m_client(client), m_hooks(hooks)
{
    // A constructor cannot await, so the load is started and left to run by itself. Without a load
    // the flag is set at once, since there is nothing to wait for.
    if (loadInitialData)
        MaintenanceService::loadInitialData(this, m_alive);
    else
        m_initialLoadFinished = true;
}

// Tells a load that is still waiting for the backend that `self` is gone. The flag itself lives
// on, because the coroutine holds its own share of it.
MaintenanceService::~MaintenanceService()
{
    *m_alive = false;
}

// Works through `self` and a copy of the alive flag because the service can be destroyed while the
// backend answers. After the co_await, nothing of `self` may be touched before *alive has been
// checked.
QCoro::Task<void> MaintenanceService::loadInitialData(MaintenanceService* self, std::shared_ptr<bool> alive)
{
    IMaintenanceService& backend = self->m_maintenances;
    std::optional<QList<Maintenance>> loaded;
    try {
        loaded = co_await backend.getMaintenances();
    } catch (const std::exception& e) {
        if (*alive)
            Logger::error(QStringLiteral("Initial data yüklenirken hata"), e);
    }
    // Comes before any use of `self` on the success and the failure path alike; moved below the
    // block that fills the list, it would let a late answer write into a destroyed object.
    if (!*alive)
        co_return;
    // After a failure `loaded` is empty: the list stays as it is and the stream gets nothing, yet
    // the load still counts as finished below. An empty answer is different: it clears the list
    // and is sent on.
    if (loaded) {
        self->m_list.clear();
        self->m_list.append(*loaded);
        self->m_stream.add(self->m_list);
    }
    self->m_initialLoadFinished = true;
}

// Reads ----------------------------------------------------------------------------

QCoro::Task<Maintenance> MaintenanceService::getMaintenance(QString id)
{
    co_return co_await withFailureMessage(m_maintenances.getMaintenance(id), QStringLiteral("Bakım getirilirken hata"),
                                       QStringLiteral("Bakım getirilirken bir hata oluştu"));
}

QCoro::Task<QList<Maintenance>> MaintenanceService::getMaintenancesByBuilding(QString buildingId)
{
    // First of two ways. A list with rows is returned as it is; an empty one and an error both go
    // on to the second way below, so a building that truly has no maintenances costs both.
    try {
        const QList<Maintenance> list = co_await m_maintenances.getMaintenancesByBuilding(buildingId);
        if (!list.isEmpty())
            co_return list;
        Logger::warning(QStringLiteral("MaintenanceService - Backend bos dondu, fallback ile devam ediliyor: ") +
                        buildingId);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Bina bakimlari yuklenirken hata"), e);
    }
    std::exception_ptr failure;
    try {
        const QList<Maintenance> all = co_await m_maintenances.getMaintenances();
        const QList<Elevator> elevators = co_await m_elevators.getElevatorsByBuilding(buildingId);
        // Maintenances are matched to the building through its elevators' ids. With elevators E1
        // and E2 in the building, a maintenance of E3 is left out. A building without elevators
        // gives an empty list, which is returned as a valid answer and not as a failure.
        QSet<QString> ids;
        for (const Elevator& elevator : elevators)
            ids.insert(elevator.id);
        QList<Maintenance> list;
        for (const Maintenance& m : all)
            if (ids.contains(m.elevatorId))
                list.append(m);
        co_return list;
    } catch (...) {
        failure = std::current_exception();
    }
    Logger::error(QStringLiteral("Bakim verisi icin yedek yol da basarisiz oldu"), failure);
    // Reached only when the second way failed as well; the cause is in the log and the user gets a
    // fixed sentence.
    throw MessageError(QStringLiteral("Bakimlar yuklenirken bir hata olustu"));
}

QCoro::Task<QList<Maintenance>> MaintenanceService::getMaintenancesByElevator(QString elevatorId)
{
    std::exception_ptr failure;
    try {
        // Reads every maintenance and filters here, so the cost follows the size of the whole list
        // and not the elevator's share of it. An unknown elevator gives an empty list, not an
        // error.
        const QList<Maintenance> all = co_await m_maintenances.getMaintenances();
        QList<Maintenance> list;
        for (const Maintenance& m : all)
            if (m.elevatorId == elevatorId)
                list.append(m);
        co_return list;
    } catch (...) {
        failure = std::current_exception();
    }
    Logger::error(QStringLiteral("Asansörün bakımları yüklenirken hata"), failure);
    throw MessageError(QStringLiteral("Bakımlar yüklenirken bir hata oluştu"));
}

QCoro::Task<int> MaintenanceService::getPendingMaintenanceCount()
{
    std::exception_ptr failure;
    try {
        // The server counts the waiting ones as the pending list reads them
        // (one row comes along); a firm's years of statuses stay there.
        QJsonObject data{{QStringLiteral("waiting"), true}};
        // No search, sorted by date with the newest first, from offset 0 with a limit of 1: the
        // answer wanted is totalCount, not the row.
        EdgeReply::addRange(data, QString(), QStringLiteral("date"), false, 0, 1);
        const QJsonObject reply =
            co_await m_edge.callFunction(kFacadeMaintenanceOperations,
                                         EdgeReply::body(QStringLiteral("getMaintenancesFiltered"), data));
        int count = 0;
        if (EdgeReply::succeededElseNoAnswer(reply, EdgeReply::kUnsuccessful)) {
            // The total is checked before use because toInt() would turn a missing or broken value
            // into 0, which would read as no waiting maintenances. The exception is caught below
            // and becomes this method's own sentence.
            const QJsonValue total = reply.value(QStringLiteral("totalCount"));
            if (!Json::isInteger(total))
                throw AppException(QStringLiteral("The waiting maintenances' count is no whole number"));
            count = total.toInt();
        } else {
            // no answer: every maintenance's status only, counted as the records read them
            QueryBuilder query = m_client.from(QStringLiteral("maintenances"));
            // Selecting one column keeps this read small, as it brings a row for every
            // maintenance.
            query.select(QStringLiteral("status"));
            const QJsonArray rows = co_await query.rows();
            for (const QJsonValue& row : rows) {
                const MaintenanceStatus status =
                    maintenanceStatusFromString(row.toObject().value(QLatin1String("status")).toString());
                // PENDING and ASSIGNED both count as waiting: rows read as PENDING, COMPLETED,
                // ASSIGNED and IN_PROGRESS give 2.
                count += status == MaintenanceStatus::PENDING || status == MaintenanceStatus::ASSIGNED ? 1 : 0;
            }
        }
        Logger::info(QStringLiteral("MaintenanceService - Pending maintenance count: %1").arg(count));
        co_return count;
    } catch (...) {
        failure = std::current_exception();
    }
    // Failures of the function and of the table read end here alike, so the caller gets an
    // exception and never a count of 0 that stands for an error.
    Logger::error(QStringLiteral("Bekleyen bakım sayısı alınırken hata"), failure);
    throw MessageError(QStringLiteral("Bekleyen bakım sayısı alınırken bir hata oluştu"));
}

QCoro::Task<QList<Maintenance>> MaintenanceService::getMaintenancesByTechnician(QString technicianId)
{
    co_return co_await withFailureMessage(m_maintenances.getMaintenancesByTechnician(technicianId),
                                       QStringLiteral("Error getting maintenances by technician"),
                                       QStringLiteral("Teknisyene atanmış bakımlar alınırken bir hata oluştu"));
}

QCoro::Task<QList<Maintenance>> MaintenanceService::getActiveTechnicianMaintenances(QString technicianId)
{
    co_return co_await withFailureMessage(m_maintenances.getActiveTechnicianMaintenances(technicianId),
                                       QStringLiteral("Aktif teknisyen bakımları alınırken hata"),
                                       QStringLiteral("Aktif teknisyen bakımları alınırken bir hata oluştu"));
}

QCoro::Task<QList<Maintenance>> MaintenanceService::getPendingMaintenancesForTechnician(QString technicianId)
{
    co_return co_await withFailureMessage(
        m_maintenances.getPendingMaintenancesForTechnician(technicianId),
        QStringLiteral("Error getting pending maintenances for technician"),
        QStringLiteral("Teknisyene atanmış bekleyen bakımlar alınırken bir hata oluştu"));
}

QCoro::Task<QList<Maintenance>> MaintenanceService::getRecentMaintenancesByElevator(QString elevatorId)
{
    std::exception_ptr failure;
    try {
        // The elevator's three latest maintenances: sorted by date, descending, and cut at 3 by
        // the function, so nothing is sorted or trimmed here.
        const QJsonObject filters{{QStringLiteral("limit"), 3},
                                  {QStringLiteral("orderBy"), QStringLiteral("date")},
                                  {QStringLiteral("ascending"), false}};
        const QJsonObject request = EdgeReply::body(
            QStringLiteral("getMaintenancesByElevatorAdvanced"),
            QJsonObject{{QStringLiteral("elevatorId"), elevatorId}, {QStringLiteral("filters"), filters}});
        const QJsonObject reply = co_await m_edge.callFunction(kFacadeMaintenanceOperations, request);
        // Success alone is not enough: without the array check, a reply lacking the list would
        // read as an elevator with no maintenances. An empty array passes and gives an empty list.
        if (EdgeReply::succeeded(reply) && reply.value(QStringLiteral("maintenances")).isArray()) {
            const QList<Maintenance> list =
                maintenancesFromRecords(reply.value(QStringLiteral("maintenances")).toArray());
            Logger::info(QStringLiteral("MaintenanceService - Fetched %1 recent maintenances for elevator: %2")
                             .arg(list.size())
                             .arg(elevatorId));
            co_return list;
        }
        Logger::error(QStringLiteral("MaintenanceService - Recent maintenances query failed: ") +
                      EdgeReply::errorText(reply));
        // Caught by the handler just below, which keeps it for the final sentence; the text of the
        // reply's error thus reaches the user behind the general wording.
        throw AppException(EdgeReply::errorText(reply, QStringLiteral("Son bakımlar getirilemedi")));
    } catch (...) {
        failure = std::current_exception();
    }
    Logger::error(QStringLiteral("Asansörün son bakımları yüklenirken hata"), failure);
    throw MessageError(QStringLiteral("Son bakımlar yüklenirken bir hata oluştu: ") + Logger::errorText(failure));
}

QCoro::Task<QList<Maintenance>> MaintenanceService::getMaintenancesFiltered(std::optional<QDateTime> startDate,
                                                                            std::optional<QDateTime> endDate,
                                                                            std::optional<QString> technicianId,
                                                                            MaintenanceFilters filters)
{
    std::exception_ptr failure;
    try {
        const QJsonObject data = maintenanceFilterData(startDate, endDate, technicianId, filters);
        const QJsonObject request = EdgeReply::body(QStringLiteral("getMaintenancesFiltered"), data);
        const QJsonObject reply = co_await m_edge.callFunction(kFacadeMaintenanceOperations, request);
        // An empty array is a valid answer; a missing one goes to throwUnansweredFilter(), so
        // callers can tell "none found" from "not answered".
        if (EdgeReply::succeeded(reply) && reply.value(QStringLiteral("maintenances")).isArray()) {
            const QList<Maintenance> list =
                maintenancesFromRecords(reply.value(QStringLiteral("maintenances")).toArray());
            Logger::info(
                QStringLiteral("MaintenanceService - Fetched %1 filtered maintenances from server").arg(list.size()));
            co_return list;
        }
        throwUnansweredFilter(reply);
    } catch (...) {
        failure = std::current_exception();
    }
    throwFilteredFailure(failure);
}

QCoro::Task<RowPage<Maintenance>> MaintenanceService::getMaintenancePage(MaintenancePageQuery query)
{
    std::exception_ptr failure;
    try {
        // The same conditions as getMaintenancesFiltered(), with search, order and range added on
        // top. MaintenanceHistoryStore::pageQuery() is one maker of such queries.
        QJsonObject data = maintenanceFilterData(query.startDate, query.endDate, query.technicianId, query.filters);
        EdgeReply::addRange(data, query.search, query.orderBy, query.ascending, query.offset, query.limit);
        if (query.searchStored)
            data.insert(QStringLiteral("searchStored"), true);
        const QJsonObject request = EdgeReply::body(QStringLiteral("getMaintenancesFiltered"), data);
        const QJsonObject reply = co_await m_edge.callFunction(kFacadeMaintenanceOperations, request);
        // Stricter than the unpaged read: totalCount must be a number too. Callers page by it, as
        // everyRow() does, and a missing count read as 0 would end their reading after one range.
        if (EdgeReply::succeeded(reply) && reply.value(QStringLiteral("maintenances")).isArray() &&
            reply.value(QStringLiteral("totalCount")).isDouble()) {
            RowPage<Maintenance> page;
            page.rows = maintenancesFromRecords(reply.value(QStringLiteral("maintenances")).toArray());
            page.total = reply.value(QStringLiteral("totalCount")).toInt();
            co_return page;
        }
        throwUnansweredFilter(reply);
    } catch (...) {
        failure = std::current_exception();
    }
    throwFilteredFailure(failure);
}

// Running maintenances of elevators ------------------------------------------------------

QCoro::Task<QHash<QString, bool>> MaintenanceService::checkBatchMaintenanceStatus(QStringList elevatorIds)
{
    // Nothing to ask about, so neither the function nor the fallback is called.
    if (elevatorIds.isEmpty())
        co_return QHash<QString, bool>();
    Logger::info(
        QStringLiteral("MaintenanceService - Checking batch maintenance status for %1 elevators via Edge Function")
            .arg(elevatorIds.size()));
    std::exception_ptr failure;
    try {
        // straight to the function: no role header, no token refresh, no retry
        const QJsonObject body{{QStringLiteral("action"), QStringLiteral("checkBatchMaintenanceStatus")},
                               {QStringLiteral("data"),
                                QJsonObject{{QStringLiteral("elevatorIds"), QJsonArray::fromStringList(elevatorIds)}}}};
        const QJsonValue bodyValue = body;
        const QMap<QString, QString> noHeaders;
        FunctionResponse response;
        // Sorts failures into two kinds. An error the server answered with becomes a RefusalError
        // and is final; one without an answer leads to the fallback.
        try {
            response = co_await m_client.invokeFunction(kFacadeMaintenanceOperations, bodyValue, noHeaders);
        } catch (const FunctionException& e) {
            // only a call that got no answer goes to the procedures
            if (!isNoAnswer(e)) {
                // The refusal's text is taken from the error's JSON body and its reason phrase; a
                // body that is no JSON object counts as an empty one.
                const QJsonObject said = e.details().isJsonObject() ? e.details().json.toObject() : QJsonObject();
                throw RefusalError(EdgeFunctionService::refusalText(said, e.reasonPhrase()));
            }
            // Leaves unchanged for the outer catch (...), which keeps it and lets the fallback
            // run.
            throw;
        }
        // From here on the function did answer, so an unusable reply is a refusal too and is not
        // asked for again by the other way.
        if (!response.data.isJsonObject())
            throw RefusalError(QStringLiteral("Edge Function request failed with status: %1").arg(response.status));
        const QJsonObject reply = response.data.json.toObject();
        if (!EdgeReply::succeeded(reply))
            EdgeFunctionService::throwRefusal(reply, EdgeReply::kUnsuccessful);
        if (!reply.value(QStringLiteral("results")).isArray())
            throw RefusalError(QStringLiteral("Edge Function returned error: no results"));
        QHash<QString, bool> map;
        // The map holds what the reply lists: an elevator without an entry is missing from it, not
        // false. An entry whose flag is missing or no boolean counts as false, and of two entries
        // for one elevator the later wins.
        for (const QJsonValue& result : reply.value(QStringLiteral("results")).toArray()) {
            const QJsonObject entry = result.toObject();
            map.insert(entry.value(QStringLiteral("elevatorId")).toString(),
                       entry.value(QStringLiteral("hasActiveMaintenance")).toBool(false));
        }
        Logger::info(
            QStringLiteral("MaintenanceService - Batch maintenance check successful via Edge Function: %1 elevators")
                .arg(map.size()));
        co_return map;
    } catch (const RefusalError& e) {
        Logger::error(QStringLiteral("MaintenanceService - Edge Function batch check refused"), e);
        // This handler has to stand before catch (...), which would otherwise take the refusal and
        // send it to the fallback.
        throw;
    } catch (...) {
        // Kept for after the handler, because C++ does not allow co_await inside a catch block and
        // the fallback is awaited.
        failure = std::current_exception();
    }
    Logger::warning(
        QStringLiteral("MaintenanceService - Edge Function batch check got no answer, falling back to parallel RPC: ") +
        Logger::errorText(failure));
    co_return co_await checkMaintenanceStatusViaRpcParallel(elevatorIds);
}

QCoro::Task<QHash<QString, bool>> MaintenanceService::checkMaintenanceStatusViaRpcParallel(QStringList elevatorIds)
{
    Logger::info(QStringLiteral("MaintenanceService - Checking maintenance status via parallel RPC for %1 elevators")
                     .arg(elevatorIds.size()));
    QHash<QString, bool> map;
    try {
        // every check starts at once; they are then collected in order
        std::vector<QCoro::Task<bool>> checks;
        // One task per id, in the order of elevatorIds; the collecting loop relies on that shared
        // index. An id given twice is checked twice but ends as one entry in the map.
        checks.reserve(std::size_t(elevatorIds.size()));
        for (const QString& id : elevatorIds)
            checks.push_back(hasActiveNonPeriodicMaintenance(id));
        // Awaiting in order costs no extra time: the tasks are already running, so the whole takes
        // about as long as the slowest check.
        for (qsizetype i = 0; i < elevatorIds.size(); ++i)
            map.insert(elevatorIds.at(i), co_await std::move(checks[std::size_t(i)]));
        Logger::info(QStringLiteral("MaintenanceService - Parallel RPC maintenance check complete: %1 elevators")
                         .arg(map.size()));
        co_return map;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("MaintenanceService - Error in parallel RPC maintenance check"), e);
    }
    // Answers collected before the failure are dropped, and every asked elevator gets false.
    // Callers thus always find an entry for each id here and never see an exception derived from
    // std::exception.
    map.clear();
    for (const QString& id : elevatorIds)
        map.insert(id, false);
    co_return map;
}

QCoro::Task<bool> MaintenanceService::hasActiveNonPeriodicMaintenance(QString elevatorId)
{
    try {
        // The three statuses that count as active; a completed or paused maintenance does not make
        // an elevator busy.
        const QList<MaintenanceStatus> statuses{MaintenanceStatus::PENDING, MaintenanceStatus::ASSIGNED,
                                                MaintenanceStatus::IN_PROGRESS};
        const QList<Maintenance> active =
            co_await m_maintenances.getMaintenancesByStatusesAndElevator(statuses, elevatorId);
        // One non-periodic maintenance is enough. Two periodic ones in progress give false; add a
        // pending repair and the answer is true.
        for (const Maintenance& m : active)
            if (!m.isPeriodic)
                co_return true;
        co_return false;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("MaintenanceService - Error checking active non-periodic maintenance"), e);
    }
    // A failed read answers false like an elevator without active work; only the log tells the two
    // apart. It also keeps one failing elevator from spoiling the others' answers in the parallel
    // check.
    co_return false;
}

QCoro::Task<double> MaintenanceService::calculateAverageMaintenanceTime(QString technicianId)
{
    try {
        const QList<Maintenance> list = co_await getMaintenancesByTechnician(technicianId);
        double hours = 0;
        int counted = 0;
        for (const Maintenance& m : list) {
            // Only completed maintenances with both times can be measured; the rest are left out
            // of the sum and of the divisor.
            if (m.status != MaintenanceStatus::COMPLETED || !m.startTime || !m.endTime)
                continue;
            // Whole minutes, as the integer division drops the seconds: 5430 seconds count as 90
            // minutes or 1.5 hours, and 2730 seconds as 45 minutes or 0.75. Together they average
            // 1.125 hours.
            const qint64 minutes = m.startTime->secsTo(*m.endTime) / 60;
            hours += double(minutes) / 60.0;
            ++counted;
        }
        // The check avoids a division by zero when nothing was measurable. A failed read also ends
        // in 0.0, so 0.0 does not prove that no time was spent.
        co_return counted == 0 ? 0.0 : hours / counted;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("MaintenanceService - Error calculating average maintenance time"), e);
    }
    co_return 0.0;
}

// Creation ---------------------------------------------------------------------------

QCoro::Task<void> MaintenanceService::refuseBlockedLabel(QString elevatorId, QString logText)
{
    // Reads the elevator anew for its current label. A failed read throws out of here, so creation
    // stops then too and never goes on with an unknown label.
    const Elevator elevator = co_await m_elevators.getElevator(elevatorId);
    if (elevator.labelColor != LabelColor::red && elevator.labelColor != LabelColor::yellow)
        co_return;
    // `logText` must hold %1 for the label's name and %2 for the elevator's id.
    Logger::warning(QStringLiteral("MaintenanceService - ") + logText.arg(enumName(elevator.labelColor), elevatorId));
    throw AppException(elevator.labelColor == LabelColor::red
                           ? QStringLiteral("Kırmızı etiketli asansörlerde bakım oluşturulamaz")
                           : QStringLiteral("Sarı etiketli asansörlerde bakım oluşturulamaz"));
}

Maintenance MaintenanceService::stampedCopy(const Maintenance& maintenance, std::optional<QString> description) const
{
    Maintenance::Changes changes;
    // An id the caller chose is kept, so a creation that got no answer can be looked up or sent
    // again under the same id; only an empty one gets a new UUID.
    changes.id = maintenance.id.isEmpty() ? Uuid::v4() : maintenance.id;
    // Read once, so that createdAt and updatedAt are equal on a new maintenance. Times the caller
    // had set are replaced.
    const QDateTime now = FirmTime::now();
    changes.createdAt = now;
    changes.updatedAt = now;
    changes.description = std::move(description);
    return maintenance.copyWith(changes);
}

QCoro::Task<Maintenance> MaintenanceService::createMaintenance(Maintenance maintenance)
{
    std::exception_ptr failure;
    try {
        // Checked before anything is written: a blocked label leaves the backend, the list and the
        // stream untouched.
        co_await refuseBlockedLabel(maintenance.elevatorId,
                                    QStringLiteral("Attempted to create maintenance on %1 tagged elevator: %2"));
        const Maintenance copy = stampedCopy(maintenance, std::nullopt);
        // The backend comes first. If it throws, the list and the stream never show a maintenance
        // that was not confirmed as stored.
        co_await m_maintenances.createMaintenance(copy);
        m_list.append(copy);
        m_stream.add(m_list);
        // Without a technician there is nobody to note it for. The call handles its own
        // std::exception failures, so a failed note does not turn a stored maintenance into a
        // failed creation.
        if (copy.technicianId)
            co_await onMaintenanceAssigned(copy);
        co_return copy;
    } catch (...) {
        failure = std::current_exception();
    }
    Logger::error(QStringLiteral("Bakım oluşturulurken hata"), failure);
    // one that got no answer may stand: it goes on as it came, and its
    // caller checks it under the same id
    if (noAnswerSentence(Logger::errorText(failure)))
        std::rethrow_exception(failure);
    throw MessageError(QStringLiteral("Bakım oluşturulurken bir hata oluştu"));
}

QCoro::Task<Maintenance> MaintenanceService::createMaintenanceByManager(Maintenance maintenance, QString managerUserId)
{
    std::exception_ptr failure;
    try {
        co_await refuseBlockedLabel(maintenance.elevatorId,
                                    QStringLiteral("Attempted to update maintenance on %1 tagged elevator: %2"));
        // Marks who created it: "Yağlama" becomes "Yağlama (Manager tarafından oluşturuldu)",
        // while a missing or empty description is replaced by the fixed sentence.
        const QString description = maintenance.description && !maintenance.description->isEmpty()
            ? *maintenance.description + QStringLiteral(" (Manager tarafından oluşturuldu)")
            : QStringLiteral("Manager tarafından oluşturulan ek bakım");
        const Maintenance copy = stampedCopy(maintenance, description);
        // Same order as in createMaintenance(): stored first, then listed and sent to the stream,
        // and the hook last.
        co_await m_maintenances.createMaintenance(copy);
        m_list.append(copy);
        m_stream.add(m_list);
        if (copy.technicianId)
            co_await onManagerCreatedMaintenance(copy, managerUserId);
        Logger::info(QStringLiteral("MaintenanceService - Manager maintenance created successfully: ") + copy.id);
        co_return copy;
    } catch (...) {
        failure = std::current_exception();
    }
    Logger::error(QStringLiteral("Manager bakımı oluşturulurken hata"), failure);
    // one that got no answer may stand: it goes on as it came, and its
    // caller checks it under the same id
    if (noAnswerSentence(Logger::errorText(failure)))
        std::rethrow_exception(failure);
    // Other failures get this general sentence; the cause is only in the log line above.
    throw MessageError(QStringLiteral("Manager bakımı oluşturulurken bir hata oluştu"));
}

QCoro::Task<void> MaintenanceService::onMaintenanceAssigned(Maintenance maintenance)
{
    try {
        if (!maintenance.technicianId)
            co_return;
        // The hooks are optional in the constructor. Without them the maintenance stands and only
        // the note is left out, with a warning.
        if (!m_hooks) {
            Logger::warning(QStringLiteral("MaintenanceService - No note hooks; no agenda note for maintenance: ") +
                            maintenance.id);
            co_return;
        }
        co_await m_hooks->onMaintenanceAssigned(maintenance);
        Logger::info(QStringLiteral("MaintenanceService - System integration completed for maintenance: ") +
                     maintenance.id);
    } catch (const std::exception& e) {
        // Logged and not passed on, because the maintenance is already stored and listed when this
        // runs.
        Logger::error(QStringLiteral("MaintenanceService - Error in onMaintenanceAssigned"), e);
    }
}

QCoro::Task<void> MaintenanceService::onManagerCreatedMaintenance(Maintenance maintenance, QString managerUserId)
{
    try {
        // Unlike onMaintenanceAssigned(), this does not check for a technician itself;
        // createMaintenanceByManager() does so before calling.
        if (!m_hooks) {
            Logger::warning(QStringLiteral("MaintenanceService - No note hooks; no assignment note for maintenance: ") +
                            maintenance.id);
            co_return;
        }
        co_await m_hooks->onManagerCreatedMaintenance(maintenance, managerUserId);
        Logger::info(
            QStringLiteral("MaintenanceService - System integration completed for manager created maintenance: ") +
            maintenance.id);
    } catch (const std::exception& e) {
        // Ends here for the same reason as in onMaintenanceAssigned(): an error passed on would
        // make the caller report a stored maintenance as not created.
        Logger::error(QStringLiteral("MaintenanceService - Error in onManagerCreatedMaintenance"), e);
    }
}
