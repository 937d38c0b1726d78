#include "functions/function_support.h"
#include "functions/all_functions.h"
#include "functions/sql_json.h"
#include "functions/caller_json.h"

namespace backend::functions {

namespace activity_actions {

constexpr qint64 kRecentActivityCount = 50;
constexpr qint64 kMaxActivityPage = 200;

// Entries of the feed with the acting user; $1 is the caller's id and $2 their role.
const QByteArray kActivityRows =
    "SELECT a.id, a.title, a.message, a.notification_type, a.entity_type, a.entity_name, a.entity_id, "
    "a.created_at, a.priority, a.related_id, a.related_type, a.related_data, "
    "CASE WHEN p.id IS NULL THEN NULL ELSE jsonb_build_object('id', p.id, 'name', p.name, 'email', p.email) END "
    "AS user_info, p.name AS created_by_name "
    "FROM internal.activity_log a LEFT JOIN public.profiles p ON p.id = a.actor_id ";

// What the caller may see, decided here and never by the request's data: a
// manager the whole feed, a building manager the activity of their own
// buildings, a technician their own work and their own changes.
const QByteArray kActivityScope =
    "WHERE CASE $2 WHEN 'manager' THEN true "
    "WHEN 'buildingManager' THEN a.building_id IN (SELECT b.id FROM public.buildings b WHERE b.manager_id = $1::uuid) "
    "WHEN 'technician' THEN a.technician_id = $1::uuid OR a.actor_id = $1::uuid "
    "ELSE false END";

PgParams activityScopeParams(const FunctionCall& call)
{
    return {call.identity.userId.toUtf8(), call.identity.appRole.toUtf8()};
}

// A technician's page without filters: the newest of his own work and of his
// own changes, each read from its index up to the page's end, then merged.
// (The whole feed read newest first would pass over every other technician's
// entries to find a technician's few.)
QByteArray technicianPageScope(qint64 end)
{
    const QByteArray limit = " ORDER BY x.created_at DESC, x.id LIMIT " + QByteArray::number(end) + ")";
    return "WHERE $2 = 'technician' AND a.id IN ("
           "(SELECT x.id FROM internal.activity_log x WHERE x.technician_id = $1::uuid" + limit + " UNION "
           "(SELECT x.id FROM internal.activity_log x WHERE x.actor_id = $1::uuid" + limit + ")";
}

QJsonObject activitiesReply(FunctionCall& call, const QByteArray& filters, PgParams params, qint64 limit,
                            qint64 offset)
{
    const QByteArray scope = filters.isEmpty() && call.identity.appRole == QLatin1String("technician")
                                 ? technicianPageScope(limit + offset)
                                 : kActivityScope;
    params.append(QByteArray::number(limit));
    params.append(QByteArray::number(offset));
    const QByteArray page = " ORDER BY a.created_at DESC, a.id LIMIT $" + QByteArray::number(params.size() - 1) +
                            " OFFSET $" + QByteArray::number(params.size());
    return success({{"activities", jsonRows(call.db, kActivityRows + scope + filters + page, params)}});
}

QJsonObject getRecentActivities(FunctionCall& call)
{
    return activitiesReply(call, {}, activityScopeParams(call), kRecentActivityCount, 0);
}

QJsonObject getFilteredActivities(FunctionCall& call)
{
    const qint64 limit = optionalWhole(call.data, "limit").value_or(20);
    const qint64 offset = optionalWhole(call.data, "offset").value_or(0);
    if (limit < 1 || limit > kMaxActivityPage)
        refuse(QStringLiteral("limit must be 1 to %1").arg(kMaxActivityPage));
    if (offset < 0)
        refuse(QStringLiteral("offset must not be negative"));
    PgParams params = activityScopeParams(call);
    QByteArray filters;
    const auto add = [&](const char* key, const QByteArray& condition) {
        const std::optional<QString> value = optionalText(call.data, key);
        if (!value || value->isEmpty())
            return;
        params.append(value->toUtf8());
        filters += " AND (" + QByteArray(condition).replace("$?", "$" + QByteArray::number(params.size())) + ")";
    };
    add("startDate", "a.created_at >= firm.instant($?)");
    add("endDate", "a.created_at <= firm.instant($?)");
    add("notificationType", "a.notification_type = $?");
    add("entityType", "a.entity_type = $?");
    add("searchTerm", "strpos(lower(a.title || ' ' || a.message || ' ' || coalesce(a.entity_name, '')), "
                      "lower($?)) > 0");
    add("technicianId", "a.technician_id::text = $? OR a.actor_id::text = $?");
    return activitiesReply(call, filters, params, limit, offset);
}

QJsonObject getNotificationDetails(FunctionCall& call)
{
    const QString id = requiredUuid(call.data, "notificationId");
    PgParams params = activityScopeParams(call);
    params.append(id.toUtf8());
    const std::optional<QJsonObject> details =
        jsonRow(call.db, kActivityRows + kActivityScope + " AND a.id = $3::uuid", params);
    if (!details)
        refuse(QStringLiteral("Bildirim bulunamadı"));
    return success({{"details", *details}});
}

// A feed entry the program records (managers only; its author from the token).
QJsonObject createActivity(FunctionCall& call)
{
    const QJsonObject& d = call.data;
    const QJsonValue metadata = d.value("metadata");
    if (!metadata.isUndefined() && !metadata.isNull() && !metadata.isObject())
        refuse(QStringLiteral("metadata must be an object"));
    const auto text = [&d](const char* key) { return textParam(optionalText(d, key)); };
    const QJsonObject result =
        parsedJson(callerExec(call,
                              "SELECT public.create_activity($1, $2, $3, $4, $5, $6, coalesce($7, 'normal'), $8, $9, "
                              "$10::jsonb)::text",
                              {textParam(requiredText(d, "entity_id")), textParam(requiredText(d, "entity_type")),
                               text("entity_name"), textParam(requiredText(d, "activity_type")),
                               textParam(requiredText(d, "title")), text("description"), text("priority"),
                               text("related_id"), text("related_type"),
                               metadata.isObject() ? jsonParam(metadata) : PgParam()})
                       .value(0, 0))
            .toObject();
    if (result.value("success") != QJsonValue(true))
        refuse(result.value("error").toString(QStringLiteral("Activity could not be recorded")));
    return success({{"id", result.value("id")}});
}

} // namespace activity_actions

namespace qr_log_actions {

// A request without a range (the unpaged form) gets at most this many of
// the newest checks, and the reply's figures say how many there are.
constexpr int kMaxQrEvents = 1000;
constexpr int kMaxQrPage = 200;

// The location checks of the scans, newest first, with the scanning user's
// name, the building's verification and the elevator's label. maxDistanceMeters
// keeps the checks made within that distance (and those that measured none).
// `offset` and `limit` ask for one range of the list; `total`, `validCount`
// and `invalidCount` count the whole filtered period on the server, and
// `hasMore` says whether checks follow the range given.
QJsonObject getQRLocationEvents(FunctionCall& call)
{
    const QJsonObject& d = call.data;
    PgParams params;
    QByteArray filters;
    const auto add = [&](const QByteArray& condition, PgParam value) {
        params.append(std::move(value));
        filters += " AND " + QByteArray(condition).replace("$?", "$" + QByteArray::number(params.size()));
    };
    if (const std::optional<QString> start = optionalText(d, "startDate"); start && !start->isEmpty())
        add("v.created_at >= firm.instant($?)", textParam(*start));
    if (const std::optional<QString> end = optionalText(d, "endDate"); end && !end->isEmpty())
        add("v.created_at <= firm.instant($?)", textParam(*end));
    if (const std::optional<QString> user = optionalText(d, "selectedUserId"); user && !user->isEmpty()) {
        if (!isUuid(*user))
            refuse(QStringLiteral("selectedUserId must be a user id"));
        add("v.user_id = $?::uuid", textParam(*user));
    }
    if (const std::optional<qint64> max = optionalWhole(d, "maxDistanceMeters")) {
        if (*max < 0)
            refuse(QStringLiteral("maxDistanceMeters must not be negative"));
        add("(v.distance_meters IS NULL OR v.distance_meters <= $?::integer)", QByteArray::number(*max));
    }
    const qint64 offset = optionalWhole(d, "offset").value_or(0);
    if (offset < 0)
        refuse(QStringLiteral("offset must not be negative"));
    const std::optional<qint64> asked = optionalWhole(d, "limit");
    if (asked && (*asked < 1 || *asked > kMaxQrPage))
        refuse(QStringLiteral("limit must be between 1 and %1").arg(kMaxQrPage));
    const qint64 limit = asked.value_or(kMaxQrEvents);
    const QByteArray sql =
        "WITH matching AS (SELECT v.* FROM public.qr_location_events v WHERE true" + filters +
        "), figures AS (SELECT count(*) AS total, count(*) FILTER (WHERE is_valid) AS valid FROM matching), "
        "page AS (SELECT * FROM matching ORDER BY created_at DESC, id LIMIT " + QByteArray::number(limit) +
        " OFFSET " + QByteArray::number(offset) + ") "
        "SELECT jsonb_build_object('total', f.total, 'validCount', f.valid, 'invalidCount', f.total - f.valid, "
        "'events', coalesce((SELECT jsonb_agg(x.row ORDER BY x.created_at DESC, x.id) FROM ("
        "SELECT v.created_at, v.id, jsonb_build_object("
        "'id', v.id::text, 'user_id', v.user_id::text, 'elevator_id', v.elevator_id, "
        "'building_id', coalesce(v.building_id::text, e.building_id::text, ''), "
        "'device_latitude', v.device_latitude, 'device_longitude', v.device_longitude, "
        "'building_latitude', v.building_latitude, 'building_longitude', v.building_longitude, "
        "'distance_meters', v.distance_meters, 'max_distance_meters', v.max_distance_meters, "
        "'is_valid', v.is_valid, 'validation_source', v.validation_source, 'created_at', v.created_at, "
        "'profiles', CASE WHEN p.id IS NULL THEN NULL ELSE jsonb_build_object('name', p.name) END, "
        "'buildings', CASE WHEN b.id IS NULL THEN NULL ELSE jsonb_build_object('name', b.name, "
        "'geocoding_confidence', b.geocoding_confidence, 'is_confirmed', b.is_confirmed) END, "
        "'elevators', CASE WHEN e.id IS NULL THEN NULL ELSE jsonb_build_object('custom_label', e.custom_label, "
        "'serial_number', e.serial_number) END) AS row "
        "FROM page v LEFT JOIN public.profiles p ON p.id = v.user_id "
        "LEFT JOIN public.elevators e ON e.id = v.elevator_id "
        "LEFT JOIN public.buildings b ON b.id = coalesce(v.building_id, e.building_id)) x), '[]'::jsonb)) "
        "FROM figures f";
    QJsonObject reply = jsonAsService(call, sql, params).toObject();
    const qint64 total = qint64(reply.value("total").toDouble());
    reply.insert("offset", double(offset));
    reply.insert("hasMore", offset + reply.value("events").toArray().size() < total);
    return success(reply);
}

// The field staff who scan labels; only the columns the log shows.
QJsonObject getQRLocationUsers(FunctionCall& call)
{
    return success({{"users", jsonAsService(call,
                                            "SELECT coalesce(jsonb_agg(jsonb_build_object('id', p.id::text, "
                                            "'email', coalesce(p.email, ''), 'name', coalesce(p.name, ''), "
                                            "'role', p.role, 'is_active', p.is_active, 'created_at', p.created_at, "
                                            "'updated_at', p.updated_at) ORDER BY p.name, p.id), '[]'::jsonb) "
                                            "FROM public.profiles p WHERE p.role = 'technician'")}});
}

} // namespace qr_log_actions

namespace technician_roster {

// The active technicians by name. Managers get the contact data; a
// technician gets only who is who, for the names on the building cards.
QJsonObject getTechnicians(FunctionCall& call)
{
    const bool manager = call.identity.isService() || call.identity.appRole == QLatin1String("manager");
    const QByteArray contact = manager ? "'email', coalesce(p.email, ''), 'phone', coalesce(p.phone, ''), "
                                         "'created_at', p.created_at, 'updated_at', p.updated_at"
                                       : "'email', '', 'phone', ''";
    return success({{"technicians",
                     jsonAsService(call,
                                   "SELECT coalesce(jsonb_agg(jsonb_build_object('id', p.id::text, "
                                   "'name', coalesce(p.name, ''), " + contact + ") ORDER BY p.name, p.id), '[]'::jsonb) "
                                   "FROM public.profiles p WHERE p.role = 'technician' AND p.is_active")}});
}

} // namespace technician_roster

void registerManagerOperations(FunctionRegistry& registry)
{
    using namespace activity_actions;
    EdgeFunction function(QStringLiteral("manager-operations"));
    addActions(function, {{"getRecentActivities", &getRecentActivities},
                          {"getFilteredActivities", &getFilteredActivities},
                          {"getNotificationDetails", &getNotificationDetails}},
               {QStringLiteral("manager"), QStringLiteral("technician"), QStringLiteral("buildingManager")});
    // the procedure admits a technician only for his own building's reassignment
    function.action(QStringLiteral("createActivity"), makeAction(&createActivity, kStaff));
    addActions(function,
               {{"getQRLocationEvents", &qr_log_actions::getQRLocationEvents},
                {"getQRLocationUsers", &qr_log_actions::getQRLocationUsers}},
               kManagers);
    function.action(QStringLiteral("getTechnicians"), makeAction(&technician_roster::getTechnicians, kStaff));
    registry.add(std::move(function));
}

} // namespace backend::functions
