/*
 * Helpers the action handlers share: they read typed values from the request's data, run SQL and
 * build parameters, replies and actions. A missing or mistyped value ends the handler through
 * refuse, which throws, so the code after a check can rely on the value. Statements run either
 * through callerRun, under the caller's identity, or directly on call.db with whatever rights the
 * connection has at that moment. Lists return as parsed json, or as finished text in
 * call.rawReply, which FunctionRegistry::handle sends in place of the handler's object.
 */
#include "functions/function_support.h"

#include "db/caller_session.h"
#include "db/db_pool.h"

#include <QJsonDocument>
#include <QUuid>

#include <cmath>

namespace backend::functions {

// Never returns. The status is 200 because the refusal is the action's own answer, told apart by
// success false in the body; being an exception, it also makes handle reset an open transaction.
void refuse(const QString& message)
{
    throw FunctionError(message, 200);
}

namespace {

QJsonValue dataValue(const QJsonObject& data, const char* key)
{
    return data.value(QLatin1String(key));
}

QJsonValue parseJsonText(const QByteArray& text)
{
    // a document holds only maps and lists; a list of one carries any value
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]", &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw std::runtime_error("the database answered JSON that does not parse");
    return doc.array().at(0);
}

QJsonValue firstJson(const PgResult& result)
{
    // No row and an SQL null both give Null, so a caller that must tell them apart has to ask in
    // its SQL.
    if (result.rows() == 0 || result.isNull(0, 0))
        return QJsonValue(QJsonValue::Null);
    return parseJsonText(result.value(0, 0));
}

} // namespace

