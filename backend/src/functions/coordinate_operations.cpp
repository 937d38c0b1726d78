/*
 * Lets field staff check whether a building's coordinates may be corrected, make the correction,
 * and lets managers read counts and lift the waiting period. Handlers first load the building
 * through buildingState, which also settles that it exists, and then apply the technician rules of
 * ownership, live session and elapsed period; manager calls skip these. The check handler reports
 * a failed rule in its reply, while the update handler refuses the call. Both writing handlers
 * change the building and add a history row in a single SQL statement. The registration function
 * at the end ties each handler to the roles that may call it.
 */
#include "functions/all_functions.h"
#include "functions/function_support.h"

#include <cmath>

namespace backend::functions {

namespace coordinate_ops {

// A caller from this set who is not a manager is held to the technician rules, so adding a role
// here puts it under those rules too.
const QSet<QString> kCoordinateStaff{QStringLiteral("manager"), QStringLiteral("technician")};

// Service identities count as managers, so they also pass by the ownership, session, period and
// distance rules.
bool isManagerCall(const FunctionCall& call)
{
    return call.identity.isService() || call.identity.appRole == QLatin1String("manager");
}

// The building with its coordinates and the months left of its period.
QJsonObject buildingState(FunctionCall& call, const QString& buildingId)
{
    // An unknown id matches no row, so the result is not an object and the call is refused. The
    // callers rely on this and read the fields without checking again that the building exists.
    const QJsonValue row = jsonAsService(call,
                                         "SELECT jsonb_build_object('id', b.id, 'name', b.name, 'latitude', b.latitude, "
                                         "'longitude', b.longitude, 'last', b.last_coordinate_update, "
                                         "'months', internal.coordinate_months_remaining(b.last_coordinate_update)) "
                                         "FROM public.buildings b WHERE b.id = $1::uuid",
                                         {textParam(buildingId)});
    if (!row.isObject())
        refuse(QStringLiteral("Bina bulunamadı"));
    return row.toObject();
}

// Whether the building is one of the calling technician's (he is its primary
// technician or it stands in his list).
bool technicianOwnsBuilding(FunctionCall& call, const QString& buildingId)
{
    // The visible SQL uses only $2; $1, the caller, is left to the kTechnicianBuildingIds
    // fragment, so the order of the parameters must stay. When the building is not in the list no
    // row comes back and toBool() gives false.
    return jsonAsService(call, "SELECT to_jsonb(true) WHERE $2::uuid IN " + kTechnicianBuildingIds,
                         {actorParam(call), textParam(buildingId)})
        .toBool();
}

// Shared by the check and the update so that both give the same reason.
const QString kNotHisBuilding = QStringLiteral("Bu binanın koordinatlarını yalnızca binanın teknisyeni düzeltebilir");

// Whether the calling technician holds a live session on an elevator of the
// building (on elevatorId itself when one is named).
bool technicianOnSite(FunctionCall& call, const QString& buildingId, const std::optional<QString>& elevatorId)
{
    // A null $3 switches the elevator filter off, so a session on any elevator of the building
    // counts. A session must be active, not ended, and used within the last 8 hours: one last
    // active 9 hours ago no longer counts, even if its status is still 'active'.
    const QJsonValue found = jsonAsService(
        call,
        "SELECT to_jsonb(true) FROM public.qr_sessions s JOIN public.elevators e ON e.id = s.elevator_id "
        "WHERE s.user_id = $1::uuid AND e.building_id = $2::uuid AND ($3::text IS NULL OR s.elevator_id = $3) "
        "AND s.status = 'active' AND s.ended_at IS NULL AND s.last_activity_at > now() - interval '8 hours' LIMIT 1",
        {actorParam(call), textParam(buildingId), textParam(elevatorId)});
    return found.toBool();
}

// Answers in advance whether an update would be allowed, without changing anything. Failed rules
// come back as canUpdate false with a reason, and only an invalid or unknown building refuses the
// call. It can't test the distance limits, since no new point is given, so a later update may
// still be refused.
QJsonObject canUpdateCoordinates(FunctionCall& call)
{
    const QString buildingId = requiredUuid(call.data, "buildingId");
    const QJsonObject building = buildingState(call, buildingId);
    QJsonObject reply{{"success", true}, {"lastUpdate", building.value("last")}};
    // Managers get 0 months whatever the stored period says, because the update doesn't hold them
    // to it.
    if (isManagerCall(call)) {
        reply.insert("canUpdate", true);
        reply.insert("monthsRemaining", 0);
        return reply;
    }
    if (!technicianOwnsBuilding(call, buildingId)) {
        reply.insert("canUpdate", false);
        reply.insert("reason", kNotHisBuilding);
        return reply;
    }
    // No elevator is named at this stage, so a session anywhere in the building is enough; the
    // update later asks for a particular elevator.
    if (!technicianOnSite(call, buildingId, std::nullopt)) {
        reply.insert("canUpdate", false);
        reply.insert("reason", QStringLiteral("Bu binada aktif bir QR oturumunuz yok"));
        return reply;
    }
    // toInt() gives 0 for a null or non-numeric value, which counts as no wait. With 4 months left
    // the reply has canUpdate false and a reason naming 4; with 0 it has canUpdate true and no
    // reason.
    const int months = building.value("months").toInt();
    reply.insert("monthsRemaining", months);
    reply.insert("canUpdate", months == 0);
    if (months > 0)
        reply.insert("reason", QStringLiteral("Koordinatlar son 6 ay içinde güncellendi; %1 ay sonra yeniden "
                                              "güncellenebilir")
                                   .arg(months));
    return reply;
}

// Reads a required number and refuses it outside -bound to bound, with both ends allowed: for 90,
// a latitude of 90 passes and 90.5 is refused.
double coordinateArg(const QJsonObject& data, const char* key, double bound)
{
    const double value = requiredNumber(data, key);
    // The finite test is needed because every comparison with NaN is false, so the range test
    // alone would let NaN through.
    if (!std::isfinite(value) || std::abs(value) > bound)
        refuse(QStringLiteral("%1 must be between -%2 and %2").arg(QLatin1String(key)).arg(bound));
    return value;
}

// 17 significant digits are enough for any double to be read back as exactly the same value; fewer
// could shift a stored coordinate slightly.
QByteArray number(double value) { return QByteArray::number(value, 'g', 17); }

// The correction. A technician needs a building of his, a live session on an
// elevator of it (the one he names), the new point within the firm's distance
// of the building's stored position (the place his scan was checked against;
// his device position is his own statement) and of his device, and the
// building out of its period; a manager needs none.
QJsonObject updateBuildingCoordinates(FunctionCall& call)
{
    const QJsonObject& d = call.data;
    const QString buildingId = requiredUuid(d, "buildingId");
    const double lat = coordinateArg(d, "newLatitude", 90);
    const double lng = coordinateArg(d, "newLongitude", 180);
    const double deviceLat = coordinateArg(d, "technicianDeviceLat", 90);
    const double deviceLng = coordinateArg(d, "technicianDeviceLng", 180);
    // The value sent as qrSessionId is used as an elevator id: it is compared with the session's
    // elevator_id and stored in the history row's elevator_id.
    std::optional<QString> elevatorId = optionalText(d, "qrSessionId");
    // Blank text is treated as absent, so it is stored as null for a manager and refused for a
    // technician.
    if (elevatorId && elevatorId->trimmed().isEmpty())
        elevatorId.reset();
    const std::optional<QString> reason = optionalText(d, "changeReason");
    const QJsonObject building = buildingState(call, buildingId);
    const bool manager = isManagerCall(call);
    // Worked out before the role check because the history row records it for managers as well,
    // which is why they must send a device position too.
    const int distance = int(std::lround(greatCircleMeters(deviceLat, deviceLng, lat, lng)));
    if (!manager) {
        if (!technicianOwnsBuilding(call, buildingId))
            refuse(kNotHisBuilding);
        // The elevator must be tested for presence first, since passing none to technicianOnSite
        // would accept a session on any elevator of the building.
        if (!elevatorId || !technicianOnSite(call, buildingId, elevatorId))
            refuse(QStringLiteral("Bu binada aktif bir QR oturumunuz yok"));
        if (building.value("months").toInt() > 0)
            refuse(QStringLiteral("Bu binanın koordinatları %1 ay sonra yeniden güncellenebilir")
                       .arg(building.value("months").toInt()));
        if (!building.value("latitude").isDouble() || !building.value("longitude").isDouble())
            refuse(QStringLiteral("Binanın kayıtlı konumu yok; koordinatlarını yönetici belirler"));
        const int limit = firmLocationLimit(call);
        // Rounded to whole metres before the comparison, so with a limit of 100 a move of 100.4 m
        // passes and one of 100.5 m becomes 101 and is refused.
        const int moved = int(std::lround(greatCircleMeters(building.value("latitude").toDouble(),
                                                            building.value("longitude").toDouble(), lat, lng)));
        if (moved > limit)
            refuse(QStringLiteral("Yeni konum binanın kayıtlı konumundan %1 m uzakta; en fazla %2 m olabilir")
                       .arg(moved)
                       .arg(limit));
        if (distance > limit)
            refuse(QStringLiteral("Yeni konum bulunduğunuz yerden %1 m uzakta; en fazla %2 m olabilir")
                       .arg(distance)
                       .arg(limit));
    }
    // The insert selects from the rows the update returned, so the history row is written together
    // with the change, and neither happens if the building is gone. The old coordinates are passed
    // in from the earlier read because RETURNING would give the new ones; a missing old value goes
    // in as null.
    const QJsonValue changeId = jsonAsService(
        call,
        "WITH changed AS (UPDATE public.buildings SET latitude = $2::float8, longitude = $3::float8, "
        "is_confirmed = true, geocoding_source = 'technician', last_coordinate_update = now(), "
        "coordinate_update_count = coordinate_update_count + 1, updated_at = now() WHERE id = $1::uuid RETURNING id) "
        "INSERT INTO public.building_coordinate_changes (building_id, user_id, elevator_id, change_type, old_latitude, "
        "old_longitude, new_latitude, new_longitude, device_latitude, device_longitude, device_distance_meters, "
        "change_reason) SELECT id, $4::uuid, $5, $6, $7::float8, $8::float8, $2::float8, $3::float8, $9::float8, "
        "$10::float8, $11::integer, $12 FROM changed RETURNING to_jsonb(id::text)",
        {textParam(buildingId), number(lat), number(lng), actorParam(call), textParam(elevatorId),
         manager ? QByteArray("manager_update") : QByteArray("technician_update"),
         building.value("latitude").isDouble() ? PgParam(number(building.value("latitude").toDouble())) : PgParam(),
         building.value("longitude").isDouble() ? PgParam(number(building.value("longitude").toDouble())) : PgParam(),
         number(deviceLat), number(deviceLng), QByteArray::number(distance), textParam(reason)});
    // Holds only the coordinates that were stored, so it stays empty for a building that had none.
    QJsonObject old;
    if (building.value("latitude").isDouble())
        old.insert("latitude", building.value("latitude"));
    if (building.value("longitude").isDouble())
        old.insert("longitude", building.value("longitude"));
    return success({{"message", QStringLiteral("Koordinatlar güncellendi")},
                    {"coordinateChangeId", changeId},
                    {"oldCoordinates", old},
                    {"newCoordinates", QJsonObject{{"latitude", lat}, {"longitude", lng}}}});
}

QJsonObject getCoordinateStatistics(FunctionCall& call)
{
    // Restricted buildings are counted with the same SQL function that gives buildingState its
    // months, so the count follows the rule the technician checks use.
    const QJsonValue stats = jsonAsService(
        call,
        "SELECT jsonb_build_object("
        "'technician_updates', (SELECT count(*) FROM public.building_coordinate_changes "
        "WHERE change_type = 'technician_update'), "
        "'manager_updates', (SELECT count(*) FROM public.building_coordinate_changes "
        "WHERE change_type = 'manager_update'), "
        "'restricted_buildings', (SELECT count(*) FROM public.buildings "
        "WHERE internal.coordinate_months_remaining(last_coordinate_update) > 0), "
        "'confirmed_buildings', (SELECT count(*) FROM public.buildings WHERE is_confirmed), "
        "'buildings_with_coordinates', (SELECT count(*) FROM public.buildings "
        "WHERE latitude IS NOT NULL AND longitude IS NOT NULL), "
        "'total_buildings', (SELECT count(*) FROM public.buildings))");
    return success({{"statistics", stats}});
}

QJsonObject resetCoordinateUpdatePeriod(FunctionCall& call)
{
    const QString buildingId = requiredUuid(call.data, "buildingId");
    // Read before the write so that an unknown building is refused, and to have the name for the
    // message.
    const QJsonObject building = buildingState(call, buildingId);
    // Clears only the date the period is counted from. The coordinates are untouched, so the
    // returned values serve as both old and new in the 'period_reset' history row.
    const QJsonValue changeId = jsonAsService(
        call,
        "WITH changed AS (UPDATE public.buildings SET last_coordinate_update = NULL, updated_at = now() "
        "WHERE id = $1::uuid RETURNING id, latitude, longitude) "
        "INSERT INTO public.building_coordinate_changes (building_id, user_id, change_type, old_latitude, "
        "old_longitude, new_latitude, new_longitude) SELECT id, $2::uuid, 'period_reset', latitude, longitude, "
        "latitude, longitude FROM changed RETURNING to_jsonb(id::text)",
        {textParam(buildingId), actorParam(call)});
    return success({{"message", QStringLiteral("%1 için koordinat güncelleme süresi sıfırlandı")
                                    .arg(building.value("name").toString())},
                    {"coordinateChangeId", changeId}});
}

} // namespace coordinate_ops

// coordinate-operations: field staff correct a building on site; managers
// read the counts and lift a building's period.
void registerCoordinateOperations(FunctionRegistry& registry)
{
    using namespace coordinate_ops;
    EdgeFunction function(QStringLiteral("coordinate-operations"));
    addActions(function,
               {{"canUpdateCoordinates", &canUpdateCoordinates},
                {"updateBuildingCoordinates", &updateBuildingCoordinates}},
               kCoordinateStaff);
    // Neither of these handlers checks the role itself, so the restriction to managers rests on
    // the set passed here.
    addActions(function,
               {{"getCoordinateStatistics", &getCoordinateStatistics},
                {"resetCoordinateUpdatePeriod", &resetCoordinateUpdatePeriod}},
               kManagers);
    registry.add(std::move(function));
}

} // namespace backend::functions
