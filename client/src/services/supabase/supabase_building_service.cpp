/*
 * Reads and changes buildings by sending an action name and a JSON object to one edge function
 * through call() and judging the reply with the EdgeReply helpers. Several reads turn to the
 * buildings table when the function gave no answer, and a few read the table directly. Both paths
 * build their buildings with BuildingRows::mapToBuilding. Changes return no data and report
 * failure by an exception. The coroutines take their parameters by value, because a reference
 * could dangle once a co_await suspends them.
 */
#include "services/supabase/supabase_building_service.h"

#include "enums/enum_names.h"
#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/core/refusal_error.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/supabase/building_rows.h"
#include "services/supabase/edge_reply.h"
#include "services/supabase/technician_profile.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/json_utils.h"
#include "utils/row_reading.h"


namespace {

// Every column of the building and the whole profile of its building manager.
const QString kBuildingWithManager = QStringLiteral("*, manager:profiles!buildings_manager_id_fkey(*)");

// Skips elements that are not objects, so [row, null, row] gives two buildings. An exception from
// mapToBuilding is not caught here, so one row it throws on ends the whole list.
QList<Building> buildingsOfRows(const QJsonArray& rows)
{
    QList<Building> buildings;
    buildings.reserve(rows.size());
    for (const QJsonValue& row : rows)
        if (row.isObject())
            buildings.append(BuildingRows::mapToBuilding(row.toObject()));
    return buildings;
}

// A list of an edge reply: every element must be a map.
QList<Building> buildingsOfReply(const QJsonValue& list)
{
    // Must come before toArray(), which turns a value that is not an array into an empty one: a
    // missing list would then read as no buildings instead of an error.
    if (!list.isArray())
        throw AppException(QStringLiteral("Invalid response format from Edge Function"));
    return buildingsOfRows(list.toArray());
}

Building buildingOfReply(const QJsonValue& value)
{
    if (!value.isObject())
        throw AppException(QStringLiteral("Invalid building in Edge Function response"));
    return BuildingRows::mapToBuilding(value.toObject());
}

// The manager reply of getBuildingManager: camelCase texts only.
std::optional<Customer> managerOfReply(const QJsonObject& manager)
{
    // An explicit false is needed to end here. A reply without hasManager, or with null in it,
    // goes on to the fields below.
    if (manager.value(QLatin1String("hasManager")) == QJsonValue(false))
        return std::nullopt;
    // Tells an absent text from a wrong one. A missing or null value gives the fallback, which is
    // a filled optional even when the string is empty; a value of another type gives an empty
    // optional. For example a name of null becomes "Unknown", while a customerCode of 42 makes the
    // check below drop the whole manager.
    const auto text = [&manager](const char* key, const QString& fallback) -> std::optional<QString> {
        const QJsonValue v = manager.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return fallback;
        if (!v.isString())
            return std::nullopt;
        return v.toString();
    };
    const auto id = text("id", QString());
    const auto code = text("customerCode", QString());
    const auto name = text("name", QStringLiteral("Unknown"));
    const auto email = text("email", QString());
    const auto phone = text("phone", QString());
    const auto identity = text("identityNumber", QString());
    // Tests for filled optionals, not for empty texts, and must precede the dereferences below,
    // since reading an empty optional is undefined behaviour.
    if (!id || !code || !name || !email || !phone || !identity)
        return std::nullopt;
    Customer c;
    c.id = *id;
    c.customerCode = *code;
    c.fullName = *name;
    c.email = *email;
    c.phone = *phone;
    c.identityNumber = *identity;
    // From here to the title the values are set locally, not read from the reply. Both timestamps
    // are the moment of this read and say nothing about when the customer was created or changed.
    c.isActive = true;
    c.createdAt = c.updatedAt = FirmTime::now();
    c.status = QStringLiteral("active");
    c.title = QStringLiteral("Site Yöneticisi");
    // the customer's own type and consents where the reply gives them, so a
    // renewal signed on this card shows what the customer agreed to
    const auto flag = [&manager](const char* key, bool fallback) {
        // More lenient than text above: a value that is not a boolean, such as the string "true",
        // gives the fallback and leaves the rest of the customer standing.
        const QJsonValue v = manager.value(QLatin1String(key));
        return v.isBool() ? v.toBool() : fallback;
    };
    c.isCompany = flag("isCompany", false);
    c.smsNotification = flag("smsNotification", false);
    c.emailNotification = flag("emailNotification", false);
    return c;
}

} // namespace

