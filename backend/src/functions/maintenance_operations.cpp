#include "functions/all_functions.h"
#include "functions/function_support.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace backend::functions {

// Maintenance visits. Reads and writes run as the caller, so the row rules
// and guards decide which maintenances a role sees and changes; writes are
// the firm's staff's and take the acting technician from the token.
namespace maintenance_actions {

const QStringList kStatuses{"scheduled", "assigned", "inProgress", "paused", "completed", "canceled"};

// A maintenance row as the program reads it, with its elevator (and the
// elevator's building) under "elevators" and its technician under "technician".
const QByteArray kRowExpression = R"SQL(
to_jsonb(m) || jsonb_build_object(
    'elevators', (SELECT jsonb_build_object(
                      'id', e.id, 'custom_label', e.custom_label, 'elevator_code', e.elevator_code,
                      'serial_number', e.serial_number, 'building_id', e.building_id,
                      'buildings', (SELECT jsonb_build_object('id', b.id, 'name', b.name, 'address', b.address,
                                                              'district', b.district)
                                    FROM public.buildings b WHERE b.id = e.building_id))
                  FROM public.elevators e WHERE e.id = m.elevator_id),
    'technician', (SELECT jsonb_build_object('id', p.id, 'name', p.name)
                   FROM public.profiles p WHERE p.id = m.technician_id)))SQL";

// The same elevator (with its building) and technician as json, for the
// whole lists.
const QByteArray kElevatorObject = R"SQL((SELECT json_build_object(
    'id', e.id, 'custom_label', e.custom_label, 'elevator_code', e.elevator_code,
    'serial_number', e.serial_number, 'building_id', e.building_id,
    'buildings', (SELECT json_build_object('id', b.id, 'name', b.name, 'address', b.address, 'district', b.district)
                  FROM public.buildings b WHERE b.id = e.building_id))
 FROM public.elevators e WHERE e.id = m.elevator_id))SQL";
const QByteArray kTechnicianObject =
    "(SELECT json_build_object('id', p.id, 'name', p.name) FROM public.profiles p WHERE p.id = m.technician_id)";

// The names a list shows of a maintenance row: its technician's (none when
// he is no technician), its building's and its elevator's, its own first.
const QByteArray kTechnicianName =
    "(SELECT p.name FROM public.profiles p WHERE p.id = m.technician_id AND p.role = 'technician')";
const QByteArray kBuildingName =
    "coalesce(m.building_name, (SELECT b.name FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
    "WHERE e.id = m.elevator_id))";
const QByteArray kElevatorName = "coalesce(m.elevator_name, (SELECT coalesce(e.custom_label, e.elevator_code) "
                                 "FROM public.elevators e WHERE e.id = m.elevator_id))";

// A text of data, trimmed; empty when absent.
QString textOf(const QJsonObject& data, const char* key)
{
    return optionalText(data, key).value_or(QString()).trimmed();
}

PgParam textListParam(const QStringList& values)
{
    return jsonParam(QJsonArray::fromStringList(values));
}

// The maintenances the caller may see that match where, in order. A range
// is chosen first and only its rows are built: the rows passed over before
// it (the offset of a list's 200th page) cost their order, not their json.
QByteArray rowsSql(const QByteArray& where, const QByteArray& order = "m.date DESC", int limit = 0, int offset = 0)
{
    QByteArray chosen = "SELECT m.* FROM public.maintenances m";
    if (!where.isEmpty())
        chosen += " WHERE " + where;
    chosen += " ORDER BY " + order + ", m.id";
    if (limit > 0)
        chosen += " LIMIT " + QByteArray::number(limit);
    if (offset > 0)
        chosen += " OFFSET " + QByteArray::number(offset);
    const QByteArray inner = "SELECT " + kRowExpression + " AS row FROM (" + chosen + ") m";
    return "SELECT coalesce(jsonb_agg(q.row ORDER BY q.ord), '[]'::jsonb) FROM "
           "(SELECT row_number() OVER () AS ord, s.row FROM (" +
        inner + ") s) q";
}

// A whole list of maintenance rows as rowsSql gives them, built as json: a
// firm's waiting visits are thousands of wide rows, and jsonb would take each
// apart and put it together again only to be sent as text.
QByteArray wholeListSql(const QByteArray& where)
{
    QByteArray inner = "SELECT m.*, " + kElevatorObject + " AS elevators, " + kTechnicianObject +
        " AS technician FROM public.maintenances m";
    if (!where.isEmpty())
        inner += " WHERE " + where;
    inner += " ORDER BY m.date DESC, m.id";
    return "SELECT coalesce(json_agg(q.row ORDER BY q.ord), '[]'::json) FROM "
           "(SELECT row_number() OVER () AS ord, row_to_json(s) AS row FROM (" +
        inner + ") s) q";
}

QJsonArray rows(FunctionCall& call, const QByteArray& where, const PgParams& params,
                const QByteArray& order = "m.date DESC", int limit = 0, int offset = 0)
{
    return jsonAsCaller(call, rowsSql(where, order, limit, offset), params).toArray();
}

