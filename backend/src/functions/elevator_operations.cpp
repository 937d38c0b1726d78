/*
 * Serves the elevator requests of the program: lists and single reads, changes to the record, its
 * fee and its maintenance state, the QR label, and the on-site session a scan opens. Each handler
 * takes its input from call.data, refuses bad input before it writes, and answers with a JSON
 * object. Reads of elevators for a reply run as the caller, so the row rules apply, while
 * existence checks and the label and session tables are reached with service rights. The label
 * payload links the QR handlers: its code must exist before a scan can be verified or a session
 * started, and a technician needs a live session before updateElevator accepts his change.
 */
#include "functions/all_functions.h"
#include "functions/contract_import_actions.h"
#include "functions/function_support.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSet>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

namespace backend::functions {

namespace elevator_ops {

// Elevators that take part in periodic maintenance.
const QByteArray kActiveRule = "e.is_active AND e.status <> 'outOfService' AND e.include_in_maintenance";

// The where and order texts are spliced into the SQL as they stand, so pass fixed fragments here
// and send request values through params as $1, $2 and so on.
QJsonArray elevatorList(FunctionCall& call, const QByteArray& where, const PgParams& params = {},
                        const QByteArray& order = "b.name, e.custom_label, e.id")
{
    // toArray turns a result that is not an array into an empty list, so callers of this helper
    // get a list to put in the reply.
    return jsonAsCaller(call, elevatorListSql(where, order), params).toArray();
}

// Reads with the caller's rights, so the result may be no object even for an elevator that
// existingElevator finds. Handlers also call it after a write, to answer with the row as it now
// stands.
QJsonValue visibleElevator(FunctionCall& call, const QString& id)
{
    return jsonAsCaller(call, "SELECT " + kElevatorJson + kElevatorJoins + "WHERE e.id = $1", {textParam(id)});
}

// The elevator a change acts on, with service rights; refused when missing.
QJsonObject existingElevator(FunctionCall& call, const QString& id)
{
    // to_jsonb gives the raw row, so callers read it by column name, such as "building_id" or
    // "is_active", and not by the key names the program uses. Elevator ids are text here, hence no
    // uuid cast, unlike building and block ids.
    const QJsonValue row =
        jsonAsService(call, "SELECT to_jsonb(e) FROM public.elevators e WHERE e.id = $1", {textParam(id)});
    if (!row.isObject())
        refuse(QStringLiteral("Elevator not found"));
    return row.toObject();
}

QJsonObject getElevator(FunctionCall& call)
{
    // An elevator hidden by the row rules ends in the same 404 as one that does not exist, because
    // the read runs as the caller.
    const QJsonValue elevator = visibleElevator(call, requiredText(call.data, "id"));
    // 404: the program reads it as "no such elevator", unlike a refusal
    if (!elevator.isObject())
        throw FunctionError(QStringLiteral("Elevator not found"), 404);
    return success({{"elevator", elevator}});
}

// The firm's whole lists: lean rows, in a reply the database builds.
QJsonObject getElevators(FunctionCall& call)
{
    // The filter "true" narrows nothing, so inactive elevators are in this list too. The rows go
    // out through replyListInParts, which is why the handler itself returns an empty object.
    replyListInParts(call, "elevators", leanElevatorListQuery("true"));
    return {};
}

QJsonObject getActiveElevators(FunctionCall& call)
{
    // Uses the same rule as getActiveElevatorsByBuilding, so both lists agree on which elevators
    // count. A NULL in a tested column makes the SQL condition unknown, which leaves the row out.
    replyListInParts(call, "elevators", leanElevatorListQuery(kActiveRule));
    return {};
}

// A building's elevators, labelled ones first in descending order.
const QByteArray kBuildingOrder = "e.custom_label DESC NULLS LAST, e.id";

QJsonObject getElevatorsByBuilding(FunctionCall& call)
{
    // The id is checked as a uuid before the query, so malformed input is refused here instead of
    // failing in the ::uuid cast.
    const QString buildingId = requiredUuid(call.data, "buildingId");
    return success(
        {{"elevators", elevatorList(call, "e.building_id = $1::uuid", {textParam(buildingId)}, kBuildingOrder)}});
}

QJsonObject getActiveElevatorsByBuilding(FunctionCall& call)
{
    const QString buildingId = requiredUuid(call.data, "buildingId");
    return success({{"elevators", elevatorList(call, "e.building_id = $1::uuid AND " + kActiveRule,
                                               {textParam(buildingId)}, kBuildingOrder)}});
}

QJsonObject getElevatorsByIds(FunctionCall& call)
{
    const QJsonArray ids = requiredList(call.data, "elevatorIds");
    // Ids are checked one by one because jsonb_array_elements_text would turn a number into text
    // without complaint. Ids that match no visible elevator are missing from the reply, and a
    // repeated id gives one row at its first position: asking for b, a, b returns b, a.
    for (const QJsonValue& id : ids)
        if (!id.isString())
            refuse(QStringLiteral("elevatorIds must hold texts"));
    // in the order of the ids asked for
    return success(
        {{"elevators", elevatorList(call, "e.id IN (SELECT jsonb_array_elements_text($1::jsonb))", {jsonParam(ids)},
                                    "array_position(ARRAY(SELECT jsonb_array_elements_text($1::jsonb)), e.id)")}});
}

QJsonObject getElevatorsByTechnician(FunctionCall& call)
{
    // Filters on is_active alone and not on kActiveRule, so a technician also gets elevators that
    // are out of service or left out of maintenance. The building fragment takes the technician's
    // id from $1.
    const QString technicianId = requiredUuid(call.data, "technicianId");
    return success({{"elevators", elevatorList(call, "e.is_active AND e.building_id IN " + kTechnicianBuildingIds,
                                               {textParam(technicianId)})}});
}

// updateElevator ---------------------------------------------------------------

std::optional<QString> optionalIsoTime(const QJsonObject& d, const char* key)
{
    // The text passes when either Qt format can read it, with or without milliseconds. For example
    // "2024-13-01" is refused, since there is no month 13.
    const std::optional<QString> text = optionalText(d, key);
    if (text && !QDateTime::fromString(*text, Qt::ISODateWithMs).isValid() &&
        !QDateTime::fromString(*text, Qt::ISODate).isValid())
        refuse(QStringLiteral("%1 is not a date").arg(QLatin1String(key)));
    // Hands on the text as sent, not the parsed time; the parse above only checks it, and the SQL
    // of updateElevator does the conversion.
    return text;
}

std::optional<qint64> optionalWholeNumber(const QJsonObject& d, const char* key)
{
    const QJsonValue v = d.value(QLatin1String(key));
    // Missing and null give the same empty result. A caller that must tell them apart has to test
    // for the key itself, as updateElevator does with has().
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    // JSON has a single number type, so wholeness is tested by a round trip through qint64: 4.0
    // comes back as 4 and passes, while 4.5 comes back as 4 and is refused. Zero is allowed,
    // negative numbers are not.
    if (!v.isDouble() || v.toDouble() < 0 || v.toDouble() != double(qint64(v.toDouble())))
        refuse(QStringLiteral("%1 must be a whole number").arg(QLatin1String(key)));
    return qint64(v.toDouble());
}

std::optional<double> optionalAmount(const QJsonObject& d, const char* key)
{
    const QJsonValue v = d.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    // Fractions and zero pass. A number sent as text, such as "12", is refused rather than
    // converted.
    if (!v.isDouble() || v.toDouble() < 0)
        refuse(QStringLiteral("%1 must be a number of at least 0").arg(QLatin1String(key)));
    return v.toDouble();
}

std::optional<bool> optionalFlag(const QJsonObject& d, const char* key)
{
    const QJsonValue v = d.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    // Only JSON true and false pass; 0, 1 and the text "true" are refused.
    if (!v.isBool())
        refuse(QStringLiteral("%1 must be true or false").arg(QLatin1String(key)));
    return v.toBool();
}

PgParam flagParam(const std::optional<bool>& flag)
{
    // The flag travels as text and is cast with ::boolean in the SQL. An empty flag becomes a NULL
    // parameter, which the coalesce in the flag assignments turns into "keep the old value".
    return flag ? PgParam(*flag ? "true" : "false") : PgParam();
}

PgParam numberParam(const std::optional<double>& number)
{
    // With 17 significant digits a double reads back as the same double; fewer digits could change
    // the amount on its way to the database.
    return number ? PgParam(QByteArray::number(*number, 'g', 17)) : PgParam();
}

PgParam numberParam(const std::optional<qint64>& number)
{
    // Whole numbers have their own overload so they are written as plain digits, which the
    // ::integer casts accept.
    return number ? PgParam(QByteArray::number(*number)) : PgParam();
}

// The name the program composes for an elevator of a named block whose label
// is plain (its reader's rule), from the row as it stands before the update.
const QByteArray kComposedName =
    "(SELECT coalesce(k.name, elevators.block_name) FROM (SELECT 1) AS one "
    "LEFT JOIN public.blocks k ON k.id = elevators.block_id) || ' Asansör ' || coalesce(elevators.serial_number, '')";

// The keys a technician may send inside his QR session for the elevator.
const QSet<QString> kTechnicianKeys{"id",        "name",     "serialNumber", "brand",   "model",   "capacity",
                                    "numberOfStops", "speed", "ropeSize",    "hasGear", "hasMotor", "type",
                                    "labelColor"};

// Only the keys the request holds change: a screen sends what its user
// changed, so a copy read earlier never reverts a change made meanwhile.
QJsonObject updateElevator(FunctionCall& call)
{
    const QJsonObject& d = call.data;
    const QString id = requiredText(d, "id");
    // The returned row is not needed; the call is here to refuse an unknown id first, even when
    // the request holds nothing to change.
    existingElevator(call, id);
    // the last maintenance and inspection dates are the completion's and the
    // managers' (the completion writes its own): not among a technician's keys
    if (!call.identity.isService() && call.identity.appRole == QLatin1String("technician")) {
        // The check goes by key, not by value, so a forbidden key is refused even when it is null.
        // One such key refuses the whole request before anything is written.
        for (auto it = d.begin(); it != d.end(); ++it)
            if (!kTechnicianKeys.contains(it.key()))
                refuse(QStringLiteral("Technicians may not change %1 of an elevator").arg(it.key()));
        // Spells out the same conditions as kLiveSession, which is declared further down. A change
        // to the 8 hours has to be made in both places, or a session could count for a scan and
        // not for a change.
        if (!jsonAsService(call,
                           "SELECT to_jsonb(true) FROM public.qr_sessions s WHERE s.user_id = $1::uuid "
                           "AND s.elevator_id = $2 AND s.status = 'active' AND s.ended_at IS NULL "
                           "AND s.last_activity_at > now() - interval '8 hours'",
                           {actorParam(call), textParam(id)})
                 .isBool())
            refuse(QStringLiteral("A technician may change an elevator only inside his QR session for it"));
    }

    static const QStringList kTypes{"passenger", "freight",    "service",   "hospital", "residential",
                                    "panoramic", "dumbwaiter", "hydraulic", "other"};
    static const QStringList kColours{"red", "blue", "green", "yellow"};
    static const QStringList kPolicies{"full", "discount", "none"};
    // Tells a key sent as null from a key that is absent. An absent key leaves its column alone; a
    // null either clears the column or keeps it, depending on whether the assignment has a
    // coalesce.
    const auto has = [&d](const char* key) { return d.contains(QLatin1String(key)); };

    // The fragments in sets and the values in params grow together through the lambda below. $1 is
    // taken by the id for the WHERE clause, so params must start with it.
    QByteArrayList sets;
    PgParams params{textParam(id)};
    // The value is pushed first, so the new size is its parameter number: the first call makes the
    // size 2 and "$?" becomes "$2". replace changes each "$?" in the fragment, so an assignment
    // that uses the value several times needs only one parameter.
    const auto set = [&](const QByteArray& assignment, PgParam value) {
        params.push_back(std::move(value));
        sets.append(QByteArray(assignment).replace("$?", "$" + QByteArray::number(params.size())));
    };

    // An unknown type is refused by name. A null passes the check and keeps the stored type
    // through coalesce.
    if (has("type")) {
        const std::optional<QString> type = optionalText(d, "type");
        if (type && !kTypes.contains(*type))
            refuse(QStringLiteral("Unknown elevator type: %1").arg(*type));
        set("elevator_type = coalesce($?, elevator_type)", textParam(type));
    }
    if (has("labelColor")) {
        const std::optional<QString> colour = optionalText(d, "labelColor");
        if (colour && !kColours.contains(*colour))
            refuse(QStringLiteral("Unknown label colour: %1").arg(*colour));
        set("label_color = coalesce($?, label_color)", textParam(colour));
    }
    // Unlike type and label colour, this assignment has no coalesce, so a null clears the policy.
    if (has("offSeasonFeePolicy")) {
        const std::optional<QString> policy = optionalText(d, "offSeasonFeePolicy");
        if (policy && !kPolicies.contains(*policy))
            refuse(QStringLiteral("Unknown off-season fee policy: %1").arg(*policy));
        set("off_season_fee_policy = $?", textParam(policy));
    }
    // The lookup runs with service rights, so it tests that the building exists and not whether
    // the caller may see it. A null keeps the present building.
    if (has("buildingId")) {
        const std::optional<QString> buildingId = optionalUuid(d, "buildingId");
        if (buildingId && !jsonAsService(call, "SELECT to_jsonb(true) FROM public.buildings WHERE id = $1::uuid",
                                         {textParam(buildingId)})
                               .isBool())
            refuse(QStringLiteral("Building not found"));
        set("building_id = coalesce($?::uuid, building_id)", textParam(buildingId));
    }
    // A null here takes the elevator out of its block, whereas a null buildingId leaves the
    // building as it is.
    if (has("blockId")) {
        const std::optional<QString> blockId = optionalUuid(d, "blockId");
        if (blockId &&
            !jsonAsService(call, "SELECT to_jsonb(true) FROM public.blocks WHERE id = $1::uuid", {textParam(blockId)})
                 .isBool())
            refuse(QStringLiteral("Block not found"));
        set("block_id = $?::uuid", textParam(blockId));
    }
    if (has("maintenanceMonths")) {
        const QJsonValue months = d.value("maintenanceMonths");
        // A null skips the checks and sets the column to NULL, while an empty list passes them and
        // stores an empty array, so the two stay distinct.
        if (!months.isNull()) {
            if (!months.isArray())
                refuse(QStringLiteral("maintenanceMonths must be a list of months"));
            // toInt returns 0 for a number with a fraction, so 2.5 is compared with 0 and refused,
            // while 7 equals 7 and passes.
            for (const QJsonValue& m : months.toArray())
                if (!m.isDouble() || m.toDouble() < 0 || m.toDouble() > 12 || m.toDouble() != double(m.toInt()))
                    refuse(QStringLiteral("maintenanceMonths must hold months from 0 to 12"));
        }
        set("maintenance_months = CASE WHEN $?::jsonb = 'null'::jsonb THEN NULL "
            "ELSE ARRAY(SELECT jsonb_array_elements_text($?::jsonb)::integer) END",
            jsonParam(months));
    }
    // Pairs each request key with its column assignment, and the names differ in places, as with
    // brand and manufacturer. Status alone ignores null and empty text and keeps the old value;
    // for the other four a null clears the column.
    const struct {
        const char* key;
        QByteArray assignment;
    } kTexts[] = {{"serialNumber", "serial_number = $?"},
                  {"brand", "manufacturer = $?"},
                  {"model", "model = $?"},
                  {"status", "status = coalesce(nullif($?, ''), status)"},
                  {"location", "location_in_building = $?"}};
    for (const auto& t : kTexts)
        if (has(t.key))
            set(t.assignment, textParam(optionalText(d, t.key)));
    if (has("capacity"))
        set("capacity_kg = $?::integer", numberParam(optionalWholeNumber(d, "capacity")));
    if (has("numberOfStops"))
        set("floors_served = $?::integer", numberParam(optionalWholeNumber(d, "numberOfStops")));
    // A null keeps the monthly fee, while a null for the off-season discounted fee below clears
    // it.
    if (has("monthlyMaintenanceFee"))
        set("monthly_maintenance_fee = coalesce($?::numeric, monthly_maintenance_fee)",
            numberParam(optionalAmount(d, "monthlyMaintenanceFee")));
    if (has("offSeasonDiscountedFee"))
        set("off_season_discounted_fee = $?::numeric", numberParam(optionalAmount(d, "offSeasonDiscountedFee")));
    const struct {
        const char* key;
        QByteArray assignment;
    } kTimes[] = {{"lastMaintenance", "last_maintenance_date = firm.instant($?)"},
                  {"lastPeriodicControl", "last_inspection_date = firm.instant($?)"},
                  {"warrantyEnd", "warranty_end_date = firm.instant($?)"}};
    // The time is checked before it reaches firm.instant, so a bad one is refused with the name of
    // its request key.
    for (const auto& t : kTimes)
        if (has(t.key))
            set(t.assignment, textParam(optionalIsoTime(d, t.key)));
    const struct {
        const char* key;
        QByteArray assignment;
    } kFlags[] = {{"hasWarranty", "has_warranty = coalesce($?::boolean, has_warranty)"},
                  {"includeInMaintenance", "include_in_maintenance = coalesce($?::boolean, include_in_maintenance)"},
                  {"includeVAT", "include_vat = coalesce($?::boolean, include_vat)"}};
    // A null flag keeps the stored one, since these assignments go through coalesce.
    for (const auto& f : kFlags)
        if (has(f.key))
            set(f.assignment, flagParam(optionalFlag(d, f.key)));

    // the technical data the record holds; snake_case twins of a sent key are dropped
    QJsonObject specs;
    // Collects SQL such as " - 'has_gear'", where jsonb minus a text removes that key. It is built
    // from the fixed names below, not from request text.
    QByteArray dropped;
    // A null speed is stored as a JSON null under the key; the key is not removed.
    if (has("speed")) {
        const std::optional<double> speed = optionalAmount(d, "speed");
        specs.insert("speed", speed ? QJsonValue(*speed) : QJsonValue(QJsonValue::Null));
    }
    // For hasGear = true this adds {"hasGear": true} to specs and " - 'has_gear'" to dropped, so
    // the record does not end up with two spellings that disagree.
    for (const auto& [key, twin] : {std::pair{"hasGear", "has_gear"}, std::pair{"hasMotor", "has_motor"}})
        if (has(key)) {
            const std::optional<bool> flag = optionalFlag(d, key);
            specs.insert(QLatin1String(key), flag ? QJsonValue(*flag) : QJsonValue(QJsonValue::Null));
            dropped += " - '" + QByteArray(twin) + "'";
        }
    // A null rope size is stored as empty text, unlike speed and the two flags, which store a JSON
    // null.
    if (has("ropeSize")) {
        specs.insert("ropeSize", optionalText(d, "ropeSize").value_or(QString()));
        dropped += " - 'rope_size'";
    }
    // Removes the old spellings, then merges the new keys over the rest at the top level. A record
    // {"has_gear": false, "speed": 1} with hasGear = true becomes {"speed": 1, "hasGear": true}.
    // The coalesce is needed because NULL || jsonb is NULL and would lose the new data.
    if (!specs.isEmpty())
        set("technical_specifications = (coalesce(technical_specifications, '{}'::jsonb)" + dropped + ") || $?::jsonb",
            jsonParam(specs));
    // With block A and serial 3, the name "A Asansör 3" changes nothing, even if the same request
    // sets the serial to 4, because the right side of SET reads the old row. Other non-empty names
    // are stored in both custom_label and name. When the elevator has no block name the composed
    // name is NULL, the comparison is not true, and the sent name is stored.
    if (has("name")) {
        // the program sends the name it shows: "<block> Asansör <serial>" is composed for
        // display and never replaces the elevator's own label
        const PgParam name = textParam(optionalText(d, "name"));
        set("custom_label = CASE WHEN nullif($?, '') IS NULL OR $? = " + kComposedName + " THEN custom_label ELSE $? END",
            name);
        set("name = CASE WHEN nullif($?, '') IS NULL OR $? = " + kComposedName + " THEN name ELSE $? END", name);
    }

    // With no known key in the request there is no UPDATE, so updated_at does not move, and the
    // reply is the elevator as it stands.
    if (!sets.isEmpty())
        // as the caller: the row rules and the change guard of the table decide here too
        callerExec(call, "UPDATE public.elevators SET " + sets.join(", ") + ", updated_at = now() WHERE id = $1",
                   params);
    return success({{"elevator", visibleElevator(call, id)}});
}

QJsonObject updateElevatorNotes(FunctionCall& call)
{
    const QString id = requiredText(call.data, "elevatorId");
    // Missing or null notes reach the UPDATE as NULL and clear the column. This differs from
    // updateElevator, where an absent key leaves its column alone.
    const std::optional<QString> notes = optionalText(call.data, "notes");
    existingElevator(call, id);
    callerExecOrRefuse(call, "UPDATE public.elevators SET notes = $2, updated_at = now() WHERE id = $1",
                       {textParam(id), textParam(notes)});
    return success({{"elevator", visibleElevator(call, id)}});
}

QJsonObject updateElevatorPrice(FunctionCall& call)
{
    const QJsonObject& d = call.data;
    const QString id = requiredText(d, "elevatorId");
    // This is the new fee itself, not a difference: with an old fee of 100 and newPrice 120 the
    // fee becomes 120. changeType takes no part in the arithmetic and is only recorded in the
    // history.
    const double price = requiredNumber(d, "newPrice");
    const QString reason = requiredText(d, "reason").trimmed();
    const QString changeType = requiredText(d, "changeType");
    if (changeType != QLatin1String("increase") && changeType != QLatin1String("decrease"))
        refuse(QStringLiteral("changeType must be increase or decrease"));
    if (price <= 0)
        refuse(QStringLiteral("newPrice must be greater than 0"));
    // Read before the UPDATE because this copy supplies the old price for the history rows and the
    // reply; a later read would give the new one.
    const QJsonObject before = existingElevator(call, id);
    // A missing or null is_active counts as active, so only an explicit false blocks the change.
    if (!before.value("is_active").toBool(true))
        refuse(QStringLiteral("Elevator is inactive and cannot be updated"));

    // as the caller: a manager's change, the row rules and guards decide
    CallerTransaction transaction(call);
    // The fee copy inside technical_specifications is updated only where that key already exists,
    // since jsonb_set would otherwise add it. The ? in this SQL is the jsonb test for a key, not a
    // parameter placeholder.
    valueAsCaller(call,
                  "UPDATE public.elevators SET monthly_maintenance_fee = $2::numeric, "
                  "technical_specifications = CASE WHEN technical_specifications ? 'monthly_maintenance_fee' "
                  "  THEN jsonb_set(technical_specifications, '{monthly_maintenance_fee}', to_jsonb($2::numeric)) "
                  "  ELSE technical_specifications END, updated_at = now() WHERE id = $1",
                  {textParam(id), numberParam(std::optional<double>(price))});
    // the change stands in the history of every contract the elevator is in
    valueAsCaller(call,
                  "INSERT INTO public.contract_changes (contract_id, change_type, change_details, created_by) "
                  "SELECT l.contract_id, 'elevator_price_updated', jsonb_build_object('elevator_id', $1::text, "
                  "  'serial_number', $2::text, 'old_price', $3::jsonb, 'new_price', $4::numeric, "
                  "  'change_type', $5::text, 'reason', $6::text), $7::uuid "
                  "FROM public.contract_elevator_links l WHERE l.elevator_id = $1 AND l.status = 'active'",
                  {textParam(id), textParam(before.value("serial_number").toString()),
                   jsonParam(before.value("monthly_maintenance_fee")), numberParam(std::optional<double>(price)),
                   textParam(changeType), textParam(reason), actorParam(call)});
    // The fee and its history rows are committed together. The INSERT takes its rows from the
    // active contract links, so an elevator with two gets two history rows and one with none gets
    // none.
    transaction.commit();
    return success({{"elevator", visibleElevator(call, id)},
                    {"oldPrice", before.value("monthly_maintenance_fee")},
                    {"newPrice", price}});
}

QJsonObject toggleElevatorMaintenance(FunctionCall& call)
{
    const QJsonObject& d = call.data;
    const QString id = requiredText(d, "elevatorId");
    const bool enable = requiredFlag(d, "enableMaintenance");
    const QString reason = optionalText(d, "deactivationReason").value_or(QString()).trimmed();
    const QJsonObject before = existingElevator(call, id);
    // A missing or null value counts as included, which decides below whether this call is a real
    // change of state.
    const bool wasIncluded = before.value("include_in_maintenance").toBool(true);
    // Falls back to name when custom_label is NULL. An empty custom_label is still a text and is
    // used as it is.
    const QString label = before.value("custom_label").toString(before.value("name").toString());

    CallerTransaction transaction(call);
    // Switching on clears the reason and the date of the stop. Switching off writes both, also for
    // an elevator that was already off, so a repeated call can correct the reason but moves the
    // date to now.
    valueAsCaller(
        call,
        "UPDATE public.elevators SET include_in_maintenance = $2::boolean, "
        "deactivation_reason = CASE WHEN $2::boolean THEN NULL ELSE $3 END, "
        "deactivation_date = CASE WHEN $2::boolean THEN NULL ELSE now() END, updated_at = now() "
        "WHERE id = $1",
        {textParam(id), enable ? "true" : "false", textParam(reason.isEmpty() ? std::nullopt : std::optional(reason))});
    // History is written only when the state really changes: of two calls in a row that switch
    // maintenance off, the second updates the row above but adds nothing here.
    if (wasIncluded != enable) {
        // The status texts and is_active values in this history row describe the maintenance flag,
        // not the elevator's own is_active column.
        valueAsCaller(call,
                      "INSERT INTO public.entity_status_history (entity_id, entity_type, entity_name, previous_status, "
                      "new_status, previous_is_active, new_is_active, notes, changed_by) "
                      "VALUES ($1, 'elevator', $2, $3, $4, $5::boolean, $6::boolean, $7, $8::uuid)",
                      {textParam(id), textParam(label), wasIncluded ? "active" : "inactive",
                       enable ? "active" : "inactive", wasIncluded ? "true" : "false", enable ? "true" : "false",
                       textParam(reason), actorParam(call)});
        valueAsCaller(call,
                      "INSERT INTO public.contract_changes (contract_id, change_type, change_details, created_by) "
                      "SELECT l.contract_id, $2, jsonb_build_object('elevator_id', $1::text, 'entity_name', $3::text, "
                      "  'elevator_info', jsonb_build_object('manufacturer', $4::text, 'model', $5::text), "
                      "  'reason', $6::text), $7::uuid "
                      "FROM public.contract_elevator_links l WHERE l.elevator_id = $1 AND l.status = 'active'",
                      {textParam(id), enable ? "elevator_maintenance_activated" : "elevator_maintenance_deactivated",
                       textParam(label), textParam(before.value("manufacturer").toString()),
                       textParam(before.value("model").toString()), textParam(reason), actorParam(call)});
    }
    // The row, the status history and the contract history become visible together; a commit
    // before the history inserts could leave a change without its record.
    transaction.commit();
    return success({{"elevator", visibleElevator(call, id)}});
}

QJsonObject assignElevatorToBlock(FunctionCall& call)
{
    const QJsonObject& d = call.data;
    const QString id = requiredText(d, "elevatorId");
    const QString blockId = requiredUuid(d, "blockId");
    const QString blockName = requiredText(d, "blockName").trimmed();
    const QJsonObject elevator = existingElevator(call, id);
    // The right to assign depends on the elevator's building, so the row must be read first. The
    // building comes from that row and not from the request.
    requireManagerOrPrimaryTechnician(call, elevator.value("building_id").toString());
    const QJsonValue blockBuilding = valueAsCaller(
        call, "SELECT to_jsonb(building_id) FROM public.blocks WHERE id = $1::uuid", {textParam(blockId)});
    if (!blockBuilding.isString())
        refuse(QStringLiteral("Block not found"));
    // Both ids come out of to_jsonb in the same uuid spelling, so comparing them as text is
    // enough. An elevator without a building gives an empty text, which matches no block.
    if (blockBuilding.toString() != elevator.value("building_id").toString())
        refuse(QStringLiteral("Block belongs to another building"));
    // The label is rebuilt from the name sent in the request and replaces the earlier one: block
    // name "A" gives "A Asansör 1".
    callerExecOrRefuse(
        call,
        "UPDATE public.elevators SET block_id = $2::uuid, block_name = $3, custom_label = $3 || ' Asansör 1', "
        "updated_at = now() WHERE id = $1",
        {textParam(id), textParam(blockId), textParam(blockName)});
    return success({{"elevator", visibleElevator(call, id)}});
}

QJsonObject addElevatorOutsideContract(FunctionCall& call)
{
    const QJsonObject& d = call.data;
    const QString buildingId = requiredUuid(d, "buildingId");
    const std::optional<QString> blockId = optionalUuid(d, "blockId");
    const std::optional<QString> contractId = optionalUuid(d, "existingContractId");
    const QJsonValue elevatorData = d.value("elevatorData");
    // A missing elevatorData is refused here as well. Beyond being a map, its content is not
    // checked in this function and goes to the database procedure as it is.
    if (!elevatorData.isObject())
        refuse(QStringLiteral("elevatorData must be a map"));
    // adminUserId in the body is only a hint: the signed-in user decides
    requireManagerOrPrimaryTechnician(call, buildingId);
    QJsonValue id;
    try {
        // The procedure runs with service rights, so the role check above has to come before it.
        id = jsonAsService(
            call, "SELECT to_jsonb(internal.add_elevator_outside_contract_once($1::uuid, $2::uuid, $3::jsonb, $4::uuid))",
            {textParam(buildingId), textParam(blockId), jsonParam(elevatorData), textParam(contractId)});
    } catch (const DbError& e) {
        // the procedure's own refusals (missing building, block of another building, bad numbers)
        if (e.error().sqlState != "PT404" && e.error().sqlState != "PT409" && e.error().sqlState != "22023")
            throw;
        // After a failed statement PostgreSQL rejects further ones in the same transaction until
        // it is rolled back, so the connection is reset before the procedure's message goes out as
        // a refusal. Errors with other SQL states were rethrown above.
        call.db.resetTransaction();
        refuse(e.error().message);
    }
    return success({{"elevatorId", id}, {"elevator", visibleElevator(call, id.toString())}});
}

// generateQRCode ----------------------------------------------------------------

// The host of the firm's QR links; the scanner checks only path and query.
const QString kQrLinkBase = QStringLiteral("https://qr.qorinasansor.app/asansor-qr");

QString newVerificationCode()
{
    QByteArray bytes(16, Qt::Uninitialized);
    // Fills the 16 bytes from the operating system's random source; as hex they make a code of 32
    // characters that needs no escaping in a query string.
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

// The elevator's stored payload, made once: every label and detail of the
// elevator shows the same code, so a printed label stays valid. It is kept
// apart from the elevator row and handed only to those who print labels
// (managers): a technician proves his presence by scanning it, never by
// asking for it.
QJsonObject generateQRCode(FunctionCall& call)
{
    const QString id = requiredText(call.data, "elevatorId");
    // The label table is read with service rights, so this check as the caller is what ties the
    // request to the elevators he may see.
    if (!visibleElevator(call, id).isObject())
        refuse(QStringLiteral("Elevator not found"));
    const QJsonValue stored = jsonAsService(
        call, "SELECT to_jsonb(payload) FROM internal.elevator_labels WHERE elevator_id = $1", {textParam(id)});
    if (stored.isString() && !stored.toString().isEmpty())
        return success({{"qrData", stored}, {"isNew", false}});
    // The query builder escapes the id where needed. The name "verify" must match the one
    // storedVerificationCode looks up, or scans of new labels would find no code.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), id);
    query.addQueryItem(QStringLiteral("verify"), newVerificationCode());
    const QString payload = kQrLinkBase + QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
    // A payload written meanwhile by another call wins.
    const QJsonValue kept = jsonAsService(call,
                                          "WITH made AS (INSERT INTO internal.elevator_labels (elevator_id, payload) "
                                          "VALUES ($1, $2) ON CONFLICT (elevator_id) DO NOTHING RETURNING payload) "
                                          "SELECT to_jsonb(coalesce((SELECT payload FROM made), "
                                          "(SELECT payload FROM internal.elevator_labels WHERE elevator_id = $1)))",
                                          {textParam(id), textParam(payload)});
    // Two calls make different random codes, so only the call whose own payload was kept reports
    // isNew; the other returns the kept payload with false.
    return success({{"qrData", kept}, {"isNew", kept.toString() == payload}});
}

// QR sessions ---------------------------------------------------------------------

// A session counts while open and used within the last 8 hours.
const QByteArray kLiveSession =
    "s.status = 'active' AND s.ended_at IS NULL AND s.last_activity_at > now() - interval '8 hours'";
// How long a location check stands for the scan that made it.
const QByteArray kFreshCheck = "interval '15 minutes'";
// Shown for a wrong code by both verifyQRCode and startQRSession. The latter also uses it when the
// elevator has no label yet, a case verifyQRCode reports with its own text.
const QString kForgedCode =
    QStringLiteral("QR kodun doğrulama kodu geçersiz veya eski. Lütfen asansörün üzerindeki güncel QR etiketini okutun.");

// The verification code of the elevator's stored payload; none before a label was made.
std::optional<QString> storedVerificationCode(FunctionCall& call, const QString& elevatorId)
{
    const QJsonValue stored = jsonAsService(
        call, "SELECT to_jsonb(payload) FROM internal.elevator_labels WHERE elevator_id = $1", {textParam(elevatorId)});
    if (!stored.isString() || stored.toString().isEmpty())
        return std::nullopt;
    const QUrl url(stored.toString());
    const QString code = QUrlQuery(url).queryItemValue(QStringLiteral("verify"), QUrl::FullyDecoded);
    // A payload without the "verify" item gives an empty text, which is reported as no code, so an
    // empty scan can never match an empty stored code.
    return code.isEmpty() ? std::nullopt : std::optional<QString>(code);
}

bool sameCode(const QString& a, const QString& b)
{
    // compared in full whatever the first difference, so the time tells nothing
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    // Starting from the lengths makes a mere prefix count as different: 32 and 31 characters give
    // 32 ^ 31 = 63, which stays non-zero whatever the loop finds.
    unsigned diff = unsigned(x.size() ^ y.size());
    // Each differing byte leaves bits in diff that later bytes cannot clear, since OR only adds
    // bits. For example 'a' ^ 'c' is 2.
    for (qsizetype i = 0; i < std::min(x.size(), y.size()); ++i)
        diff |= unsigned(x[i] ^ y[i]);
    return diff == 0;
}

void requireScanningUser(FunctionCall& call)
{
    // A session row and the location check before it are both tied to a user's id, so a call
    // without a signed-in user has nobody to hold the session.
    if (!call.identity.isUser())
        refuse(QStringLiteral("QR oturumu oturum açmış bir kullanıcı adına açılır"));
}

// Whether the scanned code is the one the elevator's label carries.
QJsonObject verifyQRCode(FunctionCall& call)
{
    const QString id = requiredText(call.data, "elevatorId");
    const QString code = optionalText(call.data, "verificationCode").value_or(QString());
    existingElevator(call, id);
    const std::optional<QString> stored = storedVerificationCode(call, id);
    if (!stored)
        refuse(QStringLiteral("Bu asansör için henüz QR etiketi oluşturulmamış. Lütfen yöneticinizle iletişime geçin."));
    // A wrong or missing code is a normal answer with valid = false and a message. Only a missing
    // elevator or a missing label ends in a refusal.
    const bool valid = !code.isEmpty() && sameCode(code, *stored);
    QJsonObject reply{{"valid", valid}};
    if (!valid)
        reply.insert("message", kForgedCode);
    return success(reply);
}

QJsonObject checkActiveSession(FunctionCall& call)
{
    const QString id = requiredText(call.data, "elevatorId");
    // Finds the newest live session on the elevator, whoever holds it, with service rights. The
    // LEFT JOIN keeps a session whose user has no profile, with a null name. Minutes are rounded
    // down, so 125 seconds count as 2.
    const QJsonValue session = jsonAsService(
        call,
        "SELECT jsonb_build_object('id', s.id, 'technician_id', s.user_id, 'elevator_id', s.elevator_id, "
        "'started_at', s.started_at, 'profiles', jsonb_build_object('name', p.name), "
        "'durationMinutes', floor(extract(epoch FROM now() - s.started_at) / 60)::integer) "
        "FROM public.qr_sessions s LEFT JOIN public.profiles p ON p.id = s.user_id "
        "WHERE s.elevator_id = $1 AND " + kLiveSession + " ORDER BY s.started_at DESC LIMIT 1",
        {textParam(id)});
    if (!session.isObject())
        return success({{"hasActiveSession", false}});
    return success({{"hasActiveSession", true}, {"session", session}});
}

// Opens the caller's session on the elevator: only with the label's code, a
// location check of his within the last minutes that found him at the
// building, and no live session of another user there. His sessions on
// other elevators end.
QJsonObject startQRSession(FunctionCall& call)
{
    requireScanningUser(call);
    const QJsonObject& d = call.data;
    const QString id = requiredText(d, "elevatorId");
    const QJsonObject elevator = existingElevator(call, id);
    // The registry writes a running elevator as "active" (its default) and the
    // field forms as "operational": both are in service.
    const QString status = elevator.value("status").toString();
    // A missing is_active counts as active, but a missing status becomes an empty text and is
    // refused.
    if (!elevator.value("is_active").toBool(true) ||
        (status != QLatin1String("operational") && status != QLatin1String("active")))
        refuse(QStringLiteral("Bu asansör şu anda devre dışıdır"));
    const std::optional<QString> stored = storedVerificationCode(call, id);
    if (!stored || !sameCode(optionalText(d, "verificationCode").value_or(QString()), *stored))
        refuse(kForgedCode);
    // This function only looks for the location check and does not make one, so a valid event for
    // the same user and elevator must already be recorded when it is called.
    if (!jsonAsService(call,
                       "SELECT to_jsonb(true) FROM public.qr_location_events v WHERE v.user_id = $1::uuid "
                       "AND v.elevator_id = $2 AND v.is_valid AND v.created_at > now() - " + kFreshCheck,
                       {actorParam(call), textParam(id)})
             .isBool())
        refuse(QStringLiteral("Konum doğrulaması bulunamadı. Lütfen asansörün yanında QR kodu yeniden okutun."));
    const QJsonValue device = d.value("deviceInfo");
    const QJsonValue entry = d.value("entryLocation");
    // Missing, null and map are accepted; missing and null both end up as SQL NULL in the session
    // row.
    if (!(device.isObject() || device.isNull() || device.isUndefined()) ||
        !(entry.isObject() || entry.isNull() || entry.isUndefined()))
        refuse(QStringLiteral("deviceInfo and entryLocation must be maps"));

    // The checks above only read, so they stay outside the transaction. From here on the lock, the
    // search for another holder, the closing of old sessions and the insert must share one
    // transaction, because the advisory lock lasts only until it ends.
    PgTransaction transaction(call.db);
    // one scan of an elevator at a time decides who holds it
    jsonAsService(call, "SELECT to_jsonb(true) FROM (SELECT pg_advisory_xact_lock(hashtext('qr_sessions:' || $1))) l",
                  {textParam(id)});
    // Must come after the lock: otherwise two users scanning at once could both find no other
    // session and both insert one. The caller's own session does not block him.
    if (jsonAsService(call,
                      "SELECT to_jsonb(true) FROM public.qr_sessions s WHERE s.elevator_id = $1 "
                      "AND s.user_id <> $2::uuid AND " + kLiveSession,
                      {textParam(id), actorParam(call)})
            .isBool())
        refuse(QStringLiteral("Bu asansörde başka bir kullanıcının aktif oturumu bulunuyor"));
    // Closes every active session of the caller, including one on this same elevator and those
    // idle for more than 8 hours, so scanning again replaces his session instead of adding a
    // second.
    jsonAsService(call,
                  "UPDATE public.qr_sessions SET status = 'ended', ended_at = now(), updated_at = now() "
                  "WHERE user_id = $1::uuid AND status = 'active'",
                  {actorParam(call)});
    // The insert names no status or start time, so the reply takes them from the stored row
    // through RETURNING.
    const QJsonValue session = jsonAsService(
        call,
        "INSERT INTO public.qr_sessions (user_id, elevator_id, device_info, entry_location, qr_validation_id) "
        "VALUES ($1::uuid, $2, $3::jsonb, $4::jsonb, $5) RETURNING jsonb_build_object('id', id, 'elevator_id', "
        "elevator_id, 'user_id', user_id, 'started_at', started_at, 'status', status)",
        {actorParam(call), textParam(id), device.isObject() ? jsonParam(device) : PgParam(),
         entry.isObject() ? jsonParam(entry) : PgParam(), textParam(optionalText(d, "qrValidationId"))});
    transaction.commit();
    return success({{"session", session}});
}

// Ends one of the caller's sessions (managers end any); ending an ended one
// changes nothing.
QJsonObject endQRSession(FunctionCall& call)
{
    const QString sessionId = requiredUuid(call.data, "sessionId");
    const bool manager = callerHasRole(call, kManagers);
    const QJsonValue owner = jsonAsService(call, "SELECT to_jsonb(user_id) FROM public.qr_sessions WHERE id = $1::uuid",
                                           {textParam(sessionId)});
    // A session that does not exist and one that belongs to someone else get the same refusal, so
    // the answer does not reveal which it was.
    if (!owner.isString() || (!manager && owner.toString() != call.identity.userId))
        refuse(QStringLiteral("QR oturumu bulunamadı"));
    // coalesce keeps the first end time when the session had already ended; updated_at moves
    // either way.
    jsonAsService(call,
                  "UPDATE public.qr_sessions SET status = 'ended', ended_at = coalesce(ended_at, now()), "
                  "updated_at = now() WHERE id = $1::uuid",
                  {textParam(sessionId)});
    return success();
}

} // namespace elevator_ops

void registerElevatorOperations(FunctionRegistry& registry)
{
    using namespace elevator_ops;
    // The action names are what a request asks for, and several differ from the handler names, so
    // renaming a handler must leave these texts alone. The role sets given here are the outer
    // gate; updateElevator, assignElevatorToBlock and addElevatorOutsideContract are open to
    // kStaff and narrow the right further inside.
    EdgeFunction function(QStringLiteral("elevator-operations"));
    // reads: any signed-in user; row rules decide which elevators they see
    function.action("getElevator", callerReadAction(getElevator))
        .action("getElevators", makeAction(getElevators))
        .action("getActiveElevators", makeAction(getActiveElevators))
        .action("getElevatorsByBuilding", callerReadAction(getElevatorsByBuilding))
        .action("getActiveElevatorsByBuilding", callerReadAction(getActiveElevatorsByBuilding))
        .action("getElevatorsByIds", callerReadAction(getElevatorsByIds))
        .action("getActiveElevatorsByTechnician", callerReadAction(getElevatorsByTechnician))
        .action("getElevatorsByTechnicianBatch", callerReadAction(getElevatorsByTechnician))
        // the stored QR payload of an elevator, made on first request: the label printers'
        .action("generateQRCode", makeAction(generateQRCode, kManagers))
        // the on-site session of a scan
        .action("verifyQRCode", makeAction(verifyQRCode, kStaff))
        .action("checkActiveSession", makeAction(checkActiveSession, kStaff))
        .action("startQRSession", makeAction(startQRSession, kStaff))
        .action("endQRSession", makeAction(endQRSession, kStaff))
        // changes
        .action("updateElevator", makeAction(updateElevator, kStaff))
        .action("updateElevatorNotes", makeAction(updateElevatorNotes, kStaff))
        .action("updateElevatorPrice", makeAction(updateElevatorPrice, kManagers))
        .action("toggleElevatorMaintenanceClient", makeAction(toggleElevatorMaintenance, kManagers))
        .action("assignElevatorToBlockDirect", makeAction(assignElevatorToBlock, kStaff))
        .action("addElevatorOutsideContract", makeAction(addElevatorOutsideContract, kStaff));
    // The import actions join the same function object, so they have to be added before it is
    // moved into the registry on the next line.
    addImportElevatorActions(function);
    registry.add(std::move(function));
}

} // namespace backend::functions