// Keeps references to the client, the functions and the elevator service, so these must outlive
// it. The live list loads through a lambda that captures this and calls getBuildings(), so it
// starts from the same unfiltered query, inactive buildings included. m_live is declared last in
// the class and so is destroyed before the other members.
SupabaseBuildingService::SupabaseBuildingService(BackendClient& client, EdgeFunctionService& functions,
                                                 IElevatorService& elevators, IRealtimeChangeChannels* realtime,
                                                 IRealtimeChannelSupervisor* supervisor)
    : m_client(client), m_functions(functions), m_elevators(elevators),
      m_live(realtime, supervisor, QString::fromLatin1(kChannelName), QStringLiteral("buildings"),
             QString::fromLatin1(kRegistrationName), [this] { return getBuildings(); })
{
}

SupabaseBuildingService::~SupabaseBuildingService() = default;

// Not a coroutine: it returns the task of callFunction as it is. It does not look at the reply, so
// a caller must judge it before reading data from it.
QCoro::Task<QJsonObject> SupabaseBuildingService::call(QString action, QJsonObject data)
{
    return m_functions.callFunction(QString::fromLatin1(kFunction),
                                    EdgeReply::body(action, data));
}

// Reads ------------------------------------------------------------------------

QCoro::Task<QList<Building>> SupabaseBuildingService::getBuildings()
{
    const QJsonArray rows = co_await m_client.from(QStringLiteral("buildings")).select(kBuildingWithManager).rows();
    co_return buildingsOfRows(rows);
}

// A successful reply is mapped from its "buildings" array, and a false from succeededElseNoAnswer
// leads to the table with the is_active filter. A success whose "buildings" is missing throws in
// buildingsOfReply and does not reach the table.
QCoro::Task<QList<Building>> SupabaseBuildingService::getActiveBuildings()
{
    const QJsonObject reply = co_await call(QStringLiteral("getActiveBuildings"), {});
    if (EdgeReply::succeededElseNoAnswer(reply, EdgeReply::kUnsuccessful))
        co_return buildingsOfReply(reply.value(QLatin1String("buildings")));
    logWarning(QStringLiteral("Edge Function gave no answer for active buildings, falling back to direct query: ") +
               EdgeReply::errorText(reply));
    const QJsonArray rows = co_await m_client.from(QStringLiteral("buildings"))
                                .select(kBuildingWithManager)
                                .eq(QStringLiteral("is_active"), true)
                                .rows();
    co_return buildingsOfRows(rows);
}

// Has no table fallback: a reply that is not a success is raised as an error, not passed off as a
// customer without buildings.
QCoro::Task<QList<Building>> SupabaseBuildingService::getActiveBuildingsByCustomer(QString customerId)
{
    const QJsonObject arguments{{QStringLiteral("customerId"), customerId}};
    const QJsonObject reply = co_await call(QStringLiteral("getActiveBuildingsByCustomer"), arguments);
    if (!EdgeReply::succeeded(reply))
        EdgeReply::throwFailure(reply, QStringLiteral("Unknown error"), QStringLiteral("Failed to get active buildings: "));
    co_return buildingsOfReply(reply.value(QLatin1String("buildings")));
}

QCoro::Task<QList<Building>> SupabaseBuildingService::getActiveBuildingsByTechnician(QString technicianId)
{
    return technicianBuildings(std::move(technicianId), true);
}

