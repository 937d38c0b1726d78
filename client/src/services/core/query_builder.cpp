#include "services/core/query_builder.h"

#include "services/core/backend_client.h"

#include <QJsonDocument>

QueryBuilder::QueryBuilder(BackendClient& client, QString table) : m_client(&client)
{
    m_request.table = std::move(table);
}

QueryBuilder& QueryBuilder::select(const QString& columns)
{
    // collapse white space outside quotes, as the interface ignores it
    QString compact;
    bool quoted = false;
    for (QChar c : columns) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c.isSpace() && !quoted)
            continue;
        compact.append(c);
    }
    m_request.columns = compact;
    return *this;
}

QueryBuilder& QueryBuilder::insert(const QJsonValue& rows)
{
    m_request.kind = TableRequest::Kind::Insert;
    m_request.values = rows;
    return *this;
}

QueryBuilder& QueryBuilder::upsert(const QJsonValue& rows, const QString& onConflict, bool ignoreDuplicates)
{
    m_request.kind = TableRequest::Kind::Upsert;
    m_request.values = rows;
    m_request.onConflict = onConflict;
    m_request.ignoreDuplicates = ignoreDuplicates;
    return *this;
}

QueryBuilder& QueryBuilder::update(const QJsonObject& values)
{
    m_request.kind = TableRequest::Kind::Update;
    m_request.values = values;
    return *this;
}

QueryBuilder& QueryBuilder::remove()
{
    m_request.kind = TableRequest::Kind::Delete;
    return *this;
}

QString QueryBuilder::valueText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return QString::fromUtf8(jsonBytes(value));
    case QJsonValue::Array:
        return listText(value.toArray());
    case QJsonValue::Object:
        return QString::fromUtf8(jsonBytes(value));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

QString QueryBuilder::listText(const QJsonArray& values)
{
    QStringList items;
    for (const QJsonValue& value : values) {
        QString text = valueText(value);
        const bool needsQuotes = text.isEmpty() || text.contains(QRegularExpression(QStringLiteral("[,()\":.\\\\\\s]")));
        if (needsQuotes) {
            text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
            text = QLatin1Char('"') + text + QLatin1Char('"');
        }
        items.append(text);
    }
    return QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')');
}

QueryBuilder& QueryBuilder::filter(const QString& column, const char* op, const QJsonValue& value)
{
    m_request.filters.append({column, QLatin1String(op) + QLatin1Char('.') + valueText(value)});
    return *this;
}

QueryBuilder& QueryBuilder::inList(const QString& column, const QJsonArray& values)
{
    m_request.filters.append({column, QStringLiteral("in.") + listText(values)});
    return *this;
}

QueryBuilder& QueryBuilder::notInList(const QString& column, const QJsonArray& values)
{
    m_request.filters.append({column, QStringLiteral("not.in.") + listText(values)});
    return *this;
}

QueryBuilder& QueryBuilder::isNull(const QString& column)
{
    m_request.filters.append({column, QStringLiteral("is.null")});
    return *this;
}

QueryBuilder& QueryBuilder::isNotNull(const QString& column)
{
    m_request.filters.append({column, QStringLiteral("not.is.null")});
    return *this;
}

QueryBuilder& QueryBuilder::not_(const QString& column, const QString& op, const QJsonValue& value)
{
    m_request.filters.append({column, QStringLiteral("not.") + op + QLatin1Char('.') + valueText(value)});
    return *this;
}

QueryBuilder& QueryBuilder::or_(const QString& alternatives)
{
    m_request.filters.append({QStringLiteral("or"), QLatin1Char('(') + alternatives + QLatin1Char(')')});
    return *this;
}

QString QueryBuilder::containsAnyOf(const QStringList& columns, const QString& text)
{
    QString like;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            like += QLatin1Char('\\');
        like += c;
    }
    QString quoted;
    for (const QChar c : QStringLiteral("*") + like + QStringLiteral("*")) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    QStringList any;
    for (const QString& column : columns)
        any.append(column + QStringLiteral(".ilike.") + quoted);
    return any.join(QLatin1Char(','));
}

QueryBuilder& QueryBuilder::order(const QString& column, bool ascending, bool nullsFirst)
{
    m_request.order.append(column + (ascending ? QStringLiteral(".asc") : QStringLiteral(".desc")) +
                           (nullsFirst ? QStringLiteral(".nullsfirst") : QStringLiteral(".nullslast")));
    return *this;
}

QueryBuilder& QueryBuilder::limit(qint64 count)
{
    m_request.limit = count;
    return *this;
}

QueryBuilder& QueryBuilder::range(qint64 from, qint64 to)
{
    m_request.offset = from;
    m_request.limit = to - from + 1;
    return *this;
}

QueryBuilder& QueryBuilder::exactCount()
{
    m_request.exactCount = true;
    return *this;
}