QStringList statusList(const QJsonValue& value)
{
    QStringList out;
    const QJsonArray list = value.isArray() ? value.toArray() : QJsonArray{value};
    for (const QJsonValue& status : list) {
        if (!status.isString() || !kStatuses.contains(status.toString()))
            throw FunctionError(QStringLiteral("Unknown maintenance status: %1").arg(status.toVariant().toString()));
        out.append(status.toString());
    }
    return out;
}

QJsonObject maintenanceReply(FunctionCall& call, const QString& id)
{
    const QJsonArray found = rows(call, "m.id = $1::uuid", {id.toUtf8()});
    if (found.isEmpty())
        throw FunctionError(QStringLiteral("Bakım bulunamadı"), 404);
    return found.first().toObject();
}

// Reads ------------------------------------------------------------------------

QJsonObject getMaintenance(FunctionCall& call)
{
    return success({{"maintenance", maintenanceReply(call, requiredUuid(call.data, "maintenanceId"))}});
}

QJsonObject getAllMaintenances(FunctionCall& call)
{
    return success({{"maintenances", rows(call, {}, {})}});
}

QJsonObject getMaintenancesByTechnician(FunctionCall& call)
{
    const QString technician = requiredUuid(call.data, "technicianId");
    // a technician's year of visits: the reply as the database builds it
    QByteArray where = "m.technician_id = $1::uuid";
    // What a home counts of them: those not completed and the newest
    // completed one by its end (ties in the list's order); the year stays here.
    if (optionalFlag(call.data, "openAndLastCompleted", false))
        where += " AND (lower(m.status) <> 'completed' OR m.id = "
                 "(SELECT l.id FROM public.maintenances l WHERE l.technician_id = $1::uuid "
                 "AND lower(l.status) = 'completed' AND l.end_time IS NOT NULL "
                 "ORDER BY l.end_time DESC, l.date DESC, l.id LIMIT 1))";
    replyAsCaller(call, "maintenances", rowsSql(where), {technician.toUtf8()});
    return {};
}

QJsonObject getRecentMaintenancesForElevator(FunctionCall& call)
{
    const QString elevator = requiredText(call.data, "elevatorId");
    const int limit = qBound(1, call.data.value("limit").toInt(20), 200);
    return success({{"maintenances", rows(call, "m.elevator_id = $1", {elevator.toUtf8()}, "m.date DESC", limit)}});
}

QJsonObject getMaintenancesByStatusesAndElevator(FunctionCall& call)
{
    const QString elevator = requiredText(call.data, "elevatorId");
    const QStringList statuses = statusList(call.data.value("statuses"));
    return success(
        {{"maintenances",
          rows(call, "m.elevator_id = $1 AND m.status = ANY(ARRAY(SELECT jsonb_array_elements_text($2::jsonb)))",
               {elevator.toUtf8(), textListParam(statuses)})}});
}

QJsonObject getActiveTechnicianMaintenances(FunctionCall& call)
{
    const QString technician = requiredUuid(call.data, "technicianId");
    return success({{"maintenances",
                     rows(call, "m.technician_id = $1::uuid AND m.status IN ('inProgress', 'paused')",
                          {technician.toUtf8()}, "m.updated_at DESC")}});
}

QJsonObject getPendingMaintenancesForTechnician(FunctionCall& call)
{
    const QString technician = requiredUuid(call.data, "technicianId");
    return success({{"maintenances",
                     rows(call, "m.technician_id = $1::uuid AND m.status IN ('scheduled', 'assigned')",
                          {technician.toUtf8()}, "m.date ASC")}});
}

QJsonObject getLastCompletedChecklist(FunctionCall& call)
{
    const QString elevator = requiredText(call.data, "elevatorId");
    const QJsonArray last = rows(call, "m.elevator_id = $1 AND m.status = 'completed'", {elevator.toUtf8()},
                                 "coalesce(m.end_time, m.date) DESC", 1);
    if (last.isEmpty())
        return success({{"checklist", QJsonValue::Null}});
    const QJsonObject row = last.first().toObject();
    QJsonValue checklist = row.value("checklist_json");
    if (!checklist.isArray())
        checklist = row.value("checklist");
    const QJsonValue end = row.value("end_time");
    return success({{"checklist", checklist.isArray() ? checklist : QJsonValue(QJsonArray())},
                    {"notes", row.value("notes")},
                    {"nextMaintenanceNotes", row.value("next_maintenance_notes")},
                    {"lastMaintenanceDate", end.isString() ? end : row.value("date")},
                    {"maintenanceId", row.value("id")}});
}