QCoro::Task<QList<Building>> SupabaseBuildingService::getBuildingsByTechnician(QString technicianId)
{
    return technicianBuildings(std::move(technicianId), false);
}

QCoro::Task<QList<Building>> SupabaseBuildingService::technicianBuildings(QString technicianId, bool activeOnly)
{
    const QJsonObject arguments{{QStringLiteral("technicianId"), technicianId}};
    const QJsonObject reply = co_await call(QStringLiteral("getActiveBuildingsByTechnician"), arguments);
    if (EdgeReply::succeededElseNoAnswer(reply, QStringLiteral("Failed to get active buildings from Edge Function"))) {
        const QJsonValue list = reply.value(QLatin1String("buildings"));
        // A success without a list counts as a technician with no buildings, where
        // getActiveBuildings() would throw. A value that is present but not an array still throws
        // in buildingsOfReply.
        co_return list.isUndefined() || list.isNull() ? QList<Building>() : buildingsOfReply(list);
    }
    logWarning(QStringLiteral("Edge Function gave no answer for technician buildings, falling back to profile: ") +
               EdgeReply::errorText(reply));
    co_return co_await technicianFallback(technicianId, activeOnly);
}

// Works in two steps: the ids from the technician's profile, then the rows with these ids, sorted
// by name. Take ids a, b and c, where b has is_active false and c is active by that flag but has
// another status: with activeOnly a comes back, without it a and c.
QCoro::Task<QList<Building>> SupabaseBuildingService::technicianFallback(QString technicianId, bool activeOnly)
{
    try {
        const QStringList ids = co_await technicianProfileBuildingIds(m_functions, technicianId);
        if (ids.isEmpty())
            co_return QList<Building>();
        QueryBuilder query = m_client.from(QStringLiteral("buildings"));
        // The results of these calls are dropped, so the filters must take effect on query itself,
        // which the conditional status filter below relies on too. Unlike the other reads, this
        // one does not ask for kBuildingWithManager.
        query.select().inList(QStringLiteral("id"), Json::array(ids)).eq(QStringLiteral("is_active"), true);
        if (activeOnly)
            query.eq(QStringLiteral("status"), QStringLiteral("active"));
        const QJsonArray rows = co_await query.order(QStringLiteral("name")).rows();
        co_return buildingsOfRows(rows);
    } catch (const std::exception& e) {
        // a read that failed is no empty list
        logError(QStringLiteral("Error getting technician buildings"), e);
        throw;
    }
}

// The shared table fallback of getBuilding() and getBuildingDetails(). single() gives one object
// instead of an array, ready for mapToBuilding.
QCoro::Task<Building> SupabaseBuildingService::readBuildingRow(QString buildingId)
{
    const QJsonObject row = co_await m_client.from(QStringLiteral("buildings"))
                                .select(kBuildingWithManager)
                                .eq(QStringLiteral("id"), buildingId)
                                .single();
    co_return BuildingRows::mapToBuilding(row);
}

QCoro::Task<Building> SupabaseBuildingService::getBuilding(QString buildingId)
{
    const QJsonObject arguments{{QStringLiteral("buildingId"), buildingId}};
    const QJsonObject reply = co_await call(QStringLiteral("getBuildingDetails"), arguments);
    if (EdgeReply::succeededElseNoAnswer(reply, EdgeReply::kUnsuccessful))
        co_return buildingOfReply(reply.value(QLatin1String("building")));
    logWarning(QStringLiteral("Building from the Edge Function got no answer, reading the table: ") +
               EdgeReply::errorText(reply));
    co_return co_await readBuildingRow(buildingId);
}

