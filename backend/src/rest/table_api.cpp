/*
 * Answers REST requests on database tables, turning them into SQL run as the caller and an HTTP
 * reply. The statements of a read are planned, kept per thread for repeats, and then run by
 * answerRead, which procedures that return rows use as well. A write has its body and column names
 * checked first, so a bad request is refused before its statement runs. Errors travel as
 * exceptions up to handleTable, which makes replies of them; answerRead throws them too, so other
 * callers must catch.
 */
#include "rest/table_api.h"

#include "db/caller_session.h"
#include "http/api_error.h"
#include "rest/planner.h"
#include "rest/request_parser.h"
#include "rest/sql_builder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <memory>
#include <optional>

namespace backend::rest {

namespace {

const QByteArray kJson = "application/json; charset=utf-8";
const QByteArray kObjectJson = "application/vnd.pgrst.object+json; charset=utf-8";
const QByteArray kCsv = "text/csv; charset=utf-8";

ApiError notSingle(qint64 rows)
{
    return ApiError(406, QStringLiteral("PGRST116"),
                    QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                    QStringLiteral("The result contains %1 rows").arg(rows));
}

QByteArray contentRange(qint64 offset, qint64 rows, std::optional<qint64> total)
{
    const QByteArray totalText = total ? QByteArray::number(*total) : QByteArray("*");
    if (rows <= 0)
        return "*/" + totalText;
    return QByteArray::number(offset) + "-" + QByteArray::number(offset + rows - 1) + "/" + totalText;
}

} // namespace

// planTableRead passes a temporary plan and the result is kept long after it, so nothing in the
// result may point into the plan.
std::shared_ptr<const PlannedRead> planReadOf(const PlanNode& plan, const TableRequest& parsed, bool isoDates,
                                              const RowSource* source)
{
    auto out = std::make_shared<PlannedRead>();
    if (parsed.csv && !plan.countOnly) {
        out->read = buildCsv(plan, source);
        // the header names the columns of the rows, as the first row's keys
        QStringList keys;
        for (const PlanNode::Field& field : plan.fields)
            keys.append(field.key);
        out->csvHeader = keys.join(QLatin1Char(',')).toUtf8();
    } else {
        out->read = buildRead(plan, parsed.singleObject, isoDates, source);
    }
    if (parsed.prefer.countExact && !plan.countOnly)
        out->count = buildCount(plan, source);
    out->single = parsed.singleObject;
    out->csv = parsed.csv && !plan.countOnly;
    out->countOnly = plan.countOnly;
    out->offset = plan.options.offset.value_or(0);
    return out;
}

namespace {

std::shared_ptr<const PlannedRead> planTableRead(const SchemaCache& schema, const TableRequest& parsed, bool isoDates)
{
    return planReadOf(planRead(schema, parsed), parsed, isoDates, nullptr);
}

// Programs send the same few reads again and again: the statements of a
// read are kept per listener thread, by everything that shapes them (table,
// query, the Prefer, Accept and Range headers, the date style), for the
// catalogue they were built from. Values are part of the key, so the
// statements' parameters come along.
std::shared_ptr<const PlannedRead> plannedRead(const SchemaCache& schema, const HttpRequest& request,
                                               const QString& table, bool isoDates)
{
    // Values from the query are in the key, so without a limit the map would grow with every new
    // value asked for.
    constexpr qsizetype kMaxKept = 256;
    thread_local quint64 serial = 0;
    thread_local QHash<QByteArray, std::shared_ptr<const PlannedRead>> kept;
    // A new serial means another catalogue, so statements built from the old one may name columns
    // that have changed.
    if (serial != schema.serial()) {
        kept.clear();
        serial = schema.serial();
    }
    // Whatever parsing, planning or building takes from the request has to be in this key: a
    // header that shapes the read but is left out would hand one request the statements of
    // another. The method is not in it, so GET and HEAD share an entry.
    QByteArray key;
    key.reserve(256);
    // each part with its length, so no text can pass for another's separator
    auto add = [&key](QByteArrayView part) {
        // The parts ab and c become 2:ab1:c, while a and bc become 1:a2:bc; joined bare, both
        // would be abc.
        key += QByteArray::number(part.size());
        key += ':';
        key += part;
    };
    add(isoDates ? "iso" : "other");
    add(table.toUtf8());
    for (const char* header : {"prefer", "accept", "range"}) {
        const auto it = request.headers.constFind(QByteArray::fromRawData(header, qsizetype(qstrlen(header))));
        // The marker tells a header that was not sent from one sent empty: the first adds 1:- and
        // the second 1:+0:.
        add(it == request.headers.constEnd() ? QByteArrayView("-") : QByteArrayView("+"));
        if (it != request.headers.constEnd())
            add(*it);
    }
    for (const auto& [name, value] : request.query) {
        add(name.toUtf8());
        add(value.toUtf8());
    }
    // The caller gets a shared pointer of its own, so the read outlives a later clear of the map.
    if (const auto it = kept.constFind(key); it != kept.constEnd())
        return *it;
    // a request that fails to parse or plan throws here and is not kept
    auto planned = planTableRead(schema, parseTableRequest(table, request), isoDates);
    // A full map is emptied whole, so no order of use has to be tracked; reads still wanted are
    // built again when next asked for.
    if (kept.size() >= kMaxKept)
        kept.clear();
    kept.insert(key, planned);
    return planned;
}

HttpReply readTable(const SchemaCache& schema, const Identity& identity, const HttpRequest& request,
                    const QString& table, PgConnection& connection)
{
    // a fresh session tells its date style with its first statement
    connection.ensureConnected();
    const std::shared_ptr<const PlannedRead> planned =
        plannedRead(schema, request, table, connection.writesIsoDates());
    return answerRead(*planned, identity, request.method, "/" + table.toUtf8(), {}, connection);
}

} // namespace

HttpReply answerRead(const PlannedRead& planned, const Identity& identity, const QByteArray& method,
                     const QByteArray& path, const std::vector<PgStatement>& before, PgConnection& connection)
{
    const BuiltQuery& read = planned.read;
    const bool head = method == "HEAD";
    // The order is fixed: the statements before, the read, then the count if there is one. The
    // indexes 0 and 1 below hold only once the results of the first group are erased.
    std::vector<PgStatement> statements = before;
    statements.push_back({read.sql, read.params});
    const bool counting = planned.count.has_value();
    if (counting)
        statements.push_back({planned.count->sql, planned.count->params});
    auto results = runAsCaller(connection, identity, method, path, statements);
    results.erase(results.begin(), results.begin() + qsizetype(before.size()));
    const bool plainRows = !read.rowColumns.isEmpty();
    // Plain rows are counted from the result itself; the other forms give a single row whose
    // second column is the number.
    const qint64 rows = plainRows ? results[0].rows() : results[0].value(0, 1).toLongLong();
    std::optional<qint64> total;
    if (counting)
        total = results[1].scalar().toLongLong();
    const qint64 offset = planned.offset;

    if (planned.single && rows != 1)
        throw notSingle(rows);
    if (total && rows == 0 && offset > 0 && offset >= *total)
        throw ApiError(416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"),
                       QStringLiteral("An offset of %1 was requested, but there are only %2 rows.").arg(offset).arg(*total));

    HttpReply reply;
    // A part is told only against a known total: 10 rows from offset 0 of 45 give 206, all 45 give
    // 200, and without a count the status is 200 even for a page.
    reply.status = (total && (offset > 0 || offset + rows < *total)) ? 206 : 200;
    reply.header("Content-Type", planned.csv ? kCsv : planned.single ? kObjectJson : kJson);
    reply.header("Content-Range", planned.countOnly ? QByteArray("*/*") : contentRange(offset, rows, total));
    if (counting)
        reply.header("Preference-Applied", "count=exact");
    // HEAD has run the same statements and can fail in the same ways; only the body is left out.
    if (head)
        return reply;
    if (planned.csv)  // as the hosted interface: no rows, no header
        reply.body = (rows > 0 ? planned.csvHeader : QByteArray()) + "\n" + results[0].value(0, 0);
    else
        reply.body = plainRows ? rowsJson(results[0], read.rowColumns, planned.single) : results[0].value(0, 0);
    return reply;
}

namespace {

// The body as rows: an object or a list of objects; keys in order of first
// appearance. Unless the columns are named (?columns=), every row of a list
// must have the same keys.
QByteArray rowsOfBody(const QByteArray& body, bool allowList, QStringList* keys, bool columnsNamed = false)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw ApiError::badRequest(QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"),
                                   error.errorString());
    QSet<QString> seen;
    auto collect = [&](const QJsonObject& o) {
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!seen.contains(it.key())) {
                seen.insert(it.key());
                keys->append(it.key());
            }
    };
    if (doc.isObject()) {
        collect(doc.object());
        // An insert takes its rows from a JSON array, so one object is wrapped: {"a":1} becomes
        // [{"a":1}]. The text goes on as it was sent, not as Qt would write it again.
        return allowList ? "[" + body + "]" : body;
    }
    if (doc.isArray() && allowList) {
        QStringList firstKeys;
        bool first = true;
        for (const QJsonValue& v : doc.array()) {
            if (!v.isObject())
                throw ApiError::badRequest(QStringLiteral("PGRST102"), QStringLiteral("All rows must be JSON objects"));
            // Sorted, the keys compare as sets: {"a":1,"b":2} and {"b":3,"a":4} match, {"a":1} and
            // {"a":1,"b":2} do not. With named columns a difference is let through, as writeTable
            // then uses those names instead of the collected keys.
            QStringList rowKeys = v.toObject().keys();
            rowKeys.sort();
            if (first)
                firstKeys = rowKeys;
            else if (rowKeys != firstKeys && !columnsNamed)
                throw ApiError::badRequest(QStringLiteral("PGRST102"), QStringLiteral("All object keys must match"));
            first = false;
            collect(v.toObject());
        }
        return body;
    }
    // A PATCH with a list ends here too, as an update takes one object of new values.
    throw ApiError::badRequest(QStringLiteral("PGRST102"),
                               allowList ? QStringLiteral("Expected a JSON object or a list of objects")
                                         : QStringLiteral("Expected a JSON object"));
}