QJsonObject getMaintenancesByElevatorAdvanced(FunctionCall& call)
{
    static const QStringList orderable{"date", "created_at", "updated_at", "start_time", "end_time"};
    const QString elevator = requiredText(call.data, "elevatorId");
    const QJsonObject filters = call.data.value("filters").toObject();
    const QString orderBy = filters.value("orderBy").toString(QStringLiteral("date"));
    if (!orderable.contains(orderBy))
        throw FunctionError(QStringLiteral("Cannot order by %1").arg(orderBy));
    const bool ascending = filters.value("ascending").toBool(false);
    const int limit = qBound(1, filters.value("limit").toInt(50), 500);
    const QByteArray order = "m." + orderBy.toUtf8() + (ascending ? " ASC NULLS LAST" : " DESC NULLS LAST");
    return success({{"maintenances", rows(call, "m.elevator_id = $1", {elevator.toUtf8()}, order, limit)}});
}

QJsonObject getMaintenancesFiltered(FunctionCall& call)
{
    QList<QByteArray> where;
    PgParams params;
    const auto param = [&params](const PgParam& value) {
        params.append(value);
        return "$" + QByteArray::number(params.size());
    };
    const QJsonObject& d = call.data;
    if (!textOf(d, "buildingId").isEmpty())
        where.append("m.elevator_id IN (SELECT e.id FROM public.elevators e WHERE e.building_id = " +
                     param(requiredUuid(d, "buildingId").toUtf8()) + "::uuid)");
    if (!textOf(d, "elevatorId").isEmpty())
        where.append("m.elevator_id = " + param(textOf(d, "elevatorId").toUtf8()));
    if (!textOf(d, "technicianId").isEmpty())
        where.append("m.technician_id = " + param(requiredUuid(d, "technicianId").toUtf8()) + "::uuid");
    if (!textOf(d, "startDate").isEmpty())
        where.append("m.date >= firm.instant(" + param(textOf(d, "startDate").toUtf8()) + ")");
    if (!textOf(d, "endDate").isEmpty())
        where.append("m.date <= firm.instant(" + param(textOf(d, "endDate").toUtf8()) + ")");
    if (d.contains("status") && !d.value("status").isNull())
        where.append("m.status = ANY(ARRAY(SELECT jsonb_array_elements_text(" +
                     param(textListParam(statusList(d.value("status")))) + "::jsonb)))");
    // waiting for a technician, as the program reads a status: the texts it
    // knows for other states, in any case, are the only ones that do not wait
    if (d.value("waiting").toBool())
        where.append("lower(m.status) NOT IN ('in_progress', 'inprogress', 'paused', 'completed', 'cancelled', "
                     "'canceled', 'postponed')");
    // the pending list's: its elevator's building's district, and waiting
    // for a technician ("PENDING") or with one ("ASSIGNED") as the program reads a status
    if (!textOf(d, "district").isEmpty())
        where.append("m.elevator_id IN (SELECT e.id FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
                     "WHERE b.district = " + param(textOf(d, "district").toUtf8()) + ")");
    const QString waitingStatus = textOf(d, "waitingStatus");
    if (waitingStatus == QLatin1String("ASSIGNED"))
        where.append("lower(m.status) = 'assigned'");
    else if (waitingStatus == QLatin1String("PENDING"))
        where.append("lower(m.status) <> 'assigned'");
    else if (!waitingStatus.isEmpty())
        throw FunctionError(QStringLiteral("Unknown waiting status: %1").arg(waitingStatus));
    if (d.value("isPeriodic").isBool())
        where.append("m.is_periodic = " + param(QByteArray(d.value("isPeriodic").toBool() ? "true" : "false")) +
                     "::boolean");
    if (d.value("hasReplacedParts").isBool())
        where.append("(coalesce(jsonb_typeof(m.replaced_parts) = 'array' AND jsonb_array_length(m.replaced_parts) > 0, "
                     "false)) = " +
                     param(QByteArray(d.value("hasReplacedParts").toBool() ? "true" : "false")) + "::boolean");
    const QString search = d.value("search").toString();
    if (!search.isEmpty()) {
        // a list's search: the text, case aside, in any name the list shows of
        // a row (ILIKE lowers both sides as lower() does, at a fraction of its cost)
        const QByteArray q = param(containsPattern(search));
        QList<QByteArray> any;
        if (d.value("searchStored").toBool()) {
            // the row's own texts only, as the pending list searches
            for (const char* field : {"m.description", "m.notes", "m.technician_name", "m.elevator_id"})
                any.append(QByteArray(field) + " ILIKE " + q);
        } else {
            const QList<QByteArray> fields{"m.description", "m.notes", "m.elevator_id", kBuildingName, kElevatorName};
            for (const QByteArray& field : fields)
                any.append(field + " ILIKE " + q);
            // the technician's name, or the placeholder's for a row without one
            // (the technicians are few: looked up once, not once a row)
            any.append("m.technician_id IN (SELECT p.id FROM public.profiles p WHERE p.role = 'technician' AND p.name ILIKE " +
                       q + ")");
            any.append("('Bilinmeyen Teknisyen' ILIKE " + q + "::text" +
                       " AND NOT coalesce(m.technician_id IN (SELECT p.id FROM public.profiles p WHERE p.role = 'technician'), "
                       "false))");
        }
        where.append("(" + any.join(" OR ") + ")");
    }
    const QByteArray condition = where.join(" AND ");
    // A page of the list in the order it shows, with the count of all its rows.
    if (d.contains("limit")) {
        static const QHash<QString, QByteArray> orders{
            {"date", "m.date"},
            {"technician", "(CASE WHEN m.technician_id IS NULL THEN 'Bilinmeyen' ELSE coalesce(" + kTechnicianName +
                               ", 'Bilinmeyen Teknisyen') END) COLLATE \"C\""},
            {"building", "coalesce(" + kBuildingName + ", '') COLLATE \"C\""}};
        const QString orderBy = d.value("orderBy").toString(QStringLiteral("date"));
        if (!orders.contains(orderBy))
            throw FunctionError(QStringLiteral("Cannot order by %1").arg(orderBy));
        const QByteArray direction = d.value("ascending").toBool() ? " ASC" : " DESC";
        // rows of one key stay newest first
        const QByteArray order = orders.value(orderBy) + direction + (orderBy == "date" ? "" : ", m.date DESC");
        const int limit = qBound(1, d.value("limit").toInt(50), 1000);
        const int offset = qMax(0, d.value("offset").toInt(0));
        QJsonObject reply = success({{"maintenances", rows(call, condition, params, order, limit, offset)}});
        if (d.value("count").toBool()) {
            QByteArray count = "SELECT count(*) FROM public.maintenances m";
            if (!condition.isEmpty())
                count += " WHERE " + condition;
            reply.insert("totalCount", callerExec(call, count, params).scalar().toLongLong());
        }
        return reply;
    }
    // a whole list (the waiting ones of a large firm): the reply as the database builds it
    replyAsCaller(call, "maintenances", wholeListSql(condition), params);
    return {};
}

