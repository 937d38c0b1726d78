#include "rest/sql_builder.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace backend::rest {

namespace {

QByteArray q(const QString& name) { return quoteIdentifier(name); }
QByteArray tableRef(const TableInfo& t) { return "\"public\"." + q(t.name); }
// Where reads take the table's rows from: its reader when it has one.
QByteArray readRef(const TableInfo& t)
{
    return t.reader.isEmpty() ? tableRef(t) : "\"logic\"." + q(t.reader) + "()";
}

// JSON as the database writes it: escapes for the quote, the backslash and
// control characters, everything else as it is.
void appendJsonString(QByteArray& out, QByteArrayView text)
{
    static const char hex[] = "0123456789abcdef";
    out.append('"');
    qsizetype plain = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uchar c = uchar(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text.sliced(plain, i - plain));
        plain = i + 1;
        switch (c) {
        case '"': out.append("\\\"", 2); break;
        case '\\': out.append("\\\\", 2); break;
        case '\b': out.append("\\b", 2); break;
        case '\f': out.append("\\f", 2); break;
        case '\n': out.append("\\n", 2); break;
        case '\r': out.append("\\r", 2); break;
        case '\t': out.append("\\t", 2); break;
        default: {
            const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            out.append(escaped, 6);
        }
        }
    }
    out.append(text.sliced(plain));
    out.append('"');
}