QCoro::Task<QueryResult> QueryBuilder::execute() const
{
    return runQuery(m_client, m_request);
}

namespace {

QCoro::Task<QJsonArray> queryRows(BackendClient* client, TableRequest request)
{
    const QueryResult result = co_await runQuery(client, std::move(request));
    co_return result.data.toArray();
}

QCoro::Task<QJsonObject> querySingle(BackendClient* client, TableRequest request)
{
    request.singleObject = true;
    const QueryResult result = co_await runQuery(client, std::move(request));
    co_return result.data.toObject();
}

QCoro::Task<std::optional<QJsonObject>> queryMaybeSingle(BackendClient* client, TableRequest request)
{
    const QueryResult result = co_await runQuery(client, std::move(request));
    const QJsonArray rows = result.data.toArray();
    if (rows.size() > 1)
        throw PostgrestException(QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                                 QStringLiteral("PGRST116"),
                                 QStringLiteral("The result contains %1 rows").arg(rows.size()), {}, 406);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first().toObject();
}

QString preferHeader(const TableRequest& request)
{
    QStringList parts;
    if (request.kind != TableRequest::Kind::Select)
        parts.append(request.columns ? QStringLiteral("return=representation") : QStringLiteral("return=minimal"));
    if (request.kind == TableRequest::Kind::Upsert)
        parts.append(request.ignoreDuplicates ? QStringLiteral("resolution=ignore-duplicates")
                                              : QStringLiteral("resolution=merge-duplicates"));
    if (request.exactCount)
        parts.append(QStringLiteral("count=exact"));
    return parts.join(QLatin1Char(','));
}

QByteArray methodOf(TableRequest::Kind kind)
{
    switch (kind) {
    case TableRequest::Kind::Select:
        return "GET";
    case TableRequest::Kind::Insert:
    case TableRequest::Kind::Upsert:
        return "POST";
    case TableRequest::Kind::Update:
        return "PATCH";
    case TableRequest::Kind::Delete:
        break;
    }
    return "DELETE";
}

// "0-24/3573" or "*/0": the part after the slash, unless it is "*".
std::optional<qint64> countOf(const QByteArray& contentRange)
{
    const int slash = contentRange.indexOf('/');
    if (slash < 0)
        return std::nullopt;
    bool ok = false;
    const qint64 count = contentRange.mid(slash + 1).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(count) : std::nullopt;
}

} // namespace

QCoro::Task<QJsonArray> QueryBuilder::rows() const
{
    return queryRows(m_client, m_request);
}

QCoro::Task<QJsonObject> QueryBuilder::single() const
{
    return querySingle(m_client, m_request);
}

QCoro::Task<std::optional<QJsonObject>> QueryBuilder::maybeSingle() const
{
    return queryMaybeSingle(m_client, m_request);
}

QCoro::Task<QueryResult> runQuery(BackendClient* client, TableRequest request)
{
    QueryString query;
    if (request.columns)
        query.add(QStringLiteral("select"), *request.columns);
    else if (request.kind == TableRequest::Kind::Select)
        query.add(QStringLiteral("select"), QStringLiteral("*"));
    for (const auto& [column, condition] : request.filters)
        query.add(column, condition);
    if (!request.order.isEmpty())
        query.add(QStringLiteral("order"), request.order.join(QLatin1Char(',')));
    if (request.limit)
        query.add(QStringLiteral("limit"), QString::number(*request.limit));
    if (request.offset)
        query.add(QStringLiteral("offset"), QString::number(*request.offset));
    if (request.kind == TableRequest::Kind::Upsert && !request.onConflict.isEmpty())
        query.add(QStringLiteral("on_conflict"), request.onConflict);

    HttpRequest http;
    http.method = methodOf(request.kind);
    http.path = QStringLiteral("/rest/v1/") + BackendClient::pathSegment(request.table);
    http.query = query.encoded();
    const QString prefer = preferHeader(request);
    if (!prefer.isEmpty())
        http.header("Prefer", prefer.toUtf8());
    http.header("Accept", request.singleObject ? "application/vnd.pgrst.object+json" : "application/json");
    if (request.kind != TableRequest::Kind::Select && request.kind != TableRequest::Kind::Delete) {
        http.header("Content-Type", "application/json");
        http.body = jsonBytes(request.values);
    }

    const HttpReply reply = co_await client->send(std::move(http));
    if (!reply.ok())
        throw postgrestError(reply);
    QueryResult result;
    result.status = reply.status;
    const DecodedBody body = DecodedBody::decode(reply.body, QStringLiteral("application/json"));
    result.data = body.kind == DecodedBody::Kind::Json ? body.json : QJsonValue(QJsonValue::Null);
    if (request.exactCount)
        result.count = countOf(reply.header("content-range"));
    co_return result;
}