QCoro::Task<Building> SupabaseBuildingService::getBuildingDetails(QString buildingId)
{
    const QJsonObject arguments{{QStringLiteral("buildingId"), buildingId}};
    const QJsonObject reply = co_await call(QStringLiteral("getBuildingDetails"), arguments);
    if (EdgeReply::succeededElseNoAnswer(reply, EdgeReply::kUnsuccessful)) {
        // Uses the same action as getBuilding() but tests for the key first, so a reply without it
        // fails with the format message rather than the one from buildingOfReply.
        if (!EdgeReply::has(reply, "building"))
            throw AppException(QStringLiteral("Invalid response format from Edge Function"));
        co_return buildingOfReply(reply.value(QLatin1String("building")));
    }
    logWarning(QStringLiteral("Building details from the Edge Function got no answer, reading the table: ") +
               EdgeReply::errorText(reply));
    co_return co_await readBuildingRow(buildingId);
}

// Reads the table directly. No order is set, so the result need not follow buildingIds; an id
// without a matching row is absent, and a repeated id gives its building once. Match the result by
// id, not by position.
QCoro::Task<QList<Building>> SupabaseBuildingService::getBuildingsByIds(QStringList buildingIds)
{
    if (buildingIds.isEmpty())
        co_return QList<Building>();
    const QJsonArray rows = co_await m_client.from(QStringLiteral("buildings"))
                                .select(kBuildingWithManager)
                                .inList(QStringLiteral("id"), Json::array(buildingIds))
                                .rows();
    co_return buildingsOfRows(rows);
}

QCoro::Task<QList<Building>> SupabaseBuildingService::getBuildingsByStatus(QString status)
{
    const QJsonArray rows = co_await m_client.from(QStringLiteral("buildings"))
                                .select(kBuildingWithManager)
                                .eq(QStringLiteral("status"), status)
                                .rows();
    co_return buildingsOfRows(rows);
}

// Nothing derived from std::exception leaves this method. An empty result can therefore mean no
// manager, a failed reply, a field of the wrong type or a failed call; of these, the exceptions
// are logged here.
QCoro::Task<std::optional<Customer>> SupabaseBuildingService::getBuildingManager(QString buildingId)
{
    try {
        const QJsonObject arguments{{QStringLiteral("buildingId"), buildingId}};
        const QJsonObject reply = co_await call(QStringLiteral("getBuildingManager"), arguments);
        const QJsonValue manager = reply.value(QLatin1String("manager"));
        if (EdgeReply::succeeded(reply) && manager.isObject())
            co_return managerOfReply(manager.toObject());
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting building manager"), e);
    }
    co_return std::nullopt;
}

QCoro::Task<QList<Elevator>> SupabaseBuildingService::getActiveElevatorsByBuilding(QString buildingId)
{
    return m_elevators.getActiveElevatorsByBuilding(std::move(buildingId));
}

// Changes ----------------------------------------------------------------------

QJsonObject SupabaseBuildingService::updateData(const Building& b)
{
    // The keys are camelCase, unlike table columns such as is_active. city and state repeat
    // district and province, so a change to one of a pair belongs in the other as well.
    QJsonObject data{
        {QStringLiteral("id"), b.id},
        {QStringLiteral("name"), b.name},
        {QStringLiteral("address"), b.address},
        {QStringLiteral("district"), b.district},
        {QStringLiteral("province"), b.province},
        {QStringLiteral("city"), b.district},
        {QStringLiteral("state"), b.province},
        {QStringLiteral("country"), QStringLiteral("Turkey")},
        {QStringLiteral("zipCode"), QStringLiteral("00000")},
        {QStringLiteral("numberOfFloors"), b.numberOfFloors},
        {QStringLiteral("numberOfBlocks"), b.numberOfBlocks},
        {QStringLiteral("type"), enumName(b.type)},
        {QStringLiteral("elevatorIds"), Json::array(b.elevatorIds)},
        {QStringLiteral("maintenanceNumber"), b.maintenanceNumber},
        {QStringLiteral("taxNumber"), Json::orNull(b.taxNumber)},
        // The edit form's status switch is part of the edit.
        {QStringLiteral("isActive"), b.isActive},
    };
    // the version the form was read at: a building changed since is not written over
    if (b.updatedAt.isValid())
        data.insert(QStringLiteral("expectedUpdatedAt"), DateTimeUtils::toUtcIso(b.updatedAt));
    return data;
}