// Whether each elevator has a non-periodic maintenance waiting or running.
QJsonObject checkBatchMaintenanceStatus(FunctionCall& call)
{
    QStringList ids;
    for (const QJsonValue& id : call.data.value("elevatorIds").toArray())
        if (id.isString())
            ids.append(id.toString());
    if (ids.size() > 2000)
        throw FunctionError(QStringLiteral("Too many elevators in one check"));
    const QJsonValue results =
        jsonAsCaller(call,
                     "SELECT coalesce(jsonb_agg(jsonb_build_object('elevatorId', i.id, 'hasActiveMaintenance', EXISTS ("
                     "SELECT 1 FROM public.maintenances m WHERE m.elevator_id = i.id AND NOT m.is_periodic "
                     "AND m.status IN ('scheduled', 'assigned', 'inProgress'))) ORDER BY i.ord), '[]'::jsonb)::text "
                     "FROM jsonb_array_elements_text($1::jsonb) WITH ORDINALITY AS i(id, ord)",
                     {textListParam(ids)});
    return success({{"results", results}});
}

// Writes -----------------------------------------------------------------------

bool isTechnician(const FunctionCall& call)
{
    return !call.identity.isService() && call.identity.appRole == QLatin1String("technician");
}

const QString kHeldElsewhere = QStringLiteral(
    "Bu bakım başka bir cihazda sürdürülüyor; bu cihazdaki kopyası kaydedilmedi. Devam etmek için bakımı bu cihazda "
    "yeniden açın.");

struct Visit {
    QString technicianId;
    QString status;
    bool periodic = false;
};

// The maintenance to change; a technician changes only its own or unassigned
// ones. Read inside the caller's transaction, whose writes the row rules decide.
Visit visitForChange(FunctionCall& call, const QString& id)
{
    const PgResult r = call.db.exec(
        "SELECT coalesce(technician_id::text, ''), status, is_periodic FROM public.maintenances WHERE id = $1::uuid",
        {id.toUtf8()});
    if (r.rows() == 0)
        throw FunctionError(QStringLiteral("Bakım bulunamadı"), 404);
    const Visit visit{r.text(0, 0), r.text(0, 1), r.value(0, 2) == "t"};
    if (isTechnician(call) && !visit.technicianId.isEmpty() && visit.technicianId != call.identity.userId)
        throw FunctionError(QStringLiteral("Bu bakım başka bir teknisyene ait"));
    return visit;
}

void requireElevator(FunctionCall& call, const QString& elevatorId)
{
    if (call.db.exec("SELECT 1 FROM public.elevators WHERE id = $1", {elevatorId.toUtf8()}).rows() == 0)
        throw FunctionError(QStringLiteral("Asansör bulunamadı"), 404);
}

// Columns set from the JSON object through the table's own record type.
void insertMaintenance(FunctionCall& call, const QJsonObject& columns)
{
    QList<QByteArray> names;
    for (auto it = columns.begin(); it != columns.end(); ++it)
        names.append(quoteIdentifier(it.key()));
    call.db.exec("INSERT INTO public.maintenances (" + names.join(", ") + ") SELECT " + names.join(", ") +
                     " FROM json_populate_record(NULL::public.maintenances, $1::json)",
                 {jsonParam(columns)});
}

