#pragma once

#include "db/pg.h"
#include "rest/json_rows.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace backend {

struct ForeignKey {
    QString name;             // constraint name, such as buildings_manager_id_fkey
    QString table;            // referencing table
    QStringList columns;
    QString refTable;         // referenced table
    QStringList refColumns;
};

struct ColumnInfo {
    QString name;
    QString type;             // format_type() text, such as "timestamp with time zone"
    bool notNull = false;
    bool hasDefault = false;
    ColumnJson json;                       // how reads write its text form into JSON
    QByteArray jsonKey;                    // "name":
};

struct TableInfo {
    QString name;
    QList<ColumnInfo> columns;        // in table order
    QHash<QString, int> columnIndex;
    QStringList primaryKey;
    QList<QStringList> uniqueKeys;    // primary key included
    QList<ForeignKey> outgoing;       // this table references others
    QList<ForeignKey> incoming;       // others reference this table
    // Reads go through logic.<name>() when that function returns the table's
    // rows (a reader that hides columns row rules cannot); empty: the table.
    QString reader;

    bool hasColumn(const QString& column) const { return columnIndex.contains(column); }
    bool isUnique(const QStringList& columns) const;
};

struct FunctionArg {
    QString name;
    QString type;
    bool hasDefault = false;
};

struct FunctionInfo {
    QString name;
    QList<FunctionArg> args;          // input arguments in order
    QString returnType;
    bool returnsSet = false;
    bool returnsComposite = false;    // a row (table type, record or OUT parameters)
    bool returnsVoid = false;
    bool readOnly = false;            // declared STABLE or IMMUTABLE
    // The columns of a row it returns: the table whose rows they are (so
    // embeds follow its foreign keys), or its own (OUT or TABLE parameters,
    // a composite type). Null for other results.
    QString resultTable;
    std::shared_ptr<const TableInfo> resultColumns;
};

// Tables, columns, keys and procedures of the public schema, read from the
// catalogue. Identifiers in requests are checked against it; nothing else
// reaches the SQL as a name.
class SchemaCache {
public:
    static std::shared_ptr<const SchemaCache> load(PgConnection& connection);

    const TableInfo* table(const QString& name) const;
    // Different for every catalogue read (for caches of what was built from one).
    quint64 serial() const { return m_serial; }
    QList<const FunctionInfo*> functions(const QString& name) const;
    // The shape of the rows a procedure returns, as a table's; null when they are none.
    const TableInfo* resultShape(const FunctionInfo& function) const;

private:
    quint64 m_serial = 0;
    QHash<QString, TableInfo> m_tables;
    QHash<QString, QList<FunctionInfo>> m_functions;
};

} // namespace backend