// Returning normally is the sign of success, since the reply is not handed back. There is no table
// fallback, so a change that fails here is not tried another way.
QCoro::Task<void> SupabaseBuildingService::change(QString action, QJsonObject data, QString failurePrefix)
{
    const QJsonObject reply = co_await call(action, data);
    // a refusal without an error text is a failure all the same
    if (EdgeReply::hasError(reply) || EdgeReply::refused(reply))
        EdgeReply::throwWrappedFailure(reply, failurePrefix);
}

QCoro::Task<void> SupabaseBuildingService::updateBuilding(Building building)
{
    const QString prefix = QStringLiteral("Failed to update building: ");
    try {
        co_await change(QStringLiteral("updateBuilding"), updateData(building), prefix);
    } catch (const AppException&) {
        // change() has already put the prefix in front, so its exception passes as it is. This
        // handler must stay ahead of the general one, which would otherwise give "Failed to update
        // building: Failed to update building: ...".
        throw;
    } catch (const std::exception& e) {
        throw AppException(prefix + Logger::errorText(e));
    }
}

QCoro::Task<void> SupabaseBuildingService::deactivateBuilding(QString buildingId, QString reason)
{
    const QJsonObject arguments{{QStringLiteral("buildingId"), buildingId},
                                {QStringLiteral("deactivationReason"), reason}};
    co_await change(QStringLiteral("deactivateBuilding"), arguments, QStringLiteral("Failed to deactivate building: "));
}

// The action sent is activateBuilding, not the name of this method.
QCoro::Task<void> SupabaseBuildingService::reactivateBuilding(QString buildingId)
{
    const QJsonObject arguments{{QStringLiteral("buildingId"), buildingId}};
    co_await change(QStringLiteral("activateBuilding"), arguments, QStringLiteral("Failed to reactivate building: "));
}

// Sets the technician, or clears it when the optional is empty. The order matters: the reply is
// first tested for success, then for a refusal, and the table comes last, so a change the function
// refused is not written to the table after all.
QCoro::Task<void> SupabaseBuildingService::updateBuildingTechnician(QString buildingId,
                                                                    std::optional<QString> technicianId)
{
    const QJsonObject arguments{{QStringLiteral("buildingId"), buildingId},
                                {QStringLiteral("technicianId"), Json::orNull(technicianId)}};
    const QJsonObject reply = co_await call(QStringLiteral("updateBuildingTechnician"), arguments);
    if (!EdgeReply::hasError(reply) && !EdgeReply::refused(reply))
        co_return;
    // a refusal is final; only a call that got no answer goes to the table
    if (!EdgeFunctionService::isNoAnswerResult(reply))
        EdgeFunctionService::throwRefusal(reply, EdgeReply::kUnsuccessful,
                                          QStringLiteral("Failed to update building technician: "));
    logWarning(QStringLiteral("Edge Function failed for the building technician, updating the table: ") +
               EdgeReply::errorText(reply));
    const QJsonObject values{{QStringLiteral("primary_technician_id"), Json::orNull(technicianId)}};
    // select("id") makes the update return the rows it wrote: one for a building that was changed,
    // none for an unknown id. Without it the test below could not tell a write from no write.
    const QJsonArray written = co_await m_client.from(QStringLiteral("buildings"))
                                   .update(values)
                                   .eq(QStringLiteral("id"), buildingId)
                                   .select(QStringLiteral("id"))
                                   .rows();
    // the row rules leave a building the caller may not change untouched, without an error
    if (written.isEmpty())
        throw AppException(QStringLiteral("Failed to update building technician: building not found or not allowed"));
}

