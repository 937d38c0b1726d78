/*
 * Runs one catalogue query and turns the JSON document it returns into lookup tables for the
 * public schema. load() fills a new object in a fixed order: tables first, then readers, columns
 * and constraints, which attach to tables already inserted, and last functions, which are stored
 * by name. Callers get the object as const, so nothing moves after loading. table() and
 * functions() return pointers into it and resultShape() returns one into it or into the given
 * function, so these last only while their owner is kept alive.
 */
#include "rest/schema_cache.h"

#include <atomic>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace backend {

namespace {
// Everything comes back as one JSON value, so all sections describe the catalogue in a single
// statement. Each coalesce keeps an empty section an array. The LEFT JOIN on ft leaves ref_table
// null when a key points outside the listed tables. proargtypes counts from 0 while proargnames
// counts from 1, hence i - 1 for the type. proallargtypes is null when a function has input
// arguments only, and args_all is then null too.
const char* kCatalogueQuery = R"SQL(
WITH tabs AS (
    SELECT c.oid, c.relname
    FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
    WHERE n.nspname = 'public' AND c.relkind IN ('r', 'v', 'm', 'p', 'f')
),
cols AS (
    SELECT t.relname AS table, a.attname AS name, format_type(a.atttypid, a.atttypmod) AS type,
           a.attnotnull AS not_null, a.atthasdef AS has_default, a.attnum
    FROM tabs t JOIN pg_attribute a ON a.attrelid = t.oid
    WHERE a.attnum > 0 AND NOT a.attisdropped
),
cons AS (
    SELECT con.conname AS name, con.contype::text AS kind, t.relname AS table, ft.relname AS ref_table,
           (SELECT json_agg(a.attname ORDER BY k.ord) FROM unnest(con.conkey) WITH ORDINALITY k(num, ord)
              JOIN pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = k.num) AS columns,
           (SELECT json_agg(a.attname ORDER BY k.ord) FROM unnest(con.confkey) WITH ORDINALITY k(num, ord)
              JOIN pg_attribute a ON a.attrelid = con.confrelid AND a.attnum = k.num) AS ref_columns
    FROM pg_constraint con JOIN tabs t ON t.oid = con.conrelid
    LEFT JOIN tabs ft ON ft.oid = con.confrelid
    WHERE con.contype IN ('p', 'u', 'f')
),
funcs AS (
    SELECT p.proname AS name, p.proretset AS returns_set,
           format_type(p.prorettype, NULL) AS return_type,
           (rt.typtype = 'c' OR p.prorettype = 'record'::regtype) AS returns_composite,
           p.prorettype = 'void'::regtype AS returns_void,
           p.provolatile <> 'v' AS read_only,
           (SELECT c.relname FROM pg_class c JOIN pg_namespace cn ON cn.oid = c.relnamespace
             WHERE c.oid = rt.typrelid AND cn.nspname = 'public' AND c.relkind IN ('r', 'v', 'm', 'p', 'f')) AS result_table,
           (SELECT json_agg(json_build_object('name', a.attname, 'type', format_type(a.atttypid, a.atttypmod))
                            ORDER BY a.attnum)
              FROM pg_attribute a WHERE rt.typtype = 'c' AND a.attrelid = rt.typrelid AND a.attnum > 0
               AND NOT a.attisdropped) AS composite_columns,
           p.pronargdefaults AS n_defaults,
           (SELECT json_agg(json_build_object('name', coalesce(p.proargnames[i], ''),
                                              'type', format_type(p.proargtypes[i - 1], NULL)) ORDER BY i)
              FROM generate_series(1, p.pronargs) i) AS args_positional,
           (SELECT json_agg(json_build_object('name', coalesce(p.proargnames[i], ''), 'mode', p.proargmodes[i],
                                              'type', format_type(p.proallargtypes[i], NULL)) ORDER BY i)
              FROM generate_subscripts(p.proallargtypes, 1) i) AS args_all
    FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace JOIN pg_type rt ON rt.oid = p.prorettype
    WHERE n.nspname = 'public' AND p.prokind = 'f' AND p.prorettype <> 'trigger'::regtype
      AND p.prorettype <> 'event_trigger'::regtype
),
readers AS (
    SELECT t.relname FROM tabs t JOIN pg_class c ON c.oid = t.oid
    JOIN pg_proc p ON p.proname = t.relname AND p.prorettype = c.reltype AND p.proretset AND p.pronargs = 0
    JOIN pg_namespace pn ON pn.oid = p.pronamespace AND pn.nspname = 'logic'
)
SELECT json_build_object(
    'tables', (SELECT coalesce(json_agg(relname), '[]') FROM tabs),
    'readers', (SELECT coalesce(json_agg(relname), '[]') FROM readers),
    'columns', (SELECT coalesce(json_agg(c ORDER BY c.table, c.attnum), '[]') FROM cols c),
    'constraints', (SELECT coalesce(json_agg(k), '[]') FROM cons k),
    'functions', (SELECT coalesce(json_agg(f), '[]') FROM funcs f))::text
)SQL";