void updateMaintenanceColumns(FunctionCall& call, const QString& id, const QJsonObject& columns,
                              const QByteArray& extraAssignments = {})
{
    QList<QByteArray> names;
    for (auto it = columns.begin(); it != columns.end(); ++it)
        names.append(quoteIdentifier(it.key()));
    QByteArray sql = "UPDATE public.maintenances m SET ";
    if (!names.isEmpty())
        sql += "(" + names.join(", ") + ") = (SELECT " + names.join(", ") +
            " FROM json_populate_record(NULL::public.maintenances, $2::json)), ";
    sql += "updated_at = now()" + extraAssignments + " WHERE m.id = $1::uuid";
    call.db.exec(sql, {id.toUtf8(), jsonParam(columns)});
}

QJsonObject createMaintenance(FunctionCall& call)
{
    const QJsonObject& d = call.data;
    const QString elevator = requiredText(d, "elevator_id");
    QString id = textOf(d, "id");
    if (QUuid::fromString(id).isNull())
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString technician = textOf(d, "technician_id");
    if (isTechnician(call) && !technician.isEmpty() && technician != call.identity.userId)
        throw FunctionError(QStringLiteral("A technician creates maintenances only for itself"));
    if (!technician.isEmpty() && QUuid::fromString(technician).isNull())
        throw FunctionError(QStringLiteral("technician_id is not an id"));
    const QString status = textOf(d, "status").isEmpty() ? QStringLiteral("scheduled") : textOf(d, "status");
    statusList(status);
    const bool periodic = d.value("is_periodic").toBool(false);

    QJsonObject columns{
        {"id", id},
        {"elevator_id", elevator},
        {"technician_id", technician.isEmpty() ? QJsonValue() : QJsonValue(technician)},
        {"technician_name", d.value("technician_name")},
        {"maintenance_type", d.value("maintenance_type")},
        {"status", status},
        {"start_time", d.value("start_time")},
        {"description", d.value("description")},
        {"is_periodic", periodic},
        {"maintenance_month", periodic ? d.value("month") : QJsonValue()},
        {"maintenance_year", periodic ? d.value("year") : QJsonValue()},
        {"checklist_json", d.value("maintenance_checklist")},
        {"photos", d.value("maintenance_photos").isArray() ? d.value("maintenance_photos") : QJsonValue(QJsonArray())},
        {"replaced_parts", d.value("parts_used")},
        {"notes", d.value("notes")},
        {"next_maintenance_notes", d.value("next_maintenance_notes")}};
    if (d.value("date").isString())
        columns.insert("date", d.value("date"));
    for (auto it = columns.begin(); it != columns.end();)
        it = it.value().isUndefined() ? columns.erase(it) : std::next(it);

    CallerTransaction tx(call);
    holdCreate(call, "maintenances", id);
    requireElevator(call, elevator);
    // the same maintenance sent again (its first answer lost) is the stored one
    const PgResult stored = call.db.exec("SELECT elevator_id FROM public.maintenances WHERE id = $1::uuid", {id.toUtf8()});
    if (stored.rows() > 0 && stored.text(0, 0) != elevator)
        throw FunctionError(QStringLiteral("Bu bakım kimliği başka bir bakıma ait"), 409);
    if (stored.rows() == 0)
        insertMaintenance(call, columns);
    tx.commit();
    return success({{"maintenance", maintenanceReply(call, id)}, {"maintenanceId", id}});
}

// The signed-in technician starts this month's periodic maintenance of an
// elevator, as the caller: the database refuses a red or yellow label, a
// month already done and a caller without his on-site session on the
// elevator, and takes the planned periodic maintenance of the month when
// nobody has begun it; any other second one of the month is refused by the table.
// With the visit's own id (maintenanceId, made on the device) the same start
// sent again answers the visit the first one made.
QJsonObject startPeriodicMaintenance(FunctionCall& call)
{
    const QString elevator = requiredText(call.data, "elevatorId");
    const std::optional<QString> own = optionalUuid(call.data, "maintenanceId");
    const PgResult started =
        callerExecOrRefuse(call, "SELECT logic.start_periodic_maintenance($1, $2, $3::uuid)::text",
                           {elevator.toUtf8(), textOf(call.data, "technicianName").toUtf8(), textParam(own)});
    const QString id = QString::fromUtf8(started.scalar());
    return success({{"maintenance", maintenanceReply(call, id)}, {"maintenanceId", id}});
}

