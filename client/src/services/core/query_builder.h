#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class BackendClient;

// What a table request returns: the decoded rows (or row) and, when asked
// for, the exact count from Content-Range.
struct QueryResult {
    QJsonValue data;
    std::optional<qint64> count;
    int status = 0;
};

// The parts of one table request; built by QueryBuilder, sent by runQuery.
struct TableRequest {
    enum class Kind { Select, Insert, Upsert, Update, Delete };
    QString table;
    Kind kind = Kind::Select;
    std::optional<QString> columns; // select text; for writes, a wish for the written rows
    QList<std::pair<QString, QString>> filters; // column, "op.value" (or "or", "(...)")
    QStringList order;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
    bool exactCount = false;
    QJsonValue values; // insert / upsert / update
    QString onConflict;
    bool ignoreDuplicates = false;
    bool singleObject = false; // answer must be exactly one row
};

// A small builder of table requests in the table interface's own form:
//   client.from("blocks").select("*").eq("building_id", id).order("name").rows()
// Filters take JSON values (texts, numbers, booleans); values are always sent
// percent-encoded, never as part of the request's structure. A new operator is
// one more line on top of filter().
class QueryBuilder {
public:
    QueryBuilder(BackendClient& client, QString table);

    // Reads, or asks a write to return the written rows.
    QueryBuilder& select(const QString& columns = QStringLiteral("*"));
    QueryBuilder& insert(const QJsonValue& rows); // an object or a list of objects
    QueryBuilder& upsert(const QJsonValue& rows, const QString& onConflict = {}, bool ignoreDuplicates = false);
    QueryBuilder& update(const QJsonObject& values);
    QueryBuilder& remove();

    QueryBuilder& eq(const QString& column, const QJsonValue& value) { return filter(column, "eq", value); }
    QueryBuilder& neq(const QString& column, const QJsonValue& value) { return filter(column, "neq", value); }
    QueryBuilder& gt(const QString& column, const QJsonValue& value) { return filter(column, "gt", value); }
    QueryBuilder& gte(const QString& column, const QJsonValue& value) { return filter(column, "gte", value); }
    QueryBuilder& lt(const QString& column, const QJsonValue& value) { return filter(column, "lt", value); }
    QueryBuilder& lte(const QString& column, const QJsonValue& value) { return filter(column, "lte", value); }
    QueryBuilder& like(const QString& column, const QString& pattern) { return filter(column, "like", pattern); }
    QueryBuilder& ilike(const QString& column, const QString& pattern) { return filter(column, "ilike", pattern); }
    QueryBuilder& inList(const QString& column, const QJsonArray& values);
    QueryBuilder& notInList(const QString& column, const QJsonArray& values);
    QueryBuilder& isNull(const QString& column);
    QueryBuilder& isNotNull(const QString& column);
    // The negation of one operator: not_("status", "eq", "x") gives status=not.eq.x.
    QueryBuilder& not_(const QString& column, const QString& op, const QJsonValue& value);
    // Alternatives in the interface's own syntax: or_("status.eq.a,status.eq.b").
    QueryBuilder& or_(const QString& alternatives);
    QueryBuilder& filter(const QString& column, const char* op, const QJsonValue& value);

    // An order without a direction is descending with nulls last.
    QueryBuilder& order(const QString& column, bool ascending = false, bool nullsFirst = false);
    QueryBuilder& limit(qint64 count);
    QueryBuilder& range(qint64 from, qint64 to);
    QueryBuilder& exactCount();

    // Terminal steps: each sends the request.
    QCoro::Task<QueryResult> execute() const;
    QCoro::Task<QJsonArray> rows() const;
    // Exactly one row, else PostgrestException (code PGRST116).
    QCoro::Task<QJsonObject> single() const;
    // At most one row; none when nothing matches, PGRST116 when more do.
    QCoro::Task<std::optional<QJsonObject>> maybeSingle() const;

    const TableRequest& request() const { return m_request; }

    // The text a filter value takes on the wire.
    static QString valueText(const QJsonValue& value);
    // A list of values as "(a,b,...)", quoting values that hold separators.
    static QString listText(const QJsonArray& values);
    // Alternatives for or_(): `text` (its own wildcards taken as text) within
    // any of `columns`, case aside.
    static QString containsAnyOf(const QStringList& columns, const QString& text);

private:
    BackendClient* m_client;
    TableRequest m_request;
};

// Sends one table request (the request is copied into the coroutine).
QCoro::Task<QueryResult> runQuery(BackendClient* client, TableRequest request);
