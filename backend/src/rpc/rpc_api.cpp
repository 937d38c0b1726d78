#include "rpc/rpc_api.h"

#include "db/caller_session.h"
#include "http/api_error.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace backend::rest {

namespace {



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

} // namespace

HttpReply handleRpc(const SchemaCache& schema, const Identity& identity, const HttpRequest& request,
                    const QString& name, PgConnection& connection)
{
    try {
        if (request.method != "POST")
            throw ApiError(405, QStringLiteral("PGRST117"),
                           QStringLiteral("Unsupported HTTP method: %1").arg(QString::fromLatin1(request.method)));
        QJsonObject args;
        if (!request.body.trimmed().isEmpty()) {
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
            if (error.error != QJsonParseError::NoError || !doc.isObject())
                throw ApiError::badRequest(QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"),
                                           error.errorString());
            args = doc.object();
        }
        QStringList keys = args.keys();
        keys.sort();
        const QSet<QString> given(keys.begin(), keys.end());
        const FunctionInfo* f = chooseOverload(schema.functions(name), given);
        if (!f)
            throw ApiError(404, QStringLiteral("PGRST202"),
                           QStringLiteral("Could not find the function public.%1(%2) in the schema cache")
                               .arg(name, keys.join(", ")),
                           QStringLiteral("Searched for the function public.%1 with parameters %2 or with a single "
                                          "unnamed json/jsonb parameter, but no matches were found in the schema cache.")
                               .arg(name, keys.isEmpty() ? QStringLiteral("none") : keys.join(", ")));

        // named arguments read from the bound JSON with the catalogue's types;
        // a time without a zone is the firm's wall time, whatever the session's zone
        QList<QByteArray> named, record;
        for (const FunctionArg& a : f->args) {
            if (!given.contains(a.name))
                continue;
            const QByteArray field = "_a." + quoteIdentifier(a.name);
            QByteArray value = field;
            QByteArray type = a.type.toUtf8();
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
        const QByteArray call = "\"public\"." + quoteIdentifier(f->name) + "(" + named.join(", ") + ")";
        const QByteArray from = record.isEmpty()
                                    ? QByteArray()
                                    : " FROM json_to_record($1::json) AS _a(" + record.join(", ") + ")";
        QByteArray sql;
        if (f->returnsVoid)
            sql = "SELECT " + call + " IS NULL" + from;
        else if (f->returnsSet)
            sql = "SELECT coalesce(json_agg(_r), '[]')::text" + (from.isEmpty() ? " FROM " : from + ", LATERAL ") +
                  call + " AS _r";
        else if (f->returnsComposite)
            sql = "SELECT to_json(_r)::text" + (from.isEmpty() ? " FROM " : from + ", LATERAL ") + call + " AS _r";
        else
            sql = "SELECT to_json(" + call + ")::text" + from;

        PgParams params;
        if (!record.isEmpty())
            params.append(request.body.trimmed().isEmpty() ? QByteArray("{}") : request.body);
        const auto results =
            runAsCaller(connection, identity, "POST", "/rpc/" + name.toUtf8(), {{sql, params}});
        if (f->returnsVoid) {
            HttpReply reply;
            reply.status = 204;
            return reply;
        }
        QByteArray body = results[0].scalar();
        if (results[0].rows() == 0 || results[0].isNull(0, 0))
            body = f->returnsSet ? QByteArray("[]") : QByteArray("null");
        return HttpReply::json(200, body);
    } catch (const ApiError& e) {
        return e.restReply();
    } catch (const DbError& e) {
        return ApiError::fromDatabase(e.error(), !identity.isUser() && !identity.isService()).restReply();
    }
}

} // namespace backend::rest
