/*
 * Calls stored procedures over HTTP: picks the overload that fits the argument names, writes a
 * call that reads the arguments from one JSON parameter, and runs it as the caller. A result with
 * the shape of a known table or composite type goes through the table interface's planning and
 * answerRead, so it can be filtered, ordered and paged; other results are turned into JSON by the
 * database in one statement. handleRpc is the way in and turns ApiError and DbError into error
 * replies.
 */
#include "rpc/rpc_api.h"

#include "db/caller_session.h"
#include "http/api_error.h"
#include "rest/planner.h"
#include "rest/request_parser.h"
#include "rest/table_api.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace backend::rest {

namespace {

// Names must match both ways: with f(a, b default), {a} and {a, b} fit, {b} lacks a, and {a, c}
// has a key f does not know. The first fit in the candidates' order wins, and types play no part.
const FunctionInfo* chooseOverload(const QList<const FunctionInfo*>& candidates, const QSet<QString>& given)
{
    for (const FunctionInfo* f : candidates) {
        bool fits = true;
        QSet<QString> names;
        for (const FunctionArg& a : f->args) {
            names.insert(a.name);
            if (!a.hasDefault && !given.contains(a.name))
                fits = false;
        }
        for (const QString& key : given)
            if (!names.contains(key))
                fits = false;
        if (fits)
            return f;
    }
    return nullptr;
}

// Query keys that shape the result, never arguments.
bool isReadOption(const QString& key)
{
    // The endings cover options of embedded resources, such as items.order or items.limit. A
    // parameter with one of these names can be given only in a POST body, as a query key of that
    // name is read as an option.
    static const QSet<QString> options{"select", "order", "limit", "offset", "on_conflict", "columns", "apikey",
                                       "or", "and", "not.or", "not.and"};
    return options.contains(key) || key.endsWith(QLatin1String(".order")) || key.endsWith(QLatin1String(".limit")) ||
           key.endsWith(QLatin1String(".offset")) || key.endsWith(QLatin1String(".or")) ||
           key.endsWith(QLatin1String(".and"));
}

// The arguments of a call by GET or HEAD: the query keys that are parameter
// names of the procedure (the first overload all of whose required ones are
// there); the other keys filter its result.
const FunctionInfo* argumentsFromQuery(const QList<const FunctionInfo*>& candidates, const HttpRequest& request,
                                       QJsonObject* args, QSet<QString>* given)
{
    // Unlike in chooseOverload, extra keys do not rule an overload out: f(a) called with
    // ?a=1&status=eq.open takes a and leaves status as a filter. The out parameters are written
    // only when an overload fits.
    for (const FunctionInfo* f : candidates) {
        QSet<QString> names;
        for (const FunctionArg& a : f->args)
            names.insert(a.name);
        QJsonObject found;
        for (const auto& [key, value] : request.query)
            if (names.contains(key) && !isReadOption(key))
                found.insert(key, value);  // several of one name: the first
        bool fits = true;
        for (const FunctionArg& a : f->args)
            if (!a.hasDefault && !found.contains(a.name))
                fits = false;
        if (fits) {
            *args = found;
            const QStringList keys = found.keys();
            *given = QSet<QString>(keys.begin(), keys.end());
            return f;
        }
    }
    return nullptr;
}

ApiError notFound(const QString& name, QStringList keys)
{
    keys.sort();
    return ApiError(404, QStringLiteral("PGRST202"),
                    QStringLiteral("Could not find the function public.%1(%2) in the schema cache")
                        .arg(name, keys.join(", ")),
                    QStringLiteral("Searched for the function public.%1 with parameters %2 or with a single "
                                   "unnamed json/jsonb parameter, but no matches were found in the schema cache.")
                        .arg(name, keys.isEmpty() ? QStringLiteral("none") : keys.join(", ")));
}

// The call with the given arguments read from $1 (a JSON object) with the
// catalogue's types: "public"."f"(a => ...) and the FROM items before it.
// A time without a zone is the firm's wall time, whatever the session's zone.
struct CallText {
    QByteArray call;
    QByteArray from;  // " FROM json_to_record($1::json) AS _a(...)" or nothing
};

CallText callOf(const FunctionInfo& f, const QSet<QString>& given)
{
    QList<QByteArray> named, record;
    for (const FunctionArg& a : f.args) {
        // An argument not given is left out of the call, so the procedure's default applies;
        // passing null would override it.
        if (!given.contains(a.name))
            continue;
        const QByteArray field = "_a." + quoteIdentifier(a.name);
        QByteArray value = field;
        QByteArray type = a.type.toUtf8();
        // Read as text, the time reaches firm.instant as it was sent; declared as a timestamp with
        // time zone, it would first be converted by the session's zone.
        if (type == "timestamp with time zone") {
            value = "firm.instant(" + field + ")";
            type = "text";
        } else if (type == "timestamp without time zone") {
            value = "firm.wall(firm.instant(" + field + "))";
            type = "text";
        }
        named.append(quoteIdentifier(a.name) + " => " + value);
        record.append(quoteIdentifier(a.name) + " " + type);
    }
    // For f(n integer, t timestamp with time zone) with both given, the call is in essence f(n =>
    // _a.n, t => firm.instant(_a.t)) over the record _a(n integer, t text). With no arguments
    // there is no FROM and no $1.
    return {"\"public\"." + quoteIdentifier(f.name) + "(" + named.join(", ") + ")",
            record.isEmpty() ? QByteArray() : " FROM json_to_record($1::json) AS _a(" + record.join(", ") + ")"};
}

// A query's items without the procedure's arguments: what shapes its result.
HttpRequest withoutArguments(const HttpRequest& request, const QSet<QString>& arguments)
{
    // When a is an argument, ?a=1&status=eq.open&order=id keeps status and order; a left in would
    // be taken for a filter on a column.
    HttpRequest shaped = request;
    shaped.query.clear();
    for (const auto& item : request.query)
        if (!arguments.contains(item.first) || isReadOption(item.first))
            shaped.query.append(item);
    return shaped;
}

HttpReply callProcedure(const SchemaCache& schema, const Identity& identity, const HttpRequest& request,
                        const QString& name, PgConnection& connection)
{
    const bool byQuery = request.method == "GET" || request.method == "HEAD";
    if (!byQuery && request.method != "POST")
        throw ApiError(405, QStringLiteral("PGRST117"),
                       QStringLiteral("Unsupported HTTP method: %1").arg(QString::fromLatin1(request.method)));
    const QList<const FunctionInfo*> candidates = schema.functions(name);
    QJsonObject args;
    QSet<QString> given;
    const FunctionInfo* f = nullptr;
    if (byQuery) {
        f = argumentsFromQuery(candidates, request, &args, &given);
        if (!f) {
            QStringList keys;
            for (const auto& item : request.query)
                if (!isReadOption(item.first) && !keys.contains(item.first))
                    keys.append(item.first);
            throw notFound(name, keys);
        }
    } else {
        // An empty body calls without arguments, while a list is refused.
        if (!request.body.trimmed().isEmpty()) {
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
            if (error.error != QJsonParseError::NoError || !doc.isObject())
                throw ApiError::badRequest(QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"),
                                           error.errorString());
            args = doc.object();
        }
        const QStringList keys = args.keys();
        given = QSet<QString>(keys.begin(), keys.end());
        f = chooseOverload(candidates, given);
        if (!f)
            throw notFound(name, keys);
    }

    const CallText call = callOf(*f, given);
    PgParams params;
    // The parameter is sent only when the text refers to $1: the database refuses a statement
    // given more parameters than it uses.
    if (!call.from.isEmpty())
        params.append(QJsonDocument(args).toJson(QJsonDocument::Compact));
    const QByteArray path = "/rpc/" + name.toUtf8();
    // GET and HEAD never change data: they run read-only, as the hosted
    // interface runs them, whatever the procedure is declared
    std::vector<PgStatement> before;
    // The last argument, true, makes the setting local to the transaction, so it does not stay on
    // the connection for later requests. A procedure that tries to write then fails with a
    // database error.
    if (byQuery || f->readOnly)
        before.push_back({"SELECT set_config('transaction_read_only', 'on', true)", {}});

    // rows of a table or composite type: shaped by select, filters, order,
    // range, single object, count and CSV, as a table's
    if (const TableInfo* shape = schema.resultShape(*f); shape && f->returnsComposite) {
        TableRequest parsed = parseTableRequest(shape->name, withoutArguments(request, given));
        if (!f->returnsSet)
            parsed.singleObject = true;  // one row: answered as an object
        const PlanNode plan = planRead(schema, *shape, parsed);
        // LATERAL lets the call refer to _a, which stands before it in the same FROM. The
        // parameters go along because $1 belongs to this text.
        const RowSource source{"SELECT _r.*" + (call.from.isEmpty() ? QByteArray(" FROM ") : call.from + ", LATERAL ") +
                                   call.call + " AS _r",
                               params};
        connection.ensureConnected();
        const auto planned = planReadOf(plan, parsed, connection.writesIsoDates(), &source);
        return answerRead(*planned, identity, request.method, path, before, connection);
    }

    // Each form gives one value. A set is gathered by json_agg, which gives null for no rows,
    // hence the coalesce to []; a void call is wrapped in IS NULL just to have it run, and that
    // answer is not looked at.
    QByteArray sql;
    if (f->returnsVoid)
        sql = "SELECT " + call.call + " IS NULL" + call.from;
    else if (f->returnsSet)
        sql = "SELECT coalesce(json_agg(_r), '[]')::text" + (call.from.isEmpty() ? " FROM " : call.from + ", LATERAL ") +
              call.call + " AS _r";
    else if (f->returnsComposite)
        sql = "SELECT to_json(_r)::text" + (call.from.isEmpty() ? " FROM " : call.from + ", LATERAL ") + call.call +
              " AS _r";
    else
        sql = "SELECT to_json(" + call.call + ")::text" + call.from;
    std::vector<PgStatement> statements = before;
    statements.push_back({sql, params});
    const auto results = runAsCaller(connection, identity, request.method, path, statements);
    // The read-only setting, when present, has a result of its own ahead of this one.
    const PgResult& result = results.back();
    HttpReply reply;
    if (f->returnsVoid) {
        reply.status = 204;
        return reply;
    }
    QByteArray body = result.scalar();
    if (result.rows() == 0 || result.isNull(0, 0))
        body = f->returnsSet ? QByteArray("[]") : QByteArray("null");
    // HEAD empties only the reply; body keeps its text, as the count below is taken from it.
    reply = HttpReply::json(200, request.method == "HEAD" ? QByteArray() : body);
    if (request.header("prefer").contains("count=")) {
        // a value is one row; a set of values as many as it holds
        const qint64 rows = f->returnsSet ? QJsonDocument::fromJson(body).array().size() : 1;
        reply.header("Content-Range", rows > 0 ? "0-" + QByteArray::number(rows - 1) + "/" + QByteArray::number(rows)
                                               : QByteArray("*/0"));
    }
    return reply;
}

} // namespace

HttpReply handleRpc(const SchemaCache& schema, const Identity& identity, const HttpRequest& request,
                    const QString& name, PgConnection& connection)
{
    try {
        return callProcedure(schema, identity, request, name, connection);
    } catch (const ApiError& e) {
        return e.restReply();
    } catch (const DbError& e) {
        return ApiError::fromDatabase(e.error(), !identity.isUser() && !identity.isService()).restReply();
    }
}

} // namespace backend::rest