// buildWrite expects column names that are already checked; an empty list passes.
void checkWriteColumns(const TableInfo& table, const QStringList& columns)
{
    for (const QString& c : columns)
        if (!table.hasColumn(c))
            throw ApiError::badRequest(QStringLiteral("PGRST204"),
                                       QStringLiteral("Could not find the '%1' column of '%2' in the schema cache")
                                           .arg(c, table.name));
}

HttpReply writeTable(const SchemaCache& schema, const Identity& identity, const HttpRequest& request,
                     const TableRequest& parsed, PgConnection& connection)
{
    const TableInfo* table = schema.table(parsed.table);
    if (!table)
        throw unknownTable(parsed.table);
    const NodeOptions root = parsed.options.value(QString());
    for (auto it = parsed.options.constBegin(); it != parsed.options.constEnd(); ++it)
        if (!it.key().isEmpty() && !it.value().filters.isEmpty())
            throw ApiError::badRequest(QStringLiteral("PGRST100"),
                                       QStringLiteral("Filters on embedded resources are not allowed in a write"));

    WriteChange change;
    change.table = table;
    if (request.method == "POST") {
        change.kind = WriteChange::Kind::Insert;
        QStringList keys;
        change.bodyJson = rowsOfBody(request.body, true, &keys, !parsed.columns.isEmpty());
        change.columns = parsed.columns.isEmpty() ? keys : parsed.columns;
        if (parsed.prefer.resolution != Preferences::Resolution::None) {
            change.mergeDuplicates = parsed.prefer.resolution == Preferences::Resolution::MergeDuplicates;
            change.ignoreDuplicates = parsed.prefer.resolution == Preferences::Resolution::IgnoreDuplicates;
            // The primary key stands in for on_conflict when that is not given. A table with
            // neither can still ignore duplicates, but a merge has to know which columns decide
            // that a row is already there.
            change.conflictColumns = parsed.onConflict.isEmpty() ? table->primaryKey : parsed.onConflict;
            checkWriteColumns(*table, change.conflictColumns);
            if (change.conflictColumns.isEmpty() && change.mergeDuplicates)
                throw ApiError::badRequest(QStringLiteral("PGRST100"),
                                           QStringLiteral("An upsert needs on_conflict columns or a primary key"));
        }
    } else if (request.method == "PATCH") {
        change.kind = WriteChange::Kind::Update;
        change.bodyJson = rowsOfBody(request.body, false, &change.columns);
        change.filters = root.filters;
    } else {
        change.kind = WriteChange::Kind::Delete;
        change.filters = root.filters;
    }
    // A delete has no columns and no body, so only its filters matter here. Names are checked
    // before the zone helpers and buildWrite get to work with them.
    checkWriteColumns(*table, change.columns);
    checkConditions(*table, change.filters);
    zoneInstantFilters(*table, change.filters);
    if (!change.bodyJson.isEmpty())
        change.bodyJson = zoneInstantValues(*table, change.bodyJson);

    const bool representation = parsed.prefer.returning == Preferences::Return::Representation;
    std::optional<PlanNode> plan;
    if (representation) {
        // The root's filters choose the rows to write, not the rows to show: after PATCH
        // ?status=eq.open with {"status":"done"} the row no longer matches and would be missing
        // from the reply. Options of embedded resources stay. Planning comes before the write, so
        // a select that cannot be planned is refused with nothing changed.
        TableRequest shape = parsed;
        shape.options[QString()] = NodeOptions{};
        plan = planRead(schema, shape);
    }

    const int okStatus = change.kind == WriteChange::Kind::Insert ? 201 : (representation ? 200 : 204);
    HttpReply reply;
    reply.status = okStatus;
    // An update with {} or an insert of [] has no statement to run. An insert of [{}] has no
    // columns either, but it is one row, so it goes on to buildWrite.
    if (change.kind != WriteChange::Kind::Delete && change.columns.isEmpty() &&
        (change.kind == WriteChange::Kind::Update || request.body.trimmed() == "[]")) {
        // nothing to write
        reply.header("Content-Range", parsed.prefer.countExact ? "*/0" : "*/*");
        if (parsed.prefer.countExact)
            reply.header("Preference-Applied", "count=exact");
        if (representation) {
            reply.header("Content-Type", parsed.singleObject ? kObjectJson : kJson);
            if (parsed.singleObject)
                throw notSingle(0);
            reply.body = "[]";
        }
        return reply;
    }

    const BuiltQuery write = buildWrite(change, plan ? &*plan : nullptr, parsed.singleObject);
    // A single-object write must touch exactly one row, or nothing is kept.
    const bool checkSingle = parsed.singleObject;
    // For a single object the last argument is false, which leaves the transaction open until the
    // row count is known; the COMMIT below, or the reset before the throw, ends it. Any new way
    // out in between must end it as well.
    auto results = runAsCaller(connection, identity, request.method, "/" + parsed.table.toUtf8(),
                               {{write.sql, write.params}}, !checkSingle);
    const qint64 rows = write.countFromCommand ? results[0].affectedRows() : results[0].value(0, 1).toLongLong();
    if (checkSingle) {
        if (rows != 1) {
            connection.resetTransaction();
            throw notSingle(rows);
        }
        connection.exec("COMMIT");
    }
    // with Prefer: count=exact the total is the number of rows written
    const QByteArray total = parsed.prefer.countExact ? QByteArray::number(rows) : QByteArray("*");
    reply.header("Content-Range", rows > 0 ? "0-" + QByteArray::number(rows - 1) + "/" + total : "*/" + total);
    if (parsed.prefer.countExact)
        reply.header("Preference-Applied", "count=exact");
    if (change.mergeDuplicates)
        reply.header("Preference-Applied", "resolution=merge-duplicates");
    else if (change.ignoreDuplicates)
        reply.header("Preference-Applied", "resolution=ignore-duplicates");
    if (representation) {
        reply.header("Content-Type", parsed.singleObject ? kObjectJson : kJson);
        reply.body = results[0].value(0, 0);
    }
    return reply;
}

} // namespace

HttpReply handleTable(const SchemaCache& schema, const Identity& identity, const HttpRequest& request,
                      const QString& table, PgConnection& connection)
{
    try {
        if (!schema.table(table))
            throw unknownTable(table);
        if (request.method == "GET" || request.method == "HEAD")
            return readTable(schema, identity, request, table, connection);
        // Reads have returned by now: they parse for themselves, and only when no kept statements
        // match.
        const TableRequest parsed = parseTableRequest(table, request);
        if (request.method == "POST" || request.method == "PATCH" || request.method == "DELETE")
            return writeTable(schema, identity, request, parsed, connection);
        throw ApiError(405, QStringLiteral("PGRST117"),
                       QStringLiteral("Unsupported HTTP method: %1").arg(QString::fromLatin1(request.method)));
    } catch (const ApiError& e) {
        return e.restReply();
    } catch (const DbError& e) {
        // The second argument is true for a caller who is neither a user nor the service.
        return ApiError::fromDatabase(e.error(), !identity.isUser() && !identity.isService()).restReply();
    }
}

} // namespace backend::rest