// The database writes a number unquoted only when it is a JSON number (not NaN or Infinity).
bool isJsonNumber(QByteArrayView t)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    auto digits = [&] {
        const qsizetype from = i;
        while (i < n && t[i] >= '0' && t[i] <= '9')
            ++i;
        return i > from;
    };
    if (i < n && t[i] == '-')
        ++i;
    if (i < n && t[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < n && t[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == n;
}

// ISO "2024-05-01 10:00:00.5+03" as JSON writes it: "2024-05-01T10:00:00.5+03:00".
void appendJsonTimestamp(QByteArray& out, QByteArrayView text, bool withZone)
{
    const qsizetype space = text.indexOf(' ');
    if (space < 0 || space + 1 >= text.size() || text[space + 1] < '0' || text[space + 1] > '9') {
        appendJsonString(out, text);  // infinity, -infinity
        return;
    }
    out.append('"');
    out.append(text.first(space));
    out.append('T');
    QByteArrayView rest = text.sliced(space + 1);
    QByteArrayView era;
    if (rest.endsWith(" BC")) {
        era = rest.last(3);
        rest.chop(3);
    }
    out.append(rest);
    if (withZone) {
        // the zone: +HH, +HH:MM or +HH:MM:SS; JSON always has the minutes
        const qsizetype sign = std::max(rest.lastIndexOf('+'), rest.lastIndexOf('-'));
        if (sign >= 0 && rest.size() - sign == 3)
            out.append(":00", 3);
    }
    out.append(era);
    out.append('"');
}

// Column types whose text form the rows can carry straight into JSON; any
// other type (arrays, enums, domains, composites) is written by the database.
std::optional<JsonKind> plainKind(const QString& type, bool isoDates)
{
    auto is = [&type](const char* name) {
        const qsizetype n = qsizetype(qstrlen(name));
        return type.startsWith(QLatin1String(name)) && (type.size() == n || type[n] == QLatin1Char('('));
    };
    if (is("text") || is("character varying") || is("character") || is("uuid"))
        return JsonKind::String;
    if (is("integer") || is("bigint") || is("smallint") || is("numeric") || is("real") || is("double precision"))
        return JsonKind::Number;
    if (is("boolean"))
        return JsonKind::Boolean;
    if (is("json") || is("jsonb"))
        return JsonKind::Raw;
    if (isoDates && is("date"))
        return JsonKind::String;
    if (isoDates && is("timestamp with time zone"))
        return JsonKind::TimestampTz;
    if (isoDates && is("timestamp without time zone"))
        return JsonKind::Timestamp;
    return std::nullopt;
}

QByteArray jsonKey(const QString& key)
{
    QByteArray out;
    appendJsonString(out, key.toUtf8());
    out.append(':');
    return out;
}

class Builder {
public:
    // Set for the top level of a read whose rows are written in C++: how to
    // write each column, and whether dates are in ISO form.
    QList<RowColumn>* plainRows = nullptr;
    bool isoDates = false;

    PgParams params;

    QByteArray param(const QString& value)
    {
        params.append(value.toUtf8());
        return "$" + QByteArray::number(params.size());
    }

    QByteArray alias(char prefix) { return QByteArray(1, prefix) + QByteArray::number(++m_counter); }

    QByteArray condition(const Condition& c, const QByteArray& a)
    {
        QByteArray sql;
        if (c.kind != Condition::Kind::Leaf) {
            if (c.children.isEmpty()) {
                sql = c.kind == Condition::Kind::And ? "true" : "false";
            } else {
                QList<QByteArray> parts;
                for (const Condition& child : c.children)
                    parts.append(condition(child, a));
                sql = "(" + parts.join(c.kind == Condition::Kind::And ? " AND " : " OR ") + ")";
            }
        } else {
            const QByteArray col = a + "." + q(c.column);
            const QString& op = c.op;
            if (op == QLatin1String("eq"))
                sql = col + " = " + param(c.value);
            else if (op == QLatin1String("neq"))
                sql = col + " <> " + param(c.value);
            else if (op == QLatin1String("gt"))
                sql = col + " > " + param(c.value);
            else if (op == QLatin1String("gte"))
                sql = col + " >= " + param(c.value);
            else if (op == QLatin1String("lt"))
                sql = col + " < " + param(c.value);
            else if (op == QLatin1String("lte"))
                sql = col + " <= " + param(c.value);
            else if (op == QLatin1String("like"))
                sql = col + " LIKE " + param(c.value);
            else if (op == QLatin1String("ilike"))
                sql = col + " ILIKE " + param(c.value);
            else if (op == QLatin1String("match"))
                sql = col + " ~ " + param(c.value);
            else if (op == QLatin1String("imatch"))
                sql = col + " ~* " + param(c.value);
            else if (op == QLatin1String("isdistinct"))
                sql = col + " IS DISTINCT FROM " + param(c.value);
            else if (op == QLatin1String("cs"))
                sql = col + " @> " + param(c.value);
            else if (op == QLatin1String("cd"))
                sql = col + " <@ " + param(c.value);
            else if (op == QLatin1String("ov"))
                sql = col + " && " + param(c.value);
            else if (op == QLatin1String("is")) {
                // the value is one of four words, checked by the parser
                static const QHash<QString, QByteArray> words{
                    {"null", "NULL"}, {"true", "TRUE"}, {"false", "FALSE"}, {"unknown", "UNKNOWN"}};
                sql = col + " IS " + words.value(c.value, "NULL");
            } else if (op == QLatin1String("in")) {
                if (c.values.isEmpty()) {
                    sql = "false";
                } else {
                    QList<QByteArray> ps;
                    for (const QString& v : c.values)
                        ps.append(param(v));
                    sql = col + " IN (" + ps.join(", ") + ")";
                }
            }
        }
        return c.negate ? "NOT (" + sql + ")" : sql;
    }

    QList<QByteArray> conditions(const QList<Condition>& list, const QByteArray& a)
    {
        QList<QByteArray> out;
        for (const Condition& c : list)
            out.append(condition(c, a));
        return out;
    }

    static QByteArray orderBy(const QList<OrderTerm>& order, const QByteArray& a)
    {
        if (order.isEmpty())
            return {};
        QList<QByteArray> terms;
        for (const OrderTerm& o : order) {
            QByteArray t = a + "." + q(o.column) + (o.descending ? " DESC" : " ASC");
            if (o.nullsFirst)
                t += *o.nullsFirst ? " NULLS FIRST" : " NULLS LAST";
            terms.append(t);
        }
        return " ORDER BY " + terms.join(", ");
    }

    static QByteArray range(const NodeOptions& options)
    {
        QByteArray out;
        if (options.limit)
            out += " LIMIT " + QByteArray::number(*options.limit);
        if (options.offset)
            out += " OFFSET " + QByteArray::number(*options.offset);
        return out;
    }

    struct RowsOptions {
        bool applyOptions = true;  // filters, order and range of the node
        bool applyRange = true;
    };

    // SELECT producing one row per result row, columns named by JSON keys.
    // join: conditions tying this level to its parent (already aliased).
    QByteArray rows(const PlanNode& node, const QByteArray& source, const std::function<QList<QByteArray>(const QByteArray&)>& join,
                    RowsOptions opts)
    {
        // only the top level: embeds are built as JSON by the database
        QList<RowColumn>* plain = std::exchange(plainRows, nullptr);
        const QByteArray a = alias('t');
        QList<QByteArray> where = join ? join(a) : QList<QByteArray>{};
        if (opts.applyOptions)
            where += conditions(node.options.filters, a);
        const QByteArray order = opts.applyOptions ? orderBy(node.options.order, a) : QByteArray();
        const QByteArray limits = opts.applyOptions && opts.applyRange ? range(node.options) : QByteArray();

        QList<QByteArray> fields;
        QList<QByteArray> laterals;
        QList<QByteArray> innerChecks;
        for (const PlanNode::Field& f : node.fields) {
            if (f.kind == PlanNode::Field::Kind::Column) {
                QByteArray expr = a + "." + q(f.column);
                if (!f.cast.isEmpty())
                    expr = "(" + expr + ")::" + f.cast.toUtf8();  // cast names come from a fixed list
                std::optional<JsonKind> kind;
                if (plain && f.cast.isEmpty()) {
                    const auto index = node.table->columnIndex.constFind(f.column);
                    if (index != node.table->columnIndex.constEnd())
                        kind = plainKind(node.table->columns[*index].type, isoDates);
                }
                if (plain && !kind) {
                    expr = "to_json(" + expr + ")";
                    kind = JsonKind::Raw;
                }
                if (plain)
                    plain->append({jsonKey(f.key), *kind});
                if (!f.cast.isEmpty() || f.key != f.column || plain)
                    expr += " AS " + q(f.key);
                fields.append(expr);
                continue;
            }
            if (plain)
                plain->append({jsonKey(f.key), JsonKind::Raw});
            const PlanNode& child = node.embeds[size_t(f.embed)];
            const QByteArray e = alias('e');
            laterals.append(lateral(child, a, e));
            if (child.toMany || child.countOnly) {
                fields.append(child.countOnly ? e + ".j AS " + q(f.key)
                                              : "coalesce(" + e + ".j, '[]'::json) AS " + q(f.key));
                if (child.inner && !child.countOnly)
                    innerChecks.append(e + ".j IS NOT NULL");
            } else {
                fields.append(e + ".j AS " + q(f.key));
            }
        }
        if (fields.isEmpty()) {
            fields.append("NULL AS \"_\"");  // only filters were asked for
            if (plain)
                plain->append({jsonKey(QStringLiteral("_")), JsonKind::Raw});
        }

        const QByteArray select = "SELECT " + fields.join(", ");
        QByteArray sql;
        if (node.hasInnerEmbed()) {
            // the inner embeds decide which rows count, so range comes after them
            where += innerChecks;
            sql = select + " FROM " + source + " AS " + a + " " + laterals.join(" ") +
                  (where.isEmpty() ? QByteArray() : " WHERE " + where.join(" AND ")) + order + limits;
        } else {
            const QByteArray base = "(SELECT " + a + ".* FROM " + source + " AS " + a +
                                    (where.isEmpty() ? QByteArray() : " WHERE " + where.join(" AND ")) + order +
                                    limits + ")";
            sql = select + " FROM " + base + " AS " + a + " " + laterals.join(" ") + order;
        }
        return sql;
    }

    QByteArray lateral(const PlanNode& child, const QByteArray& parentAlias, const QByteArray& e)
    {
        auto join = [&child, parentAlias](const QByteArray& childAlias) {
            QList<QByteArray> conds;
            for (int i = 0; i < child.childColumns.size(); ++i)
                conds.append(childAlias + "." + q(child.childColumns[i]) + " = " + parentAlias + "." +
                             q(child.parentColumns[i]));
            return conds;
        };
        if (child.countOnly) {
            const QByteArray c = alias('t');
            QList<QByteArray> where = join(c) + conditions(child.options.filters, c);
            return "LEFT JOIN LATERAL (SELECT json_build_array(json_build_object('count', count(*))) AS j FROM " +
                   readRef(*child.table) + " AS " + c + " WHERE " + where.join(" AND ") + ") AS " + e + " ON true";
        }
        const QByteArray s = alias('s');
        const QByteArray inner = rows(child, readRef(*child.table), join, {});
        if (child.toMany)
            return "LEFT JOIN LATERAL (SELECT json_agg(" + s + ") AS j FROM (" + inner + ") AS " + s + ") AS " + e +
                   " ON true";
        return QByteArray(child.inner ? "JOIN" : "LEFT JOIN") + " LATERAL (SELECT row_to_json(" + s + ") AS j FROM (" +
               inner + ") AS " + s + ") AS " + e + " ON true";
    }

private:
    int m_counter = 0;
};

QByteArray wrap(const QByteArray& rows, bool single)
{
    if (single)
        return "SELECT CASE WHEN count(*) = 1 THEN (json_agg(_r) -> 0)::text END, count(*) FROM (" + rows + ") AS _r";
    return "SELECT coalesce(json_agg(_r), '[]')::text, count(*) FROM (" + rows + ") AS _r";
}

} // namespace

BuiltQuery buildRead(const PlanNode& root, bool single, bool isoDates)
{
    Builder b;
    if (root.countOnly) {
        QList<QByteArray> where = b.conditions(root.options.filters, "t0");
        QByteArray sql = "SELECT json_build_array(json_build_object('count', count(*)))::text, 1 FROM " +
                         readRef(*root.table) + " AS t0" + (where.isEmpty() ? QByteArray() : " WHERE " + where.join(" AND "));
        if (single)
            sql = "SELECT json_build_object('count', count(*))::text, 1 FROM " + readRef(*root.table) + " AS t0" +
                  (where.isEmpty() ? QByteArray() : " WHERE " + where.join(" AND "));
        return {sql, b.params};
    }
    // The rows come back as they are and are written into JSON here: the
    // database's json_agg looks up each column's type again for every row.
    QList<RowColumn> columns;
    b.plainRows = &columns;
    b.isoDates = isoDates;
    const QByteArray rows = b.rows(root, readRef(*root.table), nullptr, {});
    return {rows, b.params, false, columns};
}

QByteArray rowsJson(const PgResult& rows, const QList<RowColumn>& columns, bool single)
{
    const int count = rows.rows();
    if (single && count != 1)
        return {};
    QByteArray out;
    qsizetype size = 2;
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < columns.size(); ++c)
            size += columns[c].key.size() + rows.view(r, c).size() + 4;
    out.reserve(size + qsizetype(count) * 8);
    if (!single)
        out.append('[');
    for (int r = 0; r < count; ++r) {
        if (r > 0)
            out.append(", \n ", 4);  // json_agg's separator between objects
        out.append('{');
        for (int c = 0; c < columns.size(); ++c) {
            if (c > 0)
                out.append(',');
            out.append(columns[c].key);
            if (rows.isNull(r, c)) {
                out.append("null", 4);
                continue;
            }
            const QByteArrayView value = rows.view(r, c);
            switch (columns[c].kind) {
            case JsonKind::String:
                appendJsonString(out, value);
                break;
            case JsonKind::Number:
                if (isJsonNumber(value))
                    out.append(value);
                else
                    appendJsonString(out, value);
                break;
            case JsonKind::Boolean:
                out.append(value == "t" ? QByteArrayView("true") : QByteArrayView("false"));
                break;
            case JsonKind::Raw:
                out.append(value);
                break;
            case JsonKind::Timestamp:
            case JsonKind::TimestampTz:
                appendJsonTimestamp(out, value, columns[c].kind == JsonKind::TimestampTz);
                break;
            }
        }
        out.append('}');
    }
    if (!single)
        out.append(']');
    return out;
}