// Keeps the order of the array, which matters for keys because their columns pair up by position.
// A null or non-array value gives an empty list.
QStringList toStrings(const QJsonValue& value)
{
    QStringList out;
    for (const QJsonValue& v : value.toArray())
        out.append(v.toString());
    return out;
}
} // namespace

// Compares as sets, so column order and repeats do not matter. With a key (a, b), the list b, a
// matches, but a alone or a, b, c does not: a key contained in a longer list is not reported. A
// table without keys gives false.
bool TableInfo::isUnique(const QStringList& columns) const
{
    const QSet<QString> wanted(columns.begin(), columns.end());
    for (const QStringList& key : uniqueKeys)
        if (QSet<QString>(key.begin(), key.end()) == wanted)
            return true;
    return false;
}

std::shared_ptr<const SchemaCache> SchemaCache::load(PgConnection& connection)
{
    const QByteArray json = connection.exec(kCatalogueQuery).scalar();
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    auto cache = std::make_shared<SchemaCache>();
    // Shared by the whole process and atomic, so loads running at the same time still get
    // different numbers. The first load gets 1; 0 stays the mark of an object that was never
    // loaded.
    static std::atomic<quint64> serials{0};
    cache->m_serial = ++serials;

    // Tables must be in place before the next three sections, which look them up and skip what
    // they do not find.
    for (const QJsonValue& name : root.value("tables").toArray()) {
        TableInfo info;
        info.name = name.toString();
        cache->m_tables.insert(info.name, info);
    }
    // The query matches readers by a function name equal to the table name, so the table's own
    // name serves as the reader's.
    for (const QJsonValue& name : root.value("readers").toArray()) {
        auto it = cache->m_tables.find(name.toString());
        if (it != cache->m_tables.end())
            it->reader = it->name;
    }
    for (const QJsonValue& v : root.value("columns").toArray()) {
        const QJsonObject c = v.toObject();
        auto it = cache->m_tables.find(c.value("table").toString());
        if (it == cache->m_tables.end())
            continue;
        // The query sorts by table and attnum, so appending keeps the table order.
        ColumnInfo column{c.value("name").toString(), c.value("type").toString(), c.value("not_null").toBool(),
                          c.value("has_default").toBool()};
        column.json = columnJsonOf(column.type);
        column.jsonKey = jsonKey(column.name);
        // The index is the list size before the append: the first column gets 0. Swapping these
        // two lines would shift every index by one.
        it->columnIndex.insert(column.name, int(it->columns.size()));
        it->columns.append(column);
    }
    for (const QJsonValue& v : root.value("constraints").toArray()) {
        const QJsonObject k = v.toObject();
        const QString kind = k.value("kind").toString();
        const QString table = k.value("table").toString();
        auto it = cache->m_tables.find(table);
        if (it == cache->m_tables.end())
            continue;
        const QStringList columns = toStrings(k.value("columns"));
        // A primary key goes into both members, so isUnique() needs to look at uniqueKeys only.
        if (kind == QLatin1String("p")) {
            it->primaryKey = columns;
            it->uniqueKeys.append(columns);
        } else if (kind == QLatin1String("u")) {
            it->uniqueKeys.append(columns);
        } else if (kind == QLatin1String("f")) {
            const QString refTable = k.value("ref_table").toString();
            // The contains() test also keeps the operator[] below from inserting an empty table
            // under an unknown name.
            if (refTable.isEmpty() || !cache->m_tables.contains(refTable))
                continue;  // references outside the public schema are not embeddable
            // columns[i] refers to refColumns[i]; the query orders both lists by their position in
            // the constraint.
            ForeignKey fk{k.value("name").toString(), table, columns, refTable, toStrings(k.value("ref_columns"))};
            it->outgoing.append(fk);
            // Both ends hold a copy of the key, so embeds can be found from either side. A table
            // that references itself has it in both of its lists.
            cache->m_tables[refTable].incoming.append(fk);
        }
    }
    for (const QJsonValue& v : root.value("functions").toArray()) {
        const QJsonObject f = v.toObject();
        FunctionInfo info;
        info.name = f.value("name").toString();
        info.returnType = f.value("return_type").toString();
        info.returnsSet = f.value("returns_set").toBool();
        info.returnsComposite = f.value("returns_composite").toBool();
        info.returnsVoid = f.value("returns_void").toBool();
        info.readOnly = f.value("read_only").toBool();
        info.resultTable = f.value("result_table").toString();
        const QJsonArray all = f.value("args_all").toArray();
        QList<QJsonObject> outColumns;  // OUT and TABLE parameters
        bool tableColumns = false;
        // An empty list means there are input arguments only, and these are then read from
        // args_positional.
        if (!all.isEmpty()) {
            for (const QJsonValue& a : all) {
                const QJsonObject arg = a.toObject();
                const QString mode = arg.value("mode").toString();
                // An INOUT argument (b) counts on both sides. For f(IN x, INOUT y, OUT z) the
                // inputs are x and y, and the output columns are y and z.
                if (mode == QLatin1String("i") || mode == QLatin1String("b") || mode == QLatin1String("v"))
                    info.args.append({arg.value("name").toString(), arg.value("type").toString(), false});
                if (mode == QLatin1String("t") || mode == QLatin1String("o") || mode == QLatin1String("b"))
                    outColumns.append(arg);
                if (mode == QLatin1String("t") || mode == QLatin1String("o"))
                    info.returnsComposite = true;
                tableColumns = tableColumns || mode == QLatin1String("t");
            }
        } else {
            for (const QJsonValue& a : f.value("args_positional").toArray()) {
                const QJsonObject arg = a.toObject();
                info.args.append({arg.value("name").toString(), arg.value("type").toString(), false});
            }
        }
        // the columns of its rows: its composite type's, else its TABLE or OUT
        // parameters when they make a row (one OUT parameter is a plain value)
        QList<QJsonObject> columns;
        for (const QJsonValue& c : f.value("composite_columns").toArray())
            columns.append(c.toObject());
        // RETURNS TABLE makes a row even with one column, while OUT parameters need at least two.
        // TABLE(x int) gives one column here; a single OUT x gives none.
        if (columns.isEmpty() && (tableColumns || outColumns.size() > 1))
            columns = outColumns;
        // Rows of a known table take that table's shape in resultShape(). The shape built here has
        // columns but no keys, so it offers no foreign keys to follow.
        if (!columns.isEmpty() && info.resultTable.isEmpty()) {
            auto shape = std::make_shared<TableInfo>();
            shape->name = info.name;
            for (const QJsonObject& c : columns) {
                ColumnInfo column{c.value("name").toString(), c.value("type").toString()};
                column.json = columnJsonOf(column.type);
                column.jsonKey = jsonKey(column.name);
                shape->columnIndex.insert(column.name, int(shape->columns.size()));
                shape->columns.append(column);
            }
            info.resultColumns = std::move(shape);
        }
        // PostgreSQL allows defaults on the last input arguments only. With 3 arguments and 1
        // default the loop starts at 2 and marks the third. The check on i covers a count of
        // defaults larger than the list.
        const int defaults = f.value("n_defaults").toInt();
        for (int i = int(info.args.size()) - defaults; i < info.args.size(); ++i)
            if (i >= 0)
                info.args[i].hasDefault = true;
        // Overloads share a name, so each name holds a list.
        cache->m_functions[info.name].append(info);
    }
    return cache;
}

// Gives null for an unknown name, which is how callers learn that a requested table does not
// exist.
const TableInfo* SchemaCache::table(const QString& name) const
{
    auto it = m_tables.constFind(name);
    return it == m_tables.constEnd() ? nullptr : &it.value();
}

// A function row that belongs to a table wins over its own columns. When neither is set, get() on
// the empty pointer gives null.
const TableInfo* SchemaCache::resultShape(const FunctionInfo& function) const
{
    if (!function.resultTable.isEmpty())
        return table(function.resultTable);
    return function.resultColumns.get();
}

// Returns all overloads of a name, or an empty list. The loop variable is a reference, so the
// addresses are those of the stored entries and not of copies.
QList<const FunctionInfo*> SchemaCache::functions(const QString& name) const
{
    QList<const FunctionInfo*> out;
    auto it = m_functions.constFind(name);
    if (it != m_functions.constEnd())
        for (const FunctionInfo& f : it.value())
            out.append(&f);
    return out;
}

} // namespace backend