// Columns a whole-record update may set (the program's row form).
const QStringList kUpdatableColumns{"elevator_id",
                                    "date",
                                    "status",
                                    "technician_id",
                                    "start_time",
                                    "end_time",
                                    "replaced_parts",
                                    "checklist_json",
                                    "notes",
                                    "next_maintenance_notes",
                                    "is_periodic",
                                    "maintenance_month",
                                    "maintenance_year",
                                    "photos",
                                    "current_checklist_state",
                                    "current_notes",
                                    "current_photos",
                                    "elapsed_time_seconds",
                                    "last_paused_at",
                                    "technician_name",
                                    "customer_rating",
                                    "description",
                                    "scheduled_date"};

QJsonObject updateMaintenance(FunctionCall& call)
{
    const QString id = requiredUuid(call.data, "maintenanceId");
    QJsonObject columns;
    for (const QString& column : kUpdatableColumns)
        if (call.data.contains(column))
            columns.insert(column, call.data.value(column));
    if (columns.contains("status"))
        statusList(columns.value("status"));
    if (columns.value("photos").isNull())
        columns.insert("photos", QJsonArray());
    const QString technician = columns.value("technician_id").toString();
    if (isTechnician(call) && !technician.isEmpty() && technician != call.identity.userId)
        throw FunctionError(QStringLiteral("A technician cannot hand a maintenance to someone else"));

    CallerTransaction tx(call);
    visitForChange(call, id);
    // a whole record from a copy read before another change writes nothing
    requireVersion(call, "maintenances", id);
    updateMaintenanceColumns(call, id, columns);
    tx.commit();
    return success({{"maintenance", maintenanceReply(call, id)}});
}

// Hands a maintenance to a technician. Only the technician columns change; the
// status becomes assigned only while the visit still waits, so one started
// meanwhile keeps its status and run data.
QJsonObject assignMaintenance(FunctionCall& call)
{
    const QString id = requiredUuid(call.data, "maintenanceId");
    const QString technician = requiredUuid(call.data, "technicianId");
    if (isTechnician(call) && technician != call.identity.userId)
        throw FunctionError(QStringLiteral("A technician cannot hand a maintenance to someone else"));
    CallerTransaction tx(call);
    visitForChange(call, id);
    const PgResult person = call.db.exec(
        "SELECT coalesce(name, '') FROM public.profiles WHERE id = $1::uuid AND role = 'technician'",
        {technician.toUtf8()});
    if (person.rows() == 0)
        throw FunctionError(QStringLiteral("Teknisyen bulunamadı"), 404);
    const QJsonObject columns{{"technician_id", technician}, {"technician_name", person.text(0, 0)}};
    updateMaintenanceColumns(call, id, columns,
                             ", status = CASE WHEN m.status IN ('pending', 'scheduled', 'assigned') "
                             "THEN 'assigned' ELSE m.status END");
    tx.commit();
    return success({{"maintenance", maintenanceReply(call, id)}});
}

// The running state the maintenance screen saves; null values stay as they are.
QJsonObject updateMaintenanceState(FunctionCall& call)
{
    const QString id = requiredUuid(call.data, "maintenanceId");
    const QString status = requiredText(call.data, "status");
    statusList(status);
    const QJsonObject& d = call.data;
    QJsonObject columns{{"status", status}};
    const auto given = [&](const char* key, const char* column) {
        const QJsonValue value = d.value(QLatin1String(key));
        if (!value.isNull() && !value.isUndefined())
            columns.insert(QLatin1String(column), value);
    };
    given("currentChecklistState", "current_checklist_state");
    given("currentNotes", "current_notes");
    given("currentPhotos", "current_photos");
    given("elapsedTimeSeconds", "elapsed_time_seconds");
    given("lastPausedAt", "last_paused_at");
    // a pause keeps the checklist as it was left, for a completion from the office
    if (status == QLatin1String("paused") && columns.contains("current_checklist_state"))
        columns.insert("paused_checklist_state", columns.value("current_checklist_state"));

    // the copy of the program that saves; one that starts or resumes the
    // maintenance there takes it over (claim), any other copy's save of a
    // maintenance held elsewhere is refused: a stale copy writes nothing back
    const std::optional<QString> copy = optionalText(d, "deviceId");
    const bool claim = optionalFlag(d, "claim", false);
    CallerTransaction tx(call);
    const Visit visit = visitForChange(call, id);
    if (visit.status == QLatin1String("completed") || visit.status == QLatin1String("canceled"))
        throw FunctionError(QStringLiteral("Tamamlanmış ya da iptal edilmiş bir bakımın durumu değiştirilemez"));
    if (copy) {
        const PgResult held = call.db.exec("SELECT held_by FROM public.maintenances WHERE id = $1::uuid FOR UPDATE",
                                           {id.toUtf8()});
        const QString holder = held.rows() > 0 ? held.text(0, 0) : QString();
        if (!claim && !holder.isEmpty() && holder != *copy)
            throw FunctionError(kHeldElsewhere, 409);
        columns.insert("held_by", *copy);
    }
    updateMaintenanceColumns(call, id, columns);
    tx.commit();
    return success();
}

