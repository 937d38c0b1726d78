/*
 * Answers requests about buildings: lists and details, edits, activation and deactivation, blocks,
 * technician changes, fee and maintenance summaries. Each handler is tied to an action name and
 * its roles in registerBuildingOperations. A changing handler checks call.data, reads the building
 * as the caller so that a missing or hidden one is refused, then sends its writes as a list of
 * statements and usually reads the building again for the reply. SQL fragments shared by the
 * handlers keep the shape of a building and the choice of counted elevators the same. The bulk
 * transfer differs: it holds its own transaction across several dependent statements.
 */
#include "functions/all_functions.h"
#include "functions/contract_import_actions.h"
#include "functions/function_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <cstdlib>

namespace backend::functions {

namespace technician_transfer {

// Trims and lower-cases the id because the transfer compares ids as text, both with each other and
// with what PostgreSQL prints for id::text, which is lower case. Without this an upper-case id
// would find its profile in the query but match no row in the loop below it.
QString uuidText(const QJsonValue& value, const char* key)
{
    const QString text = value.isString() ? value.toString().trimmed() : QString();
    if (text.isEmpty())
        throw FunctionError(QStringLiteral("%1 is required").arg(QLatin1String(key)));
    if (QUuid::fromString(text).isNull())
        throw FunctionError(QStringLiteral("%1 is not an id").arg(QLatin1String(key)));
    return text.toLower();
}

QByteArray uuidArray(const QStringList& ids)
{
    // Writes a PostgreSQL array literal: ids a and b give {a,b}, an empty list gives {}. The parts
    // are joined without quoting, so they must be plain ids that were checked before or came from
    // the database.
    return "{" + ids.join(QLatin1Char(',')).toUtf8() + "}";
}

// Moves buildings from one technician to another (managers only): the
// buildings' primary technician, their elevators' technician and both
// technicians' building lists, in one transaction. Only buildings the giving
// technician holds move.
QJsonObject transferTechnicianBuildingsBulk(FunctionCall& call)
{
    const QJsonValue list = call.data.value("buildingIds");
    if (!list.isArray() || list.toArray().isEmpty())
        throw FunctionError(QStringLiteral("Building IDs list cannot be empty"));
    QStringList buildingIds;
    // One malformed id refuses the whole request here, before the transaction opens.
    for (const QJsonValue& id : list.toArray())
        buildingIds.append(uuidText(id, "buildingIds"));
    const QString from = uuidText(call.data.value("fromTechnicianId"), "fromTechnicianId");
    const QString to = uuidText(call.data.value("toTechnicianId"), "toTechnicianId");
    // Both ids are lower case by now, so the same technician written in two ways is still
    // recognised.
    if (from == to)
        throw FunctionError(QStringLiteral("Source and target technicians cannot be the same"));

    // as the caller: the profiles' and buildings' row rules decide
    CallerTransaction tx(call);
    // FOR UPDATE locks both profile rows until the transaction ends. Both building lists are
    // rewritten below, so two transfers that share a technician have to wait for each other here.
    const PgResult people = call.db.exec(
        "SELECT id::text, coalesce(name, ''), role, is_active FROM public.profiles WHERE id IN ($1::uuid, $2::uuid) "
        "FOR UPDATE",
        {from.toUtf8(), to.toUtf8()});
    QString fromName;
    QString toName;
    bool giverFound = false;
    bool receiverOk = false;
    // The rows come in no set order, and a profile the caller may not read is simply absent, so
    // each row is matched by its id rather than its position.
    for (int r = 0; r < people.rows(); ++r) {
        if (people.text(r, 0) == from) {
            giverFound = true;
            fromName = people.text(r, 1);
        }
        if (people.text(r, 0) == to) {
            toName = people.text(r, 1);
            // Role and active state are asked of the receiver only, so buildings can still be
            // moved away from a technician who is no longer active. PostgreSQL writes true as "t"
            // in its text form.
            receiverOk = people.text(r, 2) == QLatin1String("technician") && people.value(r, 3) == "t";
        }
    }
    if (!giverFound)
        throw FunctionError(QStringLiteral("Giving technician not found"), 404);
    if (!receiverOk)
        throw FunctionError(QStringLiteral("The receiving user is not an active technician"));

    // A building counts as held when it names the giver as primary technician or stands in the
    // giver's building_ids. This must run before that list is shortened below, because the
    // condition reads it. Asked for three buildings of which the giver holds two, it changes those
    // two, and RETURNING passes just their ids on to the later steps.
    const PgResult moved =
        call.db.exec("UPDATE public.buildings b SET primary_technician_id = $2::uuid, updated_at = now() "
                     "WHERE b.id = ANY($1::uuid[]) AND (b.primary_technician_id = $3::uuid "
                     "OR b.id::text = ANY((SELECT building_ids FROM public.profiles WHERE id = $3::uuid)::text[])) "
                     "RETURNING b.id::text",
                     {uuidArray(buildingIds), to.toUtf8(), from.toUtf8()});
    QStringList movedIds;
    for (int r = 0; r < moved.rows(); ++r)
        movedIds.append(moved.text(r, 0));
    // Thrown before the commit, so a request in which nothing matched gets an error rather than a
    // reply with a count of zero.
    if (movedIds.isEmpty())
        throw FunctionError(QStringLiteral("None of these buildings belong to the giving technician"));

    // Works from movedIds, not from the requested list; otherwise elevators in buildings that
    // stayed with someone else would change technician too.
    const qint64 elevators = call.db
                                 .exec("UPDATE public.elevators SET technician_id = $2::uuid, updated_at = now() "
                                       "WHERE building_id = ANY($1::uuid[])",
                                       {uuidArray(movedIds), to.toUtf8()})
                                 .affectedRows();
    // Rebuilds the giver's list without the moved ids: {A,B,C} with B moved becomes {A,C}, and the
    // returned cardinality is 2. Moved buildings that were held only through primary_technician_id
    // are not in the list and change nothing here.
    const PgResult fromLeft = call.db.exec(
        "UPDATE public.profiles SET building_ids = ARRAY(SELECT x FROM unnest(building_ids) AS x "
        "WHERE x <> ALL($2::text[])), updated_at = now() WHERE id = $1::uuid RETURNING cardinality(building_ids)",
        {from.toUtf8(), uuidArray(movedIds)});
    // Appends only the ids the receiver's list does not hold yet, so no building is entered twice:
    // {B,D} with B and C moved becomes {B,D,C}, a total of 3.
    const PgResult toTotal = call.db.exec(
        "UPDATE public.profiles SET building_ids = building_ids || ARRAY(SELECT x FROM unnest($2::text[]) AS x "
        "WHERE x <> ALL(building_ids)), updated_at = now() WHERE id = $1::uuid RETURNING cardinality(building_ids)",
        {to.toUtf8(), uuidArray(movedIds)});
    tx.commit();
    // An UPDATE that reached no profile row returns none, and the building total is then reported
    // as 0. The names were read under the row lock at the start of the transaction.
    return success({{"transferred_count", movedIds.size()},
                    {"total_elevators_updated", elevators},
                    {"from_technician_name", fromName},
                    {"from_remaining_buildings", fromLeft.rows() ? fromLeft.text(0, 0).toInt() : 0},
                    {"to_technician_name", toName},
                    {"to_total_buildings", toTotal.rows() ? toTotal.text(0, 0).toInt() : 0},
                    {"transferred_building_ids", QJsonArray::fromStringList(movedIds)}});
}

} // namespace technician_transfer

namespace building_ops {

// A building as the program reads it: the row, its building manager's
// profile under "manager", a short form of its primary technician (through
// the profiles reader, so a building manager gets name and phone only), and the
// technician id once more in camelCase for the user screens.
const QByteArray kBuildingJson =
    "to_jsonb(b) || jsonb_build_object("
    "'manager', (SELECT to_jsonb(p) FROM public.profiles p WHERE p.id = b.manager_id), "
    "'technician', (SELECT jsonb_build_object('id', t.id, 'name', t.name, 'email', t.email, 'phone', t.phone, "
    "                                       'role', t.role) "
    "               FROM logic.profiles() t WHERE t.id = b.primary_technician_id), "
    "'primaryTechnicianId', b.primary_technician_id, 'taxNumber', b.tax_number)";

// The same rows as kBuildingJson, written as json straight from a row of
// their own: a large firm's list takes a third of the time the jsonb merge
// of each row takes.
const QByteArray kBuildingListColumns =
    "b.*, (SELECT row_to_json(p) FROM public.profiles p WHERE p.id = b.manager_id) AS manager, "
    "(SELECT json_build_object('id', t.id, 'name', t.name, 'email', t.email, 'phone', t.phone, 'role', t.role) "
    " FROM logic.profiles() t WHERE t.id = b.primary_technician_id) AS technician, "
    "b.primary_technician_id AS \"primaryTechnicianId\", b.tax_number AS \"taxNumber\"";

// The condition is pasted into the SQL, so it must be text fixed in the code, with request values
// passed as $1 and on; it refers to the building as b. The lateral subquery gathers the reply's
// columns into one row r for row_to_json. The id settles the order of equal names, and no match
// gives an empty list, not NULL.
QByteArray buildingListSql(const QByteArray& where)
{
    return "SELECT coalesce(json_agg(row_to_json(r) ORDER BY b.name, b.id), '[]'::json) "
           "FROM public.buildings b CROSS JOIN LATERAL (SELECT " + kBuildingListColumns + ") r WHERE " + where;
}

// Buildings the caller may see (row rules decide), as a list.
QJsonArray buildingList(FunctionCall& call, const QByteArray& where, const PgParams& params = {})
{
    return jsonAsCaller(call, buildingListSql(where), params).toArray();
}

// The same list as the whole reply {success, buildings}, built by the database.
QJsonObject buildingListReply(FunctionCall& call, const QByteArray& where, const PgParams& params = {})
{
    // The empty object returned after this is not the answer: the reply is made by replyAsCaller
    // from the key and the query given here.
    replyAsCaller(call, "buildings", buildingListSql(where), params);
    return {};
}

// An id that does not exist and one hidden by the row rules both give no row, so the result is
// then not an object, and callers test for that. After a change, handlers use it to answer with
// what the database now holds instead of with what was sent.
QJsonValue visibleBuilding(FunctionCall& call, const QString& id)
{
    return jsonAsCaller(call, "SELECT " + kBuildingJson + " FROM public.buildings b WHERE b.id = $1::uuid",
                        {textParam(id)});
}

// Every active building the caller may see: the technicians' "Tüm Yapılar"
// lists the whole firm's, as the row rules let staff read them.
QJsonObject getActiveBuildings(FunctionCall& call)
{
    return buildingListReply(call, "b.is_active");
}

// Every building the caller may see, active or not, for the technicians'
// building map (staff only; the map keeps the confirmed, active ones).
QJsonObject getAllBuildings(FunctionCall& call)
{
    return buildingListReply(call, "true");
}

QJsonObject getActiveBuildingsByCustomer(FunctionCall& call)
{
    const QString customerId = requiredUuid(call.data, "customerId");
    // The customer of a building is the profile in its manager_id, so the customer's id is
    // compared with that column.
    return buildingListReply(call, "b.is_active AND b.manager_id = $1::uuid", {textParam(customerId)});
}

QJsonObject getActiveBuildingsByTechnician(FunctionCall& call)
{
    const QString technicianId = requiredUuid(call.data, "technicianId");
    // Asks for status 'active' as well as the is_active flag, the same condition as in
    // getTechnicianBuildingStatistics. The two must change together, or the count would no longer
    // fit the list.
    return buildingListReply(call, "b.is_active AND b.status = 'active' AND b.id IN " + kTechnicianBuildingIds,
                             {textParam(technicianId)});
}

// How many active buildings the technician serves; a technician asks of himself only.
QJsonObject getTechnicianBuildingStatistics(FunctionCall& call)
{
    const QString technicianId = requiredUuid(call.data, "technicianId");
    if (call.identity.appRole == QLatin1String("technician") && technicianId != call.identity.userId)
        refuse(QStringLiteral("A technician reads only his own figures"));
    // The count runs as the caller too, so it covers only buildings the row rules let that user
    // read.
    const PgResult r = callerExec(call,
                                  "SELECT count(*) FROM public.buildings b WHERE b.is_active AND b.status = 'active' "
                                  "AND b.id IN " + kTechnicianBuildingIds,
                                  {textParam(technicianId)});
    return success({{"buildingsCount", r.scalar().toLongLong()}});
}

QJsonObject getBuildingDetails(FunctionCall& call)
{
    const QJsonValue building = visibleBuilding(call, requiredUuid(call.data, "buildingId"));
    // A hidden building gets the same answer as a missing one, so the reply does not reveal that
    // it exists.
    if (!building.isObject())
        refuse(QStringLiteral("Building not found"));
    return success({{"building", building}});
}

QJsonObject getBuildingsByIds(FunctionCall& call)
{
    const QJsonArray ids = requiredList(call.data, "buildingIds");
    QJsonArray valid;
    // Each entry is checked here so that the ::uuid cast in the query does not fail on malformed
    // text; one bad entry refuses the whole list.
    for (const QJsonValue& id : ids) {
        if (!id.isString() || !isUuid(id.toString()))
            refuse(QStringLiteral("buildingIds must hold building ids"));
        valid.append(id);
    }
    // The ids travel as one JSON parameter whatever their number. Ids that repeat give one
    // building, unknown or hidden ones are left out without an error, and the reply is ordered by
    // building name, not by the order asked.
    return buildingListReply(call, "b.id IN (SELECT jsonb_array_elements_text($1::jsonb)::uuid)", {jsonParam(valid)});
}

QJsonObject getBuildingManager(FunctionCall& call)
{
    const QString buildingId = requiredUuid(call.data, "buildingId");
    // The row comes from buildings and the manager from a subquery inside it, which keeps two
    // cases apart: no building gives no row and is refused, while a building without a readable
    // manager gives a row whose "manager" is null.
    const QJsonValue found = jsonAsCaller(
        call,
        "SELECT jsonb_build_object('exists', true, 'manager', "
        "  (SELECT jsonb_build_object('hasManager', true, 'id', p.id, 'customerCode', coalesce(p.customer_code, ''), "
        "          'name', coalesce(p.name, ''), 'email', coalesce(p.email, ''), 'phone', coalesce(p.phone, ''), "
        "          'identityNumber', coalesce(p.identity_number, ''), 'isCompany', p.is_company, "
        "          'smsNotification', p.sms_notification, 'emailNotification', p.email_notification) "
        "   FROM public.profiles p WHERE p.id = b.manager_id)) "
        "FROM public.buildings b WHERE b.id = $1::uuid",
        {textParam(buildingId)});
    if (!found.isObject())
        refuse(QStringLiteral("Building not found"));
    const QJsonValue manager = found.toObject().value("manager");
    // A null manager becomes {hasManager: false}, so the client finds that field in both cases.
    return success({{"manager", manager.isObject() ? manager : QJsonObject{{"hasManager", false}}}});
}

// The building a change acts on, as the caller sees it; refused when missing.
QJsonObject existingBuilding(FunctionCall& call, const QString& id)
{
    // Reads the plain row without the manager and technician that visibleBuilding adds. The
    // changing handlers need it for the state before the change: is_active, status and name go
    // into the history records.
    const QJsonValue row =
        jsonAsCaller(call, "SELECT to_jsonb(b) FROM public.buildings b WHERE b.id = $1::uuid", {textParam(id)});
    if (!row.isObject())
        refuse(QStringLiteral("Building not found"));
    return row.toObject();
}

std::vector<PgStatement> buildingStatusRecords(FunctionCall& call, const QJsonObject& before, bool active,
                                               const QString& reason);

// Writes run as the caller: a manager changes any building, its primary
// technician his own one's record but not whether it is active (the
// buildings' row rules and guard say the same on the table path).
QJsonObject updateBuilding(FunctionCall& call)
{
    const QJsonObject& d = call.data;
    const QString id = requiredUuid(d, "id");
    const QString name = requiredText(d, "name");
    const std::optional<QString> type = optionalText(d, "type");
    static const QStringList kTypes{"apartment", "office", "mall", "hospital", "hotel", "other"};
    if (type && !kTypes.contains(*type))
        refuse(QStringLiteral("Unknown building type: %1").arg(*type));
    for (const char* key : {"numberOfFloors", "numberOfBlocks"}) {
        const QJsonValue v = d.value(QLatin1String(key));
        // Absent and null both pass, and the UPDATE further down then keeps the stored number
        // through its coalesce.
        if (!v.isUndefined() && !v.isNull() && (!v.isDouble() || v.toDouble() < 0))
            refuse(QStringLiteral("%1 must be a whole number").arg(QLatin1String(key)));
    }
    const QJsonValue elevatorIds = d.value("elevatorIds");
    if (!elevatorIds.isUndefined() && !elevatorIds.isNull() && !elevatorIds.isArray())
        refuse(QStringLiteral("elevatorIds must be a list"));
    const QJsonValue activeFlag = d.value("isActive");
    if (!activeFlag.isUndefined() && !activeFlag.isNull() && !activeFlag.isBool())
        refuse(QStringLiteral("isActive must be true or false"));
    const QJsonObject before = existingBuilding(call, id);
    // Comes after the existence check, so an unknown id is reported as not found and not as a lack
    // of rights.
    requireManagerOrPrimaryTechnician(call, id);
    // The edit form's status switch travels with the rest of the record.
    const bool statusChanges = activeFlag.isBool() && activeFlag.toBool() != before.value("is_active").toBool(true);
    // Compares with the stored state, not with the mere presence of the flag: a technician whose
    // form sends isActive true for an active building may save, and is refused only if the value
    // would change. A stored null counts as active.
    if (statusChanges && !callerHasRole(call, kManagers))
        refuse(QStringLiteral("Only managers may activate or deactivate a building"));

    // The statements are listed in the order they must run. The version check comes first because
    // the last UPDATE sets updated_at itself, which would alter the very value being compared.
    std::vector<PgStatement> statements;
    // a save from a copy the building has left behind writes nothing
    if (const std::optional<QString> version = optionalText(d, "expectedUpdatedAt"))
        statements.push_back({"SELECT logic.require_version('buildings', $1, $2::timestamptz)",
                              {textParam(id), textParam(version)}});
    // Activation clears the deactivation date and reason. Deactivation sets the date but leaves
    // the stored reason alone, since this form sends none; deactivateBuilding is the handler that
    // takes a reason.
    if (statusChanges) {
        const bool active = activeFlag.toBool();
        statements.push_back({"UPDATE public.buildings SET is_active = $2::boolean, status = $3, "
                              "deactivation_date = CASE WHEN $2::boolean THEN NULL ELSE now() END, "
                              "deactivation_reason = CASE WHEN $2::boolean THEN NULL ELSE deactivation_reason END "
                              "WHERE id = $1::uuid",
                              {textParam(id), active ? "true" : "false", active ? "active" : "inactive"}});
        // Uses the row read before the change, so the history shows the old state beside the new
        // one.
        const std::vector<PgStatement> records =
            buildingStatusRecords(call, before, active, QStringLiteral("Bina düzenleme formundan"));
        statements.insert(statements.end(), records.begin(), records.end());
    }
    // Two kinds of fields are written here. Name, address parts, maintenance number and tax number
    // are set as sent, so leaving out an optional one stores NULL. Floors, blocks, type and
    // elevator_ids keep their value when absent, while an empty elevatorIds list does clear the
    // elevators. #>> '{}' takes the bare number out of the JSON as text, and the step through
    // numeric accepts 5.0, which a direct cast of text to integer would reject. A tax number of
    // spaces becomes NULL.
    statements.push_back(
        {"UPDATE public.buildings SET name = $2, address = $3, district = $4, province = $5, city = $6, "
         "state = $7, country = $8, zip_code = $9, "
         "number_of_floors = coalesce(($10::jsonb #>> '{}')::numeric::integer, number_of_floors), "
         "number_of_blocks = coalesce(($11::jsonb #>> '{}')::numeric::integer, number_of_blocks), "
         "type = coalesce($12, type), "
         "elevator_ids = CASE WHEN $13::jsonb IS NULL THEN elevator_ids "
         "  ELSE ARRAY(SELECT jsonb_array_elements_text($13::jsonb)) END, "
         "maintenance_number = $14, tax_number = nullif(btrim($15), ''), updated_at = now() WHERE id = $1::uuid",
         {textParam(id), textParam(name), textParam(optionalText(d, "address")), textParam(optionalText(d, "district")),
          textParam(optionalText(d, "province")), textParam(optionalText(d, "city")),
          textParam(optionalText(d, "state")), textParam(optionalText(d, "country")),
          textParam(optionalText(d, "zipCode")), jsonParam(d.value("numberOfFloors")),
          jsonParam(d.value("numberOfBlocks")), textParam(type),
          elevatorIds.isArray() ? jsonParam(elevatorIds) : PgParam(),
          textParam(optionalText(d, "maintenanceNumber")), textParam(optionalText(d, "taxNumber"))}});
    // The version check, status change, records and field update go in one call, so they are
    // handled as one unit.
    callerRunOrRefuse(call, statements);
    return success({{"building", visibleBuilding(call, id)}});
}

// The records of an activation or deactivation of a building: its status
// history and a change entry on each contract of the building.
std::vector<PgStatement> buildingStatusRecords(FunctionCall& call, const QJsonObject& before, bool active,
                                               const QString& reason)
{
    // The first statement writes one history row, for example from 'active' and true to 'inactive'
    // and false. The second is an INSERT from a SELECT: a building with two contracts gets two
    // entries, one without contracts gets none and does not fail. Contracts of any status are
    // included, and elevator_count covers all the building's elevators, in service or not.
    return {{"INSERT INTO public.entity_status_history (entity_id, entity_type, entity_name, previous_status, "
             "new_status, previous_is_active, new_is_active, notes, changed_by) "
             "VALUES ($1, 'building', $2, $3, $4, $5::boolean, $6::boolean, $7, $8::uuid)",
             {textParam(before.value("id").toString()), textParam(before.value("name").toString()),
              textParam(before.value("status").toString()), active ? "active" : "inactive",
              before.value("is_active").toBool() ? "true" : "false", active ? "true" : "false", textParam(reason),
              actorParam(call)}},
            {"INSERT INTO public.contract_changes (contract_id, change_type, change_details, created_by) "
             "SELECT c.id, $2, jsonb_build_object('building_id', $1::text, 'building_name', $3::text, "
             "  'elevator_count', (SELECT count(*) FROM public.elevators e WHERE e.building_id = $1::uuid), "
             "  'reason', $4::text), $5::uuid "
             "FROM public.contracts c WHERE c.building_id = $1::uuid",
             {textParam(before.value("id").toString()), active ? "building_reactivated" : "building_deactivated",
              textParam(before.value("name").toString()), textParam(reason), actorParam(call)}}};
}

QJsonObject deactivateBuilding(FunctionCall& call)
{
    const QString id = requiredUuid(call.data, "buildingId");
    const QString reason = optionalText(call.data, "deactivationReason").value_or(QString()).trimmed();
    const QJsonObject before = existingBuilding(call, id);
    // A null is_active counts as active here and as inactive in activateBuilding, so a building
    // without a set flag is refused by neither.
    if (!before.value("is_active").toBool(true))
        refuse(QStringLiteral("Bu yapı zaten pasif"));
    // A missing or blank reason is stored as NULL in the building and elevator rows.
    const PgParam reasonParam = textParam(reason.isEmpty() ? std::nullopt : std::optional(reason));
    // Elevators already out of maintenance are skipped, so they keep their own earlier reason and
    // date. The account is closed only for a profile with the buildingManager role. The test for
    // other buildings leaves this one out by id, so it does not depend on the order of the
    // statements: a customer with two active buildings keeps the account after the first
    // deactivation and loses it after the second.
    std::vector<PgStatement> statements{
        {"UPDATE public.buildings SET is_active = false, status = 'inactive', deactivation_date = now(), "
         "deactivation_reason = $2, updated_at = now() WHERE id = $1::uuid",
         {textParam(id), reasonParam}},
        // what the deactivation promises: the building's elevators leave maintenance, and its
        // customer's account closes when no other active building is left to it
        {"UPDATE public.elevators SET include_in_maintenance = false, deactivation_reason = $2, "
         "deactivation_date = now(), updated_at = now() WHERE building_id = $1::uuid AND include_in_maintenance",
         {textParam(id), reasonParam}},
        {"UPDATE public.profiles p SET is_active = false, status = 'inactive', updated_at = now() "
         "WHERE p.role = 'buildingManager' AND p.is_active "
         "AND p.id = (SELECT manager_id FROM public.buildings WHERE id = $1::uuid) "
         "AND NOT EXISTS (SELECT 1 FROM public.buildings o WHERE o.manager_id = p.id AND o.is_active "
         "  AND o.id <> $1::uuid)",
         {textParam(id)}}};
    // Built from the row as it was before the first statement, although these inserts run last.
    const std::vector<PgStatement> records = buildingStatusRecords(call, before, false, reason);
    statements.insert(statements.end(), records.begin(), records.end());
    callerRunOrRefuse(call, statements);
    return success({{"building", visibleBuilding(call, id)}});
}

QJsonObject activateBuilding(FunctionCall& call)
{
    const QString id = requiredUuid(call.data, "buildingId");
    const QJsonObject before = existingBuilding(call, id);
    if (before.value("is_active").toBool(false))
        refuse(QStringLiteral("Bu yapı zaten aktif"));
    // Only the building row is written back. The statements here do not put its elevators back
    // into maintenance or reopen the customer's account, both of which deactivateBuilding may have
    // changed.
    std::vector<PgStatement> statements{
        {"UPDATE public.buildings SET is_active = true, status = 'active', deactivation_date = NULL, "
         "deactivation_reason = NULL, updated_at = now() WHERE id = $1::uuid",
         {textParam(id)}}};
    // Activation takes no reason, so the records get an empty text.
    const std::vector<PgStatement> records = buildingStatusRecords(call, before, true, QString());
    statements.insert(statements.end(), records.begin(), records.end());
    callerRunOrRefuse(call, statements);
    return success({{"building", visibleBuilding(call, id)}});
}

QJsonObject updateBuildingTechnician(FunctionCall& call)
{
    const QString id = requiredUuid(call.data, "buildingId");
    const std::optional<QString> technicianId = optionalUuid(call.data, "technicianId");
    // Called only for its refusal; the row itself is not needed.
    existingBuilding(call, id);
    // Without a technicianId the check is skipped and the UPDATE stores NULL, which takes the
    // technician off the building.
    if (technicianId) {
        const QJsonValue role = valueAsCaller(call, "SELECT to_jsonb(role) FROM public.profiles WHERE id = $1::uuid",
                                              {textParam(technicianId)});
        // An unknown or unreadable profile yields no role text, so it is refused in the same way
        // as a user with another role.
        if (role.toString() != QLatin1String("technician"))
            refuse(QStringLiteral("Technician not found"));
    }
    // Writes the building's own column. The elevators' technician and the building_ids lists,
    // which the bulk transfer also updates, are not part of this statement.
    callerRunOrRefuse(
        call, {{"UPDATE public.buildings SET primary_technician_id = $2::uuid, updated_at = now() WHERE id = $1::uuid",
                {textParam(id), textParam(technicianId)}}});
    return success({{"building", visibleBuilding(call, id)}});
}

// Blocks -----------------------------------------------------------------------

QJsonObject getBlocksByBuilding(FunctionCall& call)
{
    const QString buildingId = requiredUuid(call.data, "buildingId");
    // Leaves out inactive blocks; getBlock has no such condition and finds them by id. The id
    // breaks ties between equal names, so the order stays the same from call to call.
    return success(
        {{"blocks", jsonAsCaller(call,
                                 "SELECT coalesce(jsonb_agg(to_jsonb(k) ORDER BY k.name, k.id), '[]'::jsonb) "
                                 "FROM public.blocks k WHERE k.building_id = $1::uuid AND k.is_active",
                                 {textParam(buildingId)})}});
}

QJsonObject getBlock(FunctionCall& call)
{
    const QJsonValue block = jsonAsCaller(call, "SELECT to_jsonb(k) FROM public.blocks k WHERE k.id = $1::uuid",
                                          {textParam(requiredUuid(call.data, "blockId"))});
    if (!block.isObject())
        refuse(QStringLiteral("Block not found"));
    return success({{"block", block}});
}

QJsonObject createBlock(FunctionCall& call)
{
    const QJsonObject& d = call.data;
    // The client chooses the block's id. That is what lets a repeated request be recognised below
    // instead of making a second block.
    const QString id = requiredUuid(d, "id");
    const QString buildingId = requiredUuid(d, "buildingId");
    const QString name = requiredText(d, "name").trimmed();
    const QJsonValue floors = d.value("floorCount");
    if (!floors.isUndefined() && !floors.isNull() && (!floors.isDouble() || floors.toDouble() < 0))
        refuse(QStringLiteral("floorCount must be a whole number"));
    const QJsonValue include = d.value("includeInMaintenance");
    // Only an explicit false keeps the block out of maintenance; a missing value, or one that is
    // not a boolean, counts as true.
    const bool includeInMaintenance = include.isBool() ? include.toBool() : true;
    existingBuilding(call, buildingId);
    requireManagerOrPrimaryTechnician(call, buildingId);
    // the same block sent again (its first answer lost) is the stored one
    const QJsonValue stored =
        jsonAsCaller(call, "SELECT to_jsonb(b) FROM public.blocks b WHERE b.id = $1::uuid", {textParam(id)});
    // The stored block is returned as it is, even if the repeated request carries another name or
    // floor count. The same id under a different building is a clash, not a repeat, and is
    // refused.
    if (stored.isObject()) {
        if (stored.toObject().value("building_id").toString() != buildingId)
            refuse(QStringLiteral("A block with this id already exists"));
        return success({{"block", stored}});
    }
    // The description is made from the floor count: 5 gives "5 katlı blok", and no count leaves
    // both columns NULL. The count is sent as integer text, since JSON holds it as a double. The
    // one include flag fills both include_in_maintenance and is_in_maintenance.
    const QJsonValue block = jsonAsCaller(
        call,
        "INSERT INTO public.blocks (id, building_id, name, floor_count, description, include_in_maintenance, "
        "is_in_maintenance) VALUES ($1::uuid, $2::uuid, $3, $4::integer, "
        "CASE WHEN $4::integer IS NULL THEN NULL ELSE $4::integer || ' katlı blok' END, $5::boolean, $5::boolean) "
        "RETURNING to_jsonb(blocks)",
        {textParam(id), textParam(buildingId), textParam(name),
         floors.isDouble() ? PgParam(QByteArray::number(qint64(floors.toDouble()))) : PgParam(),
         includeInMaintenance ? "true" : "false"});
    return success({{"block", block}});
}

// Building lists -----------------------------------------------------------------

// The building ids of data["buildingIds"]; at most `limit` (0: any number).
QStringList buildingIdList(const QJsonObject& data, int limit)
{
    return requiredUuidList(data, "buildingIds", QStringLiteral("building"), limit);
}

// Lira as the firm's documents write it: "₺1.250,50".
QString liraText(double value)
{
    // Rounding to whole cents comes first, so a fraction can never reach 100: 1.999 becomes 200
    // cents and prints as ₺2,00. 1250.5 becomes 125050 cents, split into 1250 and 50.
    const qint64 cents = qRound64(value * 100.0);
    const qint64 whole = std::llabs(cents) / 100;
    const qint64 fraction = std::llabs(cents) % 100;
    QString digits = QString::number(whole);
    // Works from the right so that the positions still to come stay valid: 1234567 becomes
    // 1234.567 and then 1.234.567. Three digits or fewer get no dot.
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char('.'));
    // The sign is taken from the cents because the whole part may be 0: -0.5 prints as -₺0,50. The
    // fraction is padded to two digits, so 5 cents print as 05.
    return QStringLiteral("%1₺%2,%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString(), digits)
        .arg(fraction, 2, 10, QLatin1Char('0'));
}

// Elevators that count for a building's fee: active, in service and in maintenance.
const QByteArray kFeeElevator = "e.is_active AND e.status <> 'outOfService' AND e.include_in_maintenance";

// Per building (managers only): fee total with VAT, the active elevator
// count, the manager's contact, the technician, warranty, floors and
// address. The VAT rule: the newest active contract's
// contract_details.contractInfo.includeVAT false adds 20 %.
QJsonObject getExportData(FunctionCall& call)
{
    // The request may name at most 100 buildings.
    const QStringList ids = buildingIdList(call.data, 100);
    // array_position puts the rows in the order of the requested ids. The left joins keep a
    // building that has no technician or manager, and the elevator subquery, being an aggregate
    // without GROUP BY, gives one row even without elevators, so such a building appears with
    // count 0 and sum 0. includeVat is null when there is no active contract or the contract lacks
    // the key. The earliest end among running warranties is formatted as an Istanbul date.
    const QJsonArray raw = jsonAsCaller(
        call,
        "SELECT coalesce(jsonb_agg(jsonb_build_object("
        "  'id', b.id, 'name', b.name, 'address', coalesce(b.address, ''), 'district', coalesce(b.district, ''), "
        "  'floors', b.number_of_floors, "
        "  'technician', t.name, 'managerName', m.name, 'managerPhone', m.phone, 'managerEmail', m.email, "
        "  'company', m.company_name, "
        "  'count', f.count, 'sum', f.sum, 'warranties', f.warranties, 'ongoing', f.ongoing, 'ends', f.ends, "
        "  'includeVat', (SELECT c.contract_details #> '{contractInfo,includeVAT}' FROM public.contracts c "
        "                 WHERE c.building_id = b.id AND c.status = 'active' "
        "                 ORDER BY c.created_at DESC, c.id LIMIT 1)) "
        "  ORDER BY array_position($1::uuid[], b.id)), '[]'::jsonb) "
        "FROM public.buildings b "
        "LEFT JOIN public.profiles t ON t.id = b.primary_technician_id "
        "LEFT JOIN public.profiles m ON m.id = b.manager_id "
        "CROSS JOIN LATERAL (SELECT count(*) AS count, coalesce(sum(coalesce(e.monthly_maintenance_fee, 0)), 0) AS sum, "
        "    count(*) FILTER (WHERE e.has_warranty) AS warranties, "
        "    count(*) FILTER (WHERE e.has_warranty AND e.warranty_end_date > now()) AS ongoing, "
        "    to_char(min(e.warranty_end_date) FILTER (WHERE e.has_warranty AND e.warranty_end_date > now()) "
        "            AT TIME ZONE 'Europe/Istanbul', 'DD.MM.YYYY') AS ends "
        "  FROM public.elevators e WHERE e.building_id = b.id AND " + kFeeElevator + ") f "
        "WHERE b.id = ANY($1::uuid[])",
        {technician_transfer::uuidArray(ids)})
                              .toArray();
    QJsonArray rows;
    for (const QJsonValue& value : raw) {
        const QJsonObject r = value.toObject();
        const int count = r.value("count").toInt();
        const QJsonValue vat = r.value("includeVat");
        const double sum = r.value("sum").toDouble();
        // Only an explicit false adds the tax: a sum of 1000 becomes 1200, while true or null
        // leaves it at 1000.
        const double total = (vat.isBool() && !vat.toBool()) ? sum * 1.2 : sum;
        // An average over the counted elevators, tax included where it was added: 1200 for 4
        // elevators gives 300. A building without any gets 0 instead of a division by zero.
        const double unit = count > 0 ? total / count : 0.0;
        const int warranties = r.value("warranties").toInt();
        const int ongoing = r.value("ongoing").toInt();
        QString warranty;
        // Three cases: no warranty at all, warranties that have all ended, and at least one still
        // running. A warranty without an end date is counted in warranties but not in ongoing, as
        // comparing NULL with now() is not true. In the last text, 2/5 means two running
        // warranties among five counted elevators, not among those with a warranty.
        if (count == 0 || warranties == 0)
            warranty = QStringLiteral("Garanti yok");
        else if (ongoing == 0)
            warranty = QStringLiteral("Asansör garantisi bitmiş");
        else
            warranty = QStringLiteral("Garantili (%1/%2, en erken bitiş %3)")
                           .arg(ongoing)
                           .arg(count)
                           .arg(r.value("ends").toString());
        const QJsonValue floors = r.value("floors");
        // The elevator count goes out once as text and twice as a number, and the total both as
        // lira text and as a number rounded to cents. A missing technician gets a fixed word,
        // while missing contact details become empty text.
        rows.append(QJsonObject{
            {"buildingId", r.value("id").toString()},
            {"buildingName", r.value("name").toString()},
            {"technicianName", r.value("technician").isString() ? r.value("technician").toString()
                                                                : QStringLiteral("Atanmamis")},
            {"managerName", r.value("managerName").toString()},
            {"managerPhone", r.value("managerPhone").toString()},
            {"managerEmail", r.value("managerEmail").toString()},
            {"companyName", r.value("company").toString()},
            {"warrantyInfo", warranty},
            {"floorInfo", floors.isDouble() ? QString::number(floors.toInt()) : QStringLiteral("0")},
            {"elevatorCount", QString::number(count)},
            {"elevatorCountValue", count},
            {"activeElevatorCount", count},
            {"unitPrice", liraText(unit)},
            {"totalPrice", liraText(total)},
            {"totalPriceValue", qRound64(total * 100.0) / 100.0},
            {"address", r.value("address").toString()},
            {"district", r.value("district").toString()},
        });
    }
    return success({{"data", rows}});
}

// This month's (the firm's month) periodic maintenance per building: of the
// building's elevators in service with an active periodic configuration, how
// many there are and how many were completed this month; and which buildings
// are left out of maintenance (elevators in service, none of them included).
// Of every building the caller may read: a technician's list of all the
// firm's buildings shows the others' state too.
QJsonObject getPeriodicSummaryForBuildings(FunctionCall& call)
{
    // A limit of 0 lets a technician's full list be asked at once.
    const QStringList ids = buildingIdList(call.data, 0);
    // The asked part drops ids the caller may not read, so they are absent from both maps.
    // Completion compares month and year together, so the same month of last year does not count.
    // A building is excluded when elevators are in service but none is included: 3 and 0 give
    // true, 3 and 1 give false, and no elevators at all give false. jsonb_object_agg over no rows
    // is NULL, hence the empty objects.
    const QJsonValue answer = jsonAsCaller(
        call,
        "WITH month AS (SELECT firm.month_of(now()) AS m, firm.year_of(now()) AS y), "
        "asked AS (SELECT b.id FROM public.buildings b WHERE b.id = ANY($1::uuid[])) "
        "SELECT jsonb_build_object("
        "  'summaries', coalesce(jsonb_object_agg(a.id::text, jsonb_build_object('completed', s.completed, "
        "                                                                          'total', s.total)), '{}'::jsonb), "
        "  'excludedBuildings', coalesce(jsonb_object_agg(a.id::text, (x.in_service > 0 AND x.included = 0)), "
        "                                '{}'::jsonb)) "
        "FROM asked a CROSS JOIN month "
        "CROSS JOIN LATERAL (SELECT count(*) AS total, "
        "    count(*) FILTER (WHERE c.last_completed_month = month.m AND c.last_completed_year = month.y) AS completed "
        "  FROM public.elevators e JOIN public.periodic_maintenance_configs c ON c.elevator_id = e.id AND c.is_active "
        "  WHERE e.building_id = a.id AND " + kFeeElevator + ") s "
        "CROSS JOIN LATERAL (SELECT count(*) AS in_service, count(*) FILTER (WHERE e.include_in_maintenance) AS included "
        "  FROM public.elevators e WHERE e.building_id = a.id AND e.is_active AND e.status <> 'outOfService') x",
        {technician_transfer::uuidArray(ids)});
    const QJsonObject o = answer.toObject();
    // Both keys are objects in every reply, even if the query's answer held none, so the client
    // can look up a building without a check first.
    return success({{"summaries", o.value("summaries").isObject() ? o.value("summaries") : QJsonObject{}},
                    {"excludedBuildings",
                     o.value("excludedBuildings").isObject() ? o.value("excludedBuildings") : QJsonObject{}}});
}

// Whether another building already carries a tax number, before a new
// contract's building is made with it (staff only: the answer names the
// building). The import's marker for a missing number belongs to nobody.
QJsonObject validateTaxNumberUniqueness(FunctionCall& call)
{
    const QString number = requiredText(call.data, "taxNumber").trimmed();
    if (number.isEmpty())
        refuse(QStringLiteral("taxNumber is required"));
    // Answered before the query, so buildings that share the marker are not reported as
    // duplicates.
    if (number == QLatin1String("9123"))
        return success({{"isUnique", true}});
    // Spaces around the number are ignored on both sides. When several buildings match, active
    // ones come before inactive ones and then the oldest comes first, which settles whose name is
    // returned. The search runs as the caller, so a building hidden from that user is not found.
    const PgResult found = callerExec(
        call,
        "SELECT coalesce(b.name, '') FROM public.buildings b WHERE trim(b.tax_number) = $1 "
        "ORDER BY b.is_active DESC, b.created_at LIMIT 1",
        {number.toUtf8()});
    if (found.rows() == 0)
        return success({{"isUnique", true}});
    return success({{"isUnique", false}, {"existingBuildingName", found.text(0, 0)}});
}

} // namespace building_ops

void registerBuildingOperations(FunctionRegistry& registry)
{
    using namespace building_ops;
    // Collects the handlers under the action names that requests carry. Those names are the
    // contract with the clients, so renaming a handler is free but changing its string is not.
    // Where a role set is given, it is the first gate; the checks inside the handlers and the row
    // rules come after it.
    EdgeFunction function(QStringLiteral("building-operations"));
    // reads: any signed-in user; row rules decide which buildings they see
    function.action("getActiveBuildings", callerReadAction(getActiveBuildings))
        .action("getActiveBuildingsByCustomer", callerReadAction(getActiveBuildingsByCustomer))
        .action("getActiveBuildingsByTechnician", callerReadAction(getActiveBuildingsByTechnician))
        .action("getTechnicianBuildingStatistics", makeAction(getTechnicianBuildingStatistics, kStaff))
        .action("getBuildingDetails", callerReadAction(getBuildingDetails))
        .action("getBuildingsByIds", callerReadAction(getBuildingsByIds))
        .action("getBuildingManager", callerReadAction(getBuildingManager))
        .action("getBlocksByBuilding", callerReadAction(getBlocksByBuilding))
        .action("getBlock", callerReadAction(getBlock))
        .action("getExportData", makeAction(getExportData, kManagers))
        .action("getPeriodicSummaryForBuildings", makeAction(getPeriodicSummaryForBuildings, kStaff))
        .action("getAllBuildings", callerReadAction(getAllBuildings, kStaff))
        // changes
        .action("updateBuilding", makeAction(updateBuilding, kStaff))
        .action("deactivateBuilding", makeAction(deactivateBuilding, kManagers))
        .action("activateBuilding", makeAction(activateBuilding, kManagers))
        .action("updateBuildingTechnician", makeAction(updateBuildingTechnician, kManagers))
        .action("createBlock", makeAction(createBlock, kStaff))
        .action("transferTechnicianBuildingsBulk",
                makeAction(&technician_transfer::transferTechnicianBuildingsBulk, kManagers))
        .action("validateTaxNumberUniqueness", makeAction(validateTaxNumberUniqueness, kStaff));
    // Adds further actions to the same object, so it must come before the move below, which leaves
    // the local function empty-handed and passes it to the registry.
    addImportBuildingActions(function);
    registry.add(std::move(function));
}

} // namespace backend::functions