BuiltQuery buildCount(const PlanNode& root)
{
    Builder b;
    const QByteArray rows = b.rows(root, readRef(*root.table), nullptr, {true, false});
    return {"SELECT count(*) FROM (" + rows + ") AS _c", b.params};
}

BuiltQuery buildWrite(const WriteChange& change, const PlanNode* representation, bool single)
{
    Builder b;
    const TableInfo& t = *change.table;
    QByteArray write;
    switch (change.kind) {
    case WriteChange::Kind::Insert: {
        QList<QByteArray> cols, picks;
        for (const QString& c : change.columns) {
            cols.append(q(c));
            picks.append("_b." + q(c));
        }
        if (change.columns.isEmpty()) {
            write = "INSERT INTO " + tableRef(t) + " AS t0 DEFAULT VALUES";  // one row of defaults: {}
        } else {
            const QByteArray body = b.param(QString::fromUtf8(change.bodyJson));
            write = "INSERT INTO " + tableRef(t) + " AS t0 (" + cols.join(", ") + ") SELECT " + picks.join(", ") +
                    " FROM json_populate_recordset(NULL::" + tableRef(t) + ", " + body + "::json) AS _b";
        }
        if (change.mergeDuplicates || change.ignoreDuplicates) {
            QList<QByteArray> target;
            for (const QString& c : change.conflictColumns)
                target.append(q(c));
            write += " ON CONFLICT" + (target.isEmpty() ? QByteArray() : " (" + target.join(", ") + ")");
            if (change.ignoreDuplicates || change.columns.isEmpty()) {
                write += " DO NOTHING";
            } else {
                QList<QByteArray> sets;
                for (const QString& c : change.columns)
                    sets.append(q(c) + " = EXCLUDED." + q(c));
                write += " DO UPDATE SET " + sets.join(", ");
            }
        }
        break;
    }
    case WriteChange::Kind::Update: {
        QList<QByteArray> sets;
        for (const QString& c : change.columns)
            sets.append(q(c) + " = _b." + q(c));
        const QByteArray body = b.param(QString::fromUtf8(change.bodyJson));
        QList<QByteArray> where = b.conditions(change.filters, "t0");
        write = "UPDATE " + tableRef(t) + " AS t0 SET " + sets.join(", ") + " FROM json_populate_record(NULL::" +
                tableRef(t) + ", " + body + "::json) AS _b" +
                (where.isEmpty() ? QByteArray() : " WHERE " + where.join(" AND "));
        break;
    }
    case WriteChange::Kind::Delete: {
        QList<QByteArray> where = b.conditions(change.filters, "t0");
        write = "DELETE FROM " + tableRef(t) + " AS t0" + (where.isEmpty() ? QByteArray() : " WHERE " + where.join(" AND "));
        break;
    }
    }
    if (!representation)
        return {write, b.params, true};  // no RETURNING: rows the caller may not read back are fine
    const QByteArray rows = b.rows(*representation, "pgrst_source", nullptr, {false, false});
    return {"WITH pgrst_source AS (" + write + " RETURNING t0.*) " + wrap(rows, single), b.params};
}

} // namespace backend::rest