// A missing key and a json null both mean "not given"; an empty text counts as given and is
// returned.
std::optional<QString> optionalText(const QJsonObject& data, const char* key)
{
    const QJsonValue v = dataValue(data, key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        refuse(QStringLiteral("%1 must be a text").arg(QLatin1String(key)));
    return v.toString();
}

QString requiredText(const QJsonObject& data, const char* key)
{
    const std::optional<QString> text = optionalText(data, key);
    // Blanks alone count as missing, but the text is returned untrimmed: " a " keeps its blanks.
    if (!text || text->trimmed().isEmpty())
        refuse(QStringLiteral("%1 is required").arg(QLatin1String(key)));
    return *text;
}

QStringList requiredUuidList(const QJsonObject& data, const char* key, const QString& what, int limit)
{
    const QJsonArray ids = requiredList(data, key);
    // A limit of 0 or less means no limit. An empty list passes, and duplicates are kept.
    if (limit > 0 && ids.size() > limit)
        refuse(QStringLiteral("At most %1 %2 ids per request").arg(limit).arg(what));
    QStringList list;
    for (const QJsonValue& id : ids) {
        if (!id.isString() || !isUuid(id.toString()))
            refuse(QStringLiteral("%1 must hold %2 ids").arg(QLatin1String(key), what));
        // PostgreSQL writes a uuid as text in lower case, so the ids are lowered to match in text
        // comparisons.
        list.append(id.toString().toLower());
    }
    return list;
}

bool isUuid(const QString& text)
{
    // fromString gives the null uuid for text it can't read, so the all-zero id is refused as
    // well.
    return !QUuid::fromString(text).isNull();
}

std::optional<QString> optionalUuid(const QJsonObject& data, const char* key)
{
    const std::optional<QString> text = optionalText(data, key);
    if (!text || text->isEmpty())
        return std::nullopt;
    if (!isUuid(*text))
        refuse(QStringLiteral("%1 is not a valid id").arg(QLatin1String(key)));
    // Written out again from the parsed value, so ids sent with braces or capitals come back in
    // one spelling and can be compared as text.
    return QUuid::fromString(*text).toString(QUuid::WithoutBraces);
}

QString requiredUuid(const QJsonObject& data, const char* key)
{
    // Called for its refusal alone: once the text is known not to be blank, optionalUuid either
    // refuses or returns a value, so the dereference below always has one.
    requiredText(data, key);
    return *optionalUuid(data, key);
}

bool requiredFlag(const QJsonObject& data, const char* key)
{
    const QJsonValue v = dataValue(data, key);
    if (!v.isBool())
        refuse(QStringLiteral("%1 must be true or false").arg(QLatin1String(key)));
    return v.toBool();
}

double requiredNumber(const QJsonObject& data, const char* key)
{
    const QJsonValue v = dataValue(data, key);
    if (!v.isDouble())
        refuse(QStringLiteral("%1 must be a number").arg(QLatin1String(key)));
    return v.toDouble();
}

QJsonArray requiredList(const QJsonObject& data, const char* key)
{
    const QJsonValue v = dataValue(data, key);
    if (!v.isArray())
        refuse(QStringLiteral("%1 must be a list").arg(QLatin1String(key)));
    return v.toArray();
}

std::optional<double> optionalNumber(const QJsonObject& data, const char* key)
{
    const QJsonValue v = dataValue(data, key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isDouble())
        refuse(QStringLiteral("%1 must be a number").arg(QLatin1String(key)));
    return v.toDouble();
}

std::optional<qint64> optionalWhole(const QJsonObject& data, const char* key)
{
    const std::optional<double> number = optionalNumber(data, key);
    // Compares with the number cut to a whole one: 2.5 becomes 2 and is refused, 3.0 stays 3 and
    // passes.
    if (number && *number != double(qint64(*number)))
        refuse(QStringLiteral("%1 must be a whole number").arg(QLatin1String(key)));
    return number ? std::optional<qint64>(qint64(*number)) : std::nullopt;
}

bool optionalFlag(const QJsonObject& data, const char* key, bool fallback)
{
    const QJsonValue v = dataValue(data, key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    // Only an absent value takes the fallback; a value of another type, such as the text "true",
    // is refused.
    return requiredFlag(data, key);
}

std::vector<PgResult> callerRun(FunctionCall& call, const std::vector<PgStatement>& statements)
{
    return runAsCaller(call.db, call.identity, "POST", "/functions/v1/" + call.function.toUtf8(), statements);
}

PgResult callerExec(FunctionCall& call, const QByteArray& sql, const PgParams& params)
{
    return callerRun(call, {{sql, params}}).front();
}

namespace {

std::optional<PgStatement> versionCheck(FunctionCall& call, const char* table, const QString& id)
{
    // The check is opt-in: without expectedUpdatedAt in the data nothing is compared, and the
    // change goes ahead over any newer state.
    const std::optional<QString> version = optionalText(call.data, "expectedUpdatedAt");
    if (!version)
        return std::nullopt;
    return PgStatement{"SELECT logic.require_version($1, $2, $3::timestamptz)",
                       {QByteArray(table), id.toUtf8(), version->toUtf8()}};
}

// Only the version's refusal: a guard's own 409 of the same state goes on as it came.
[[noreturn]] void refuseChangedOrRethrow(const DbError& e)
{
    // The version's refusal is known only by its opening words ("This record changed while you
    // were editing it"), since other guards share the state PT409. If that text changes in the
    // database, this line must change with it.
    if (e.error().sqlState == "PT409" && e.error().message.startsWith(QStringLiteral("Bu kayıt siz düzenlerken değişti")))
        refuse(e.error().message);
    throw; // called inside the handler: the failure as it came
}

} // namespace

std::vector<PgResult> callerRunAtVersion(FunctionCall& call, const char* table, const QString& id,
                                         std::vector<PgStatement> statements)
{
    const std::optional<PgStatement> check = versionCheck(call, table, id);
    // Goes first, so a stale version fails before any of the changes. Its result is taken off
    // again below: two statements give three results, and the caller gets its own two, with index
    // 0 for its first statement.
    if (check)
        statements.insert(statements.begin(), *check);
    try {
        std::vector<PgResult> results = callerRun(call, statements);
        if (check)
            results.erase(results.begin());
        return results;
    } catch (const DbError& e) {
        refuseChangedOrRethrow(e);
    }
}

void requireVersion(FunctionCall& call, const char* table, const QString& id)
{
    if (const std::optional<PgStatement> check = versionCheck(call, table, id)) {
        try {
            // Runs on the connection as it stands, so inside a CallerTransaction the check belongs
            // to that transaction.
            call.db.exec(check->sql, check->params);
        } catch (const DbError& e) {
            refuseChangedOrRethrow(e);
        }
    }
}

CallerTransaction::CallerTransaction(FunctionCall& call) : m_call(call)
{
    // No statements are passed, and the last argument leaves the transaction open; the handler
    // then works on call.db under the caller's identity until commit or the destructor ends it.
    runAsCaller(call.db, call.identity, "POST", "/functions/v1/" + call.function.toUtf8(), {}, false);
}

CallerTransaction::~CallerTransaction()
{
    // Reached without commit when the handler throws or returns early: the changes made so far are
    // dropped.
    if (!m_done)
        m_call.db.resetTransaction();
}

void holdCreate(FunctionCall& call, const QByteArray& table, const QString& id)
{
    // The lock lasts until the transaction ends, so it needs an open one; outside it would be
    // released as soon as this statement is done. The id is lowered so that both spellings of it
    // take the same lock. Two keys with an equal hash merely wait for each other.
    call.db.exec("SELECT pg_advisory_xact_lock(hashtextextended($1, 0))", {table + ':' + id.toLower().toUtf8()});
}

void CallerTransaction::commit()
{
    m_call.db.exec("COMMIT");
    // Set only after COMMIT has come back: if that throws, the destructor still resets the
    // connection.
    m_done = true;
}

std::vector<PgResult> callerRunOrRefuse(FunctionCall& call, const std::vector<PgStatement>& statements)
{
    try {
        return callerRun(call, statements);
    } catch (const DbError& e) {
        const QByteArray state = e.error().sqlState;
        const QByteArray cls = state.left(2);
        // These states blame the request: bad data (22), a broken constraint (23), a missing
        // privilege (42501), an error raised in PL/pgSQL (P0), or PT with an HTTP status below
        // 500. PT409 is thus refused with its message, while PT503, a lost connection or a
        // deadlock is thrown on as a failure.
        const bool refusal = cls == "22" || cls == "23" || state == "42501" || cls == "P0" ||
                             (cls == "PT" && state.mid(2).toInt() < 500);
        if (!refusal)
            throw;
        refuse(e.error().message);
    }
}

PgResult callerExecOrRefuse(FunctionCall& call, const QByteArray& sql, const PgParams& params)
{
    return callerRunOrRefuse(call, {{sql, params}}).front();
}

QByteArray containsPattern(const QString& text)
{
    QString pattern = text;
    // The backslash goes first, or those added for % and _ would be doubled in turn. The text
    // 50%_a becomes %50\%\_a%, which LIKE matches literally anywhere in a value.
    pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QString(QLatin1Char('%') + pattern + QLatin1Char('%')).toUtf8();
}

QJsonArray callerRows(FunctionCall& call, const QByteArray& sql, const PgParams& params)
{
    // The query becomes a subselect, so it must be a single one without a closing semicolon.
    // json_agg over no rows is null, hence the coalesce to an empty list.
    return jsonAsCaller(call, "SELECT coalesce(json_agg(_row), '[]')::text FROM (" + sql + ") AS _row", params).toArray();
}

std::optional<QJsonObject> callerRow(FunctionCall& call, const QByteArray& sql, const PgParams& params)
{
    // Fetches all the rows to keep the first, so a query that can match many should limit itself.
    const QJsonArray rows = callerRows(call, sql, params);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().toObject();
}

QJsonValue jsonAsService(FunctionCall& call, const QByteArray& sql, const PgParams& params)
{
    // The first column must hold json: a bare text like abc does not parse and throws, which is
    // why text goes through to_jsonb.
    return firstJson(call.db.exec(sql, params));
}

QJsonValue valueAsCaller(FunctionCall& call, const QByteArray& sql, const PgParams& params)
{
    return firstJson(callerExec(call, sql, params));
}

void requireManagerOrPrimaryTechnician(FunctionCall& call, const QString& buildingId)
{
    if (call.identity.isService() || call.identity.appRole == QLatin1String("manager"))
        return;
    if (call.identity.appRole == QLatin1String("technician") && !call.identity.userId.isEmpty()) {
        // Comparing id as text lets a malformed building id find no row rather than raise a cast
        // error. An unknown building or one without a primary technician gives null, which ends in
        // the refusal below.
        const QJsonValue primary =
            valueAsCaller(call, "SELECT to_jsonb(primary_technician_id::text) FROM public.buildings WHERE id::text = $1",
                          {textParam(buildingId)});
        if (primary.isString() && primary.toString() == call.identity.userId)
            return;
    }
    refuse(QStringLiteral("Only managers or the building's primary technician may change this building"));
}

// $1 is the technician's user id. A building counts when the profile lists it or when it names him
// as primary; the outer brackets let the text stand right after IN.
const QByteArray kTechnicianBuildingIds =
    "(SELECT tb.id FROM public.buildings tb "
    " WHERE tb.id::text IN (SELECT unnest(building_ids) FROM public.profiles WHERE id = $1::uuid) "
    "    OR tb.primary_technician_id = $1::uuid)";

// The right side of || wins, so the names from the joined building and block replace the
// elevator's own copies, which serve only where the join found nothing. The aliases e, b and k
// come from kElevatorJoins.
const QByteArray kElevatorJson =
    "to_jsonb(e) || jsonb_build_object('building_name', coalesce(b.name, e.building_name), "
    "'province', coalesce(b.province, e.province), 'district', coalesce(b.district, e.district), "
    "'address', coalesce(b.address, e.address), 'block_name', coalesce(k.name, e.block_name))";

// Left joins, so an elevator without a building or block stays in the list. The blank at the end
// is needed because WHERE is appended directly.
const QByteArray kElevatorJoins = " FROM public.elevators e LEFT JOIN public.buildings b ON b.id = e.building_id "
                                  "LEFT JOIN public.blocks k ON k.id = e.block_id ";

// The same rows as kElevatorJson, built as json: the row with the names of
// its building and block put in place of its own copies. A list of a large
// firm's elevators is built in half the time this way.
const QByteArray kElevatorListRow =
    "row_to_json(jsonb_populate_record(e, jsonb_build_object('building_name', coalesce(b.name, e.building_name), "
    "'province', coalesce(b.province, e.province), 'district', coalesce(b.district, e.district), "
    "'address', coalesce(b.address, e.address), 'block_name', coalesce(k.name, e.block_name))))";

namespace {
QByteArray elevatorRowsSql(const QByteArray& row, const QByteArray& where, const QByteArray& order)
{
    // where and order go into the SQL as they are, so they must be texts from the code; values
    // from a request belong in the parameters.
    return "SELECT coalesce(json_agg(" + row + " ORDER BY " + order + "), '[]'::json)" + kElevatorJoins + "WHERE " + where;
}
} // namespace

QByteArray elevatorListSql(const QByteArray& where, const QByteArray& order)
{
    return elevatorRowsSql(kElevatorListRow, where, order);
}

// The keys ElevatorRows reads, in kElevatorJson's values: the columns of a
// row of its own turned into json at once, which a list of a large firm's
// elevators builds in less time than the same pairs named one by one.
const QByteArray kLeanElevatorColumns =
    "e.id, e.building_id, coalesce(b.name, e.building_name) AS building_name, e.serial_number, e.manufacturer, "
    "e.model, coalesce(b.province, e.province) AS province, coalesce(b.district, e.district) AS district, "
    "coalesce(b.address, e.address) AS address, e.qr_code, e.capacity_kg, e.floors_served, "
    "e.monthly_maintenance_fee, e.elevator_type, e.label_color, e.last_maintenance_date, e.last_inspection_date, "
    "e.installed_date, e.technical_specifications, e.warranty_end_date, e.created_at, e.updated_at, "
    "e.include_in_maintenance, e.include_vat, e.has_warranty, e.status, e.needs_maintenance, "
    "e.location_in_building, e.building_info, e.custom_label, e.block_id, e.elevator_code, e.notes, e.is_active, "
    "e.maintenance_months, e.off_season_fee_policy, e.off_season_discounted_fee, "
    "coalesce(k.name, e.block_name) AS block_name, e.name";

ListQuery leanElevatorListQuery(const QByteArray& where, const QByteArray& order)
{
    // The lateral select gives each row its own record r with just the lean columns, while e, b
    // and k stay visible to where.
    return {kElevatorJoins + "CROSS JOIN LATERAL (SELECT " + kLeanElevatorColumns + ") r WHERE " + where, order, {}};
}

QByteArray leanElevatorListSql(const QByteArray& where, const QByteArray& order)
{
    return singleListSql(leanElevatorListQuery(where, order));
}

void rawReplyAsCaller(FunctionCall& call, const QByteArray& sql, const PgParams& params)
{
    // The settings must come before the list they are meant for, so the list's result is the last
    // one. The query has to return its whole json in one row and column.
    const std::vector<PgResult> results = callerRun(call, {{kWholeListSettings, {}}, {sql, params}});
    call.rawReply = results.back().value(0, 0);
}

void replyAsCaller(FunctionCall& call, const char* key, const QByteArray& sql, const PgParams& params)
{
    // key lands inside quotes in the SQL and must be a plain name from the code. sql is used as a
    // single value, so it may give one column and at most one row.
    rawReplyAsCaller(call, "SELECT json_build_object('success', true, '" + QByteArray(key) + "', (" + sql + "))::text",
                     params);
}

void replyListInParts(FunctionCall& call, const char* key, const ListQuery& query)
{
    // Most of a large list's time goes on turning its rows into json, which
    // slices of it share out over the cores; below two slices' rows a single
    // read is quicker.
    constexpr int kMaxParts = 6;
    // With this value two slices' rows are 2000, and six full slices take 6000.
    constexpr int kMinRowsPerPart = 1000;
    const PartedList list = readListInParts(call.db, call.identity, "/functions/v1/" + call.function.toUtf8(),
                                            DbPool::current(), query, kMaxParts, kMinRowsPerPart);
    // json_build_object's own spacing, so the reply is the single read's
    call.rawReply = "{\"success\" : true, \"" + QByteArray(key) + "\" : " + list.json + "}";
}

PgParam textParam(const QString& text)
{
    return text.toUtf8();
}

PgParam textParam(const std::optional<QString>& text)
{
    // An absent text becomes a default PgParam and so stays distinct from an empty text.
    return text ? PgParam(text->toUtf8()) : PgParam();
}

PgParam jsonParam(const QJsonValue& value) { return jsonText(value); }

PgParam actorParam(const FunctionCall& call)
{
    // Only a user has an id to record; for a service or anonymous caller the parameter stays
    // empty.
    return call.identity.isUser() ? PgParam(call.identity.userId.toUtf8()) : PgParam();
}

Action makeAction(std::function<QJsonObject(FunctionCall&)> handler, QSet<QString> roles)
{
    // requiresUser keeps its default of true, so an action with empty roles is open to any
    // signed-in user but not to anonymous callers.
    Action a;
    a.handler = std::move(handler);
    a.roles = std::move(roles);
    return a;
}

Action callerReadAction(std::function<QJsonObject(FunctionCall&)> handler, QSet<QString> roles)
{
    Action a = makeAction(std::move(handler), std::move(roles));
    // For a user, handle then skips the account lookup and the role comparison, so the handler
    // must run its SQL as the caller: a jsonAsService in it would answer before either check was
    // made.
    a.checkedByStatements = true;
    return a;
}

void addActions(EdgeFunction& function, std::initializer_list<NamedAction> actions, const QSet<QString>& roles)
{
    for (const NamedAction& named : actions)
        function.action(QLatin1String(named.name), makeAction(named.handler, roles));
}

bool callerHasRole(const FunctionCall& call, const QSet<QString>& roles)
{
    // An empty set lets no user through here, unlike Action::roles, where empty means any user.
    return call.identity.isService() || roles.contains(call.identity.appRole);
}

QString storageBase(const FunctionCall& call)
{
    const QByteArray host = call.request.header("host");
    // Anything but exactly "https" in the forwarded header gives http, and so does a missing one.
    const QByteArray scheme = call.request.header("x-forwarded-proto") == "https" ? "https" : "http";
    return QString::fromLatin1(scheme + "://" + (host.isEmpty() ? QByteArray("127.0.0.1") : host)) +
           QStringLiteral("/storage/v1");
}

// Haversine formula: degrees in, metres out. One degree of latitude, from 0 to 1 on the same
// meridian, gives about 111195. The atan2 form stays exact for points close together, where an arc
// cosine would lose digits.
double greatCircleMeters(double lat1, double lng1, double lat2, double lng2)
{
    constexpr double kRadius = 6371008.8;
    constexpr double kRad = M_PI / 180.0;
    const double dLat = (lat2 - lat1) * kRad;
    const double dLng = (lng2 - lng1) * kRad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dLng / 2) * std::sin(dLng / 2);
    return 2 * kRadius * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

int firmLocationLimit(FunctionCall& call, std::optional<qint64> asked)
{
    constexpr int kDefaultMaxDistance = 1000;
    const QJsonValue stored = jsonAsService(
        call, "SELECT value FROM public.system_configurations WHERE key = 'qr_location_max_distance_meters'");
    int limit = kDefaultMaxDistance;
    if (stored.isDouble())
        limit = int(std::lround(stored.toDouble()));
    else if (stored.isString() && stored.toString().toInt() > 0)
        limit = stored.toString().toInt();
    // The caller can only tighten the limit: with 500 stored, 200 asked gives 200, while 2000, 0
    // or nothing asked leaves 500.
    if (asked && *asked > 0 && *asked < limit)
        limit = int(*asked);
    return limit;
}

} // namespace backend::functions
