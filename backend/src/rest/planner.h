#pragma once

#include "http/api_error.h"
#include "rest/read_request.h"
#include "rest/schema_cache.h"

#include <vector>

namespace backend::rest {

// A select tree checked against the catalogue: every name here is a real
// table or column, every embed a real foreign key.
struct PlanNode {
    struct Field {
        enum class Kind { Column, Embed };
        Kind kind = Kind::Column;
        QString key;       // JSON key
        QString column;
        QString cast;
        int embed = -1;    // index into embeds
        JsonPath path;     // of a column: data->a->>b
    };

    const TableInfo* table = nullptr;
    QString key;                 // JSON key in the parent
    bool toMany = false;
    bool inner = false;
    bool countOnly = false;      // select=count / rel(count)
    QStringList parentColumns;   // join: this.childColumns[i] = parent.parentColumns[i]
    QStringList childColumns;
    QList<Field> fields;
    std::vector<PlanNode> embeds;
    NodeOptions options;

    bool hasInnerEmbed() const;
};

// Checks names, resolves embeds (with !hint) and attaches the options of each
// level. Throws ApiError with the hosted interface's codes.
PlanNode planRead(const SchemaCache& schema, const TableRequest& request);
// The same for rows shaped like table that come from elsewhere (a procedure's result).
PlanNode planRead(const SchemaCache& schema, const TableInfo& table, const TableRequest& request);

// Checks the filters of a table (for update and delete, where embeds play no part).
void checkConditions(const TableInfo& table, const QList<Condition>& conditions);

// Filter values and written values of a table's timestamptz columns that name
// no zone are the firm's wall time: they are given its offset before the
// database (whose session zone may be anything) reads them.
void zoneInstantFilters(const TableInfo& table, QList<Condition>& conditions);
QByteArray zoneInstantValues(const TableInfo& table, const QByteArray& bodyJson);

ApiError unknownColumn(const TableInfo& table, const QString& column);
ApiError unknownTable(const QString& table);

} // namespace backend::rest