// A technician completes at the building: when the building has coordinates,
// a location check of his own at the elevator must have passed shortly before.
void requireLocationAtBuilding(FunctionCall& call, const QString& id)
{
    const QJsonValue missing = valueAsCaller(
        call,
        "SELECT to_jsonb(true) FROM public.maintenances m JOIN public.elevators e ON e.id = m.elevator_id "
        "JOIN public.buildings b ON b.id = e.building_id WHERE m.id = $1::uuid AND b.latitude > 0.5 "
        "AND b.longitude > 0.5 AND NOT EXISTS (SELECT 1 FROM public.qr_location_events v WHERE v.user_id = $2::uuid "
        "AND v.elevator_id = m.elevator_id AND v.is_valid AND v.created_at > now() - interval '15 minutes')",
        {id.toUtf8(), actorParam(call)});
    if (missing.isBool())
        throw FunctionError(QStringLiteral("Bakımı tamamlamak için asansörün bulunduğu binada konum doğrulaması gerekiyor"));
}

// Completion: the photo rows not yet stored, the maintenance itself (ended
// now) and then the elevator's last maintenance date; for a periodic one the
// table records the month done on its configuration.
QJsonObject completeMaintenance(FunctionCall& call)
{
    const QString id = requiredUuid(call.data, "maintenanceId");
    const bool manual = call.data.value("isManualCompletion").toBool(false);
    if (manual && call.identity.appRole != QLatin1String("manager") && !call.identity.isService())
        throw FunctionError(QStringLiteral("Sadece yöneticiler bakımı manuel tamamlayabilir"));
    QStringList photos;
    for (const QJsonValue& photo : call.data.value("maintenance_photos").toArray())
        if (photo.isString() && !photo.toString().isEmpty())
            photos.append(photo.toString());
    QJsonObject columns{{"status", "completed"}, {"photos", QJsonArray::fromStringList(photos)}};
    const auto given = [&](const char* key, const char* column) {
        if (call.data.contains(QLatin1String(key)))
            columns.insert(QLatin1String(column), call.data.value(QLatin1String(key)));
    };
    given("maintenance_checklist", "checklist_json");
    given("notes", "notes");
    given("next_maintenance_notes", "next_maintenance_notes");
    given("parts_used", "replaced_parts");

    CallerTransaction tx(call);
    const Visit visit = visitForChange(call, id);
    if (!manual && isTechnician(call) && visit.status != QLatin1String("completed"))
        requireLocationAtBuilding(call, id);
    // a visit still marked running (its device crashed or was lost) is closed
    // by the manager the same way as a paused one
    const QString state = visit.status.toLower().remove(QLatin1Char('_'));
    if (manual && state != QLatin1String("paused") && state != QLatin1String("inprogress"))
        throw FunctionError(QStringLiteral("Sadece devam eden veya duraklatılmış bakımlar manuel tamamlanabilir"));
    if (visit.status == QLatin1String("canceled"))
        throw FunctionError(QStringLiteral("İptal edilmiş bir bakım tamamlanamaz"));
    call.db.exec("INSERT INTO public.maintenance_photos (maintenance_id, photo_url, uploaded_by, description) "
                 "SELECT $1::uuid, p.url, nullif($3, '')::uuid, 'Maintenance completion photo' "
                 "FROM (SELECT DISTINCT jsonb_array_elements_text($2::jsonb) AS url) p "
                 "WHERE NOT EXISTS (SELECT 1 FROM public.maintenance_photos x "
                 "WHERE x.maintenance_id = $1::uuid AND x.photo_url = p.url)",
                 {id.toUtf8(), textListParam(photos), call.identity.userId.toUtf8()});
    updateMaintenanceColumns(call, id, columns, ", end_time = now()");
    // the elevator's last maintenance date, by the completion's own step
    call.db.exec("SELECT logic.record_maintenance_done($1::uuid)", {id.toUtf8()});
    tx.commit();
    return success({{"maintenance", maintenanceReply(call, id)}});
}

// The recurring checklist problems of an elevator, the latest first.
QJsonObject getPersistentIssuesForElevator(FunctionCall& call)
{
    const QString elevatorId = requiredText(call.data, "elevatorId");
    return success({{"persistentIssues",
                     jsonAsCaller(call,
                                  "SELECT coalesce(jsonb_agg(to_jsonb(i) ORDER BY i.last_detected_at DESC, i.id), "
                                  "'[]'::jsonb) FROM public.elevator_persistent_issues i WHERE i.elevator_id = $1",
                                  {textParam(elevatorId)})}});
}

// The elevator's open recurring problems as checklist lines, the oldest first.
QJsonObject loadMaintenanceWithPersistentIssues(FunctionCall& call)
{
    const QString elevatorId = requiredText(call.data, "elevatorId");
    const QJsonValue items = jsonAsCaller(
        call,
        "SELECT coalesce(jsonb_agg(jsonb_build_object('title', i.checklist_item_title, 'description', "
        "nullif(i.resolution_notes, ''), 'is_suitable', false, 'is_unsuitable', true, 'is_not_applicable', false, "
        "'is_persistent_issue', true, 'persistent_issue_source', 'previous_maintenance') "
        "ORDER BY i.first_detected_at, i.id), '[]'::jsonb) FROM public.elevator_persistent_issues i "
        "WHERE i.elevator_id = $1 AND i.is_active",
        {textParam(elevatorId)});
    return success({{"persistentChecklistItems", items}});
}

// One unsolved checklist problem recorded for the elevator; the detecting
// user is the token's. A service step (SERVICE_RIGHTS.md): the table lets
// only managers write these, a technician's completion records them here.
QJsonObject upsertPersistentIssue(FunctionCall& call)
{
    const QString elevatorId = requiredText(call.data, "elevatorId");
    const QString title = requiredText(call.data, "checklistItemTitle").trimmed();
    if (title.isEmpty())
        throw FunctionError(QStringLiteral("checklistItemTitle is required"));
    requireElevator(call, elevatorId);
    // a technician records what his own maintenance of the elevator found
    if (!callerHasRole(call, kManagers)) {
        const QString maintenance = optionalText(call.data, "maintenanceId").value_or(QString());
        if (QUuid::fromString(maintenance).isNull() ||
            !valueAsCaller(call,
                           "SELECT to_jsonb(true) FROM public.maintenances WHERE id = $1::uuid AND elevator_id = $2 "
                           "AND technician_id = $3::uuid",
                           {textParam(maintenance), textParam(elevatorId), actorParam(call)})
                 .isBool())
            refuse(QStringLiteral("Yalnızca kendi bakımınızın bulduğu sorunları kaydedebilirsiniz"));
    }
    const QJsonValue row = jsonAsService(
        call,
        "INSERT INTO public.elevator_persistent_issues AS i (elevator_id, checklist_item_title, created_by) "
        "VALUES ($1, $2, nullif($3, '')::uuid) ON CONFLICT (elevator_id, checklist_item_title) DO UPDATE SET "
        "last_detected_at = now(), detection_count = i.detection_count + 1, is_active = true, resolved_at = NULL, "
        "resolved_by = NULL, updated_at = now() RETURNING to_jsonb(i)",
        {textParam(elevatorId), textParam(title), actorParam(call)});
    return success({{"persistentIssue", row}});
}

} // namespace maintenance_actions

void registerMaintenanceOperations(FunctionRegistry& registry)
{
    using namespace maintenance_actions;
    EdgeFunction function(QStringLiteral("maintenance-operations"));
    function.action(QStringLiteral("getPersistentIssuesForElevator"), makeAction(&getPersistentIssuesForElevator));
    function.action(QStringLiteral("getMaintenance"), makeAction(&getMaintenance));
    function.action(QStringLiteral("getAllMaintenances"), makeAction(&getAllMaintenances));
    function.action(QStringLiteral("getMaintenancesByTechnician"), makeAction(&getMaintenancesByTechnician));
    function.action(QStringLiteral("getRecentMaintenancesForElevator"), makeAction(&getRecentMaintenancesForElevator));
    function.action(QStringLiteral("getMaintenancesByStatusesAndElevator"),
                    makeAction(&getMaintenancesByStatusesAndElevator));
    function.action(QStringLiteral("getActiveTechnicianMaintenances"), makeAction(&getActiveTechnicianMaintenances));
    function.action(QStringLiteral("getPendingMaintenancesForTechnician"),
                    makeAction(&getPendingMaintenancesForTechnician));
    function.action(QStringLiteral("getLastCompletedChecklist"), makeAction(&getLastCompletedChecklist));
    function.action(QStringLiteral("getMaintenancesByElevatorAdvanced"),
                    makeAction(&getMaintenancesByElevatorAdvanced));
    function.action(QStringLiteral("getMaintenancesFiltered"), makeAction(&getMaintenancesFiltered));
    function.action(QStringLiteral("checkBatchMaintenanceStatus"), makeAction(&checkBatchMaintenanceStatus));
    function.action(QStringLiteral("createMaintenance"), makeAction(&createMaintenance, kStaff));
    function.action(QStringLiteral("startPeriodicMaintenance"), makeAction(&startPeriodicMaintenance, kStaff));
    function.action(QStringLiteral("updateMaintenance"), makeAction(&updateMaintenance, kStaff));
    function.action(QStringLiteral("updateMaintenanceState"), makeAction(&updateMaintenanceState, kStaff));
    function.action(QStringLiteral("assignMaintenance"), makeAction(&assignMaintenance, kStaff));
    function.action(QStringLiteral("completeMaintenance"), makeAction(&completeMaintenance, kStaff));
    function.action(QStringLiteral("loadMaintenanceWithPersistentIssues"),
                    makeAction(&loadMaintenanceWithPersistentIssues, kStaff));
    function.action(QStringLiteral("upsertPersistentIssue"), makeAction(&upsertPersistentIssue, kStaff));
    registry.add(std::move(function));
}

} // namespace backend::functions
