/*
 * Writes the SQL text and its bound values for reads, counts, CSV output and changes, starting
 * from a plan tree. Each build function uses one Builder, whose parameter list and alias counter
 * are shared by all levels of the statement, so numbers and aliases stay unique. rows() writes one
 * level and calls lateral() for its embeds, which calls rows() again for the child. Filter values
 * and JSON path keys become $n placeholders, while table and column names are quoted. Text and
 * parameters belong together: params is complete only once all the text has been built.
 */
#include "rest/sql_builder.h"

#include <utility>

namespace backend::rest {

namespace {

QByteArray q(const QString& name) { return quoteIdentifier(name); }
// Changes name the table itself through this; reads go through readRef() and may land on the
// reader.
QByteArray tableRef(const TableInfo& t) { return "\"public\"." + q(t.name); }
// Where reads take the table's rows from: its reader when it has one.
QByteArray readRef(const TableInfo& t)
{
    return t.reader.isEmpty() ? tableRef(t) : "\"logic\"." + q(t.reader) + "()";
}

// Holds the state of one statement and must not be reused for a second one, since parameter
// numbers and aliases continue from the last call.
class Builder {
public:
    Builder() = default;
    // The source's SQL already contains placeholders from $1 on, so its values must come first.
    // With two of them, the first value added here becomes $3.
    explicit Builder(const RowSource* source)
    {
        if (source)
            params = source->params;
    }
    // Set for the top level of a read whose rows are written in C++: how to
    // write each column, and whether dates are in ISO form.
    QList<RowColumn>* plainRows = nullptr;
    bool isoDates = false;

    PgParams params;

    // PostgreSQL counts placeholders from 1, so the size after the append is the number of the new
    // value. Equal values are not merged; each call adds one.
    QByteArray param(const QString& value)
    {
        params.append(value.toUtf8());
        return "$" + QByteArray::number(params.size());
    }

    // One counter serves all prefixes, giving names such as t1, e2, s3. It starts at 1, so the
    // fixed alias t0 used by the build functions cannot collide with these.
    QByteArray alias(char prefix) { return QByteArray(1, prefix) + QByteArray::number(++m_counter); }

    // a.col, and its JSON path with the keys bound: ->'k' (JSON), ->>'k' (text), ->0 (an array's element)
    QByteArray column(const QByteArray& a, const QString& name, const JsonPath& path)
    {
        QByteArray expr = a + "." + q(name);
        if (path.isEmpty())
            return expr;
        // The arrow operators take either an integer or a text, so the placeholder needs a cast to
        // pick one. A key that reads as an integer selects an array element. The path items, 0,
        // name on data becomes (t1."data" -> $1::text -> $2::int ->> $3::text).
        for (const JsonStep& step : path) {
            bool index = false;
            step.key.toInt(&index);
            expr += (step.asText ? " ->> " : " -> ") + param(step.key) + (index ? "::int" : "::text");
        }
        // The parentheses let a following operator or cast apply to the whole path and not to its
        // last key.
        return "(" + expr + ")";
    }

    // table: whose columns the conditions name (for their types)
    QByteArray condition(const Condition& c, const QByteArray& a, const TableInfo& table)
    {
        QByteArray sql;
        if (c.kind != Condition::Kind::Leaf) {
            // An empty group gets the neutral value of its operator: AND over nothing holds, OR
            // over nothing does not. Without this the text would be an empty pair of parentheses.
            if (c.children.isEmpty()) {
                sql = c.kind == Condition::Kind::And ? "true" : "false";
            } else {
                QList<QByteArray> parts;
                for (const Condition& child : c.children)
                    parts.append(condition(child, a, table));
                // Each group has its own parentheses, so nesting survives operator precedence. An
                // OR of a = 1 with an AND of b > 2 and c < 3 gives (a = $1 OR (b > $2 AND c <
                // $3)).
                sql = "(" + parts.join(c.kind == Condition::Kind::And ? " AND " : " OR ") + ")";
            }
        } else {
            const QByteArray col = column(a, c.column, c.path);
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
            else if (op == QLatin1String("fts") || op == QLatin1String("plfts") || op == QLatin1String("phfts") ||
                     op == QLatin1String("wfts")) {
                static const QHash<QString, QByteArray> parsers{{"fts", "to_tsquery"},
                                                                {"plfts", "plainto_tsquery"},
                                                                {"phfts", "phraseto_tsquery"},
                                                                {"wfts", "websearch_to_tsquery"}};
                // the configuration is a bound value read as one, never a name in the text
                const QByteArray config = c.config.isEmpty() ? QByteArray() : param(c.config) + "::regconfig, ";
                // a text (or JSON) column is searched as a document of the same configuration
                const int index = table.columnIndex.value(c.column, -1);
                // A path yields JSON, never a tsvector, whatever the column's type. A column
                // missing from the table has index -1 and is also wrapped in to_tsvector().
                const bool vector = c.path.isEmpty() && index >= 0 && table.columns[index].type == QLatin1String("tsvector");
                // The configuration is bound once and its placeholder used twice. A plfts filter
                // with a configuration on a text column gives to_tsvector($1::regconfig, col) @@
                // plainto_tsquery($1::regconfig, $2).
                const QByteArray document = vector ? col : "to_tsvector(" + config + col + ")";
                sql = document + " @@ " + parsers.value(op) + "(" + config + param(c.value) + ")";
            } else if (op == QLatin1String("is")) {
                // the value is one of four words, checked by the parser
                static const QHash<QString, QByteArray> words{
                    {"null", "NULL"}, {"true", "TRUE"}, {"false", "FALSE"}, {"unknown", "UNKNOWN"}};
                // IS takes a keyword and not a placeholder, so the word comes from the table
                // above. A value outside it turns into NULL and never reaches the text itself.
                sql = col + " IS " + words.value(c.value, "NULL");
            } else if (op == QLatin1String("in")) {
                // IN () is a syntax error in PostgreSQL; false says the same as an empty list,
                // that no row matches.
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
        // NOT must cover the whole expression, hence the parentheses. A comparison with a NULL
        // column stays unknown when negated, so such a row is left out by eq and by its negation
        // alike.
        return c.negate ? "NOT (" + sql + ")" : sql;
    }

    // The caller joins the parts with AND and leaves out WHERE when the list is empty.
    QList<QByteArray> conditions(const QList<Condition>& list, const QByteArray& a, const TableInfo& table)
    {
        QList<QByteArray> out;
        for (const Condition& c : list)
            out.append(condition(c, a, table));
        return out;
    }

    QByteArray orderBy(const QList<OrderTerm>& order, const QByteArray& a)
    {
        if (order.isEmpty())
            return {};
        QList<QByteArray> terms;
        for (const OrderTerm& o : order) {
            QByteArray t = column(a, o.column, o.path) + (o.descending ? " DESC" : " ASC");
            // Written only on request. Otherwise PostgreSQL's rule holds: nulls come last in
            // ascending order and first in descending order.
            if (o.nullsFirst)
                t += *o.nullsFirst ? " NULLS FIRST" : " NULLS LAST";
            terms.append(t);
        }
        return " ORDER BY " + terms.join(", ");
    }

    // The numbers go into the text directly instead of being bound. Limit and offset are
    // independent, and a limit of 0 is still written when it is set.
    static QByteArray range(const NodeOptions& options)
    {
        QByteArray out;
        if (options.limit)
            out += " LIMIT " + QByteArray::number(*options.limit);
        if (options.offset)
            out += " OFFSET " + QByteArray::number(*options.offset);
        return out;
    }

    // The default applies everything. Counting turns off the range only, and reading back a change
    // turns off both. applyRange has no effect when applyOptions is false.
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
        // The same alias names the row source inside the subselect and the subselect itself, so
        // conditions, fields and laterals can refer to it at either level.
        const QByteArray a = alias('t');
        // The top level has no parent and passes a null join.
        QList<QByteArray> where = join ? join(a) : QList<QByteArray>{};
        if (opts.applyOptions)
            where += conditions(node.options.filters, a, *node.table);
        const QByteArray order = opts.applyOptions ? orderBy(node.options.order, a) : QByteArray();
        const QByteArray limits = opts.applyOptions && opts.applyRange ? range(node.options) : QByteArray();

        QList<QByteArray> fields;
        QList<QByteArray> laterals;
        QList<QByteArray> innerChecks;
        for (const PlanNode::Field& f : node.fields) {
            if (f.kind == PlanNode::Field::Kind::Column) {
                QByteArray expr = column(a, f.column, f.path);
                if (!f.cast.isEmpty())
                    expr = "(" + expr + ")::" + f.cast.toUtf8();  // cast names come from a fixed list
                if (plain) {
                    // Decides who writes this value into JSON. The column's own setting is used
                    // only when no cast changes its type.
                    ColumnJson json;
                    const ColumnInfo* column = nullptr;
                    if (const auto index = node.table->columnIndex.constFind(f.column);
                        index != node.table->columnIndex.constEnd())
                        column = &node.table->columns[*index];
                    if (column && f.cast.isEmpty())
                        json = column->json;
                    if (!f.path.isEmpty() && f.cast.isEmpty())  // ->> gives text, -> JSON as it stands
                        json = {f.path.last().asText ? JsonKind::String : JsonKind::Raw, JsonKind::ByDatabase};
                    // Date values that need ISO form cannot be written from their text when the
                    // connection uses another style, so the column's setting is dropped for the
                    // default one.
                    if (!isoDates && needsIsoDates(json))
                        json = {};
                    // The database converts the value, and what arrives is finished JSON that must
                    // be copied unchanged; treating it as text would quote it a second time.
                    if (json.kind == JsonKind::ByDatabase) {
                        expr = "to_json(" + expr + ")";
                        json.kind = JsonKind::Raw;
                    }
                    // The list must get exactly one entry per selected field, in the same order,
                    // because the reader of the rows has only this list to interpret them. The key
                    // prepared in the schema cache is reused when the field is the plain column
                    // under its own name.
                    plain->append({column && f.key == f.column && f.path.isEmpty() ? column->jsonKey : jsonKey(f.key),
                                   json.kind, json.element});
                }
                // Column names become the JSON keys, so a renamed field or an expression needs its
                // alias. A bare column already has the right name.
                if (!f.cast.isEmpty() || f.key != f.column || !f.path.isEmpty() || plain)
                    expr += " AS " + q(f.key);
                fields.append(expr);
                continue;
            }
            if (plain)
                plain->append({jsonKey(f.key), JsonKind::Raw});
            const PlanNode& child = node.embeds[size_t(f.embed)];
            const QByteArray e = alias('e');
            laterals.append(lateral(child, a, e));
            // json_agg over no rows gives NULL, which becomes an empty array here. A count needs
            // no such step, as count(*) without grouping yields a row even for no matches.
            if (child.toMany || child.countOnly) {
                fields.append(child.countOnly ? e + ".j AS " + q(f.key)
                                              : "coalesce(" + e + ".j, '[]'::json) AS " + q(f.key));
                // For a list, the missing child shows as NULL in j, and the check drops the
                // parent. A single inner child needs no check, because lateral() joins it with
                // JOIN. A count drops no parents.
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
            // Filters, order and range run in a subselect before the embeds, so a limit of 20
            // means that each embed is worked out for at most 20 rows. A join need not keep the
            // order of its input, so the outer query repeats ORDER BY with the same placeholders.
            const QByteArray base = "(SELECT " + a + ".* FROM " + source + " AS " + a +
                                    (where.isEmpty() ? QByteArray() : " WHERE " + where.join(" AND ")) + order +
                                    limits + ")";
            sql = select + " FROM " + base + " AS " + a + " " + laterals.join(" ") + order;
        }
        return sql;
    }

    QByteArray lateral(const PlanNode& child, const QByteArray& parentAlias, const QByteArray& e)
    {
        // Column i of the child pairs with column i of the parent, so both lists must have the
        // same length. A key of two columns gives two conditions, joined with AND by the caller.
        auto join = [&child, parentAlias](const QByteArray& childAlias) {
            QList<QByteArray> conds;
            for (int i = 0; i < child.childColumns.size(); ++i)
                conds.append(childAlias + "." + q(child.childColumns[i]) + " = " + parentAlias + "." +
                             q(child.parentColumns[i]));
            return conds;
        };
        // Only the child's filters matter for a count; its order and range are not applied. WHERE
        // is written in any case, so the child must have at least one joining column.
        if (child.countOnly) {
            const QByteArray c = alias('t');
            QList<QByteArray> where = join(c) + conditions(child.options.filters, c, *child.table);
            return "LEFT JOIN LATERAL (SELECT json_build_array(json_build_object('count', count(*))) AS j FROM " +
                   readRef(*child.table) + " AS " + c + " WHERE " + where.join(" AND ") + ") AS " + e + " ON true";
        }
        // Naming the alias s as a value means the whole row, which json_agg and row_to_json turn
        // into objects keyed by column name.
        const QByteArray s = alias('s');
        const QByteArray inner = rows(child, readRef(*child.table), join, {});
        // The aggregate returns one row even without children, so the parent is kept here and
        // inner embeds are sorted out in rows().
        if (child.toMany)
            return "LEFT JOIN LATERAL (SELECT json_agg(" + s + ") AS j FROM (" + inner + ") AS " + s + ") AS " + e +
                   " ON true";
        // Without a matching child, LEFT JOIN keeps the parent with a NULL j, while JOIN removes
        // it.
        return QByteArray(child.inner ? "JOIN" : "LEFT JOIN") + " LATERAL (SELECT row_to_json(" + s + ") AS j FROM (" +
               inner + ") AS " + s + ") AS " + e + " ON true";
    }

private:
    int m_counter = 0;
};

// Returns the JSON text and the number of rows. For a single object the text is NULL unless there
// is exactly one row, and the count then tells none from several.
QByteArray wrap(const QByteArray& rows, bool single)
{
    if (single)
        return "SELECT CASE WHEN count(*) = 1 THEN (json_agg(_r) -> 0)::text END, count(*) FROM (" + rows + ") AS _r";
    return "SELECT coalesce(json_agg(_r), '[]')::text, count(*) FROM (" + rows + ") AS _r";
}

// A source takes the place of the table as a subselect; its placeholders are valid because the
// Builder started with its values.
QByteArray rootRef(const PlanNode& root, const RowSource* source)
{
    return source ? "(" + source->sql + ")" : readRef(*root.table);
}

} // namespace

BuiltQuery buildRead(const PlanNode& root, bool single, bool isoDates, const RowSource* source)
{
    Builder b(source);
    // A count at the top level applies the filters but no order or range. The second column is the
    // constant 1, since the result is one row whatever number it holds.
    if (root.countOnly) {
        QList<QByteArray> where = b.conditions(root.options.filters, "t0", *root.table);
        const QByteArray from = " FROM " + rootRef(root, source) + " AS t0" +
                                (where.isEmpty() ? QByteArray() : " WHERE " + where.join(" AND "));
        const QByteArray sql = single ? "SELECT json_build_object('count', count(*))::text, 1" + from
                                      : "SELECT json_build_array(json_build_object('count', count(*)))::text, 1" + from;
        return {sql, b.params};
    }
    // The rows come back as they are and are written into JSON here: the
    // database's json_agg looks up each column's type again for every row.
    QList<RowColumn> columns;
    // Must be set before rows() runs, which fills the list for the top level and clears the
    // pointer so that embeds do not add to it.
    b.plainRows = &columns;
    b.isoDates = isoDates;
    const QByteArray rows = b.rows(root, rootRef(root, source), nullptr, {});
    return {rows, b.params, false, columns};
}

// Counts the rows before limit and offset: a page of 10 out of 57 matches gives 57. Inner embeds
// still take part, since the same rows() decides which rows remain.
BuiltQuery buildCount(const PlanNode& root, const RowSource* source)
{
    Builder b(source);
    const QByteArray rows = b.rows(root, rootRef(root, source), nullptr, {true, false});
    return {"SELECT count(*) FROM (" + rows + ") AS _c", b.params};
}

// plainRows stays null, so values keep their own text form instead of JSON. The row (1,"a, b",) is
// 13 characters long; taking 11 from the second gives 1,"a, b", with nothing for the last NULL. No
// header line is added.
BuiltQuery buildCsv(const PlanNode& root, const RowSource* source)
{
    Builder b(source);
    const QByteArray rows = b.rows(root, rootRef(root, source), nullptr, {});
    // a record's text form without its parentheses is a CSV line: quoted where
    // a value needs it, NULL as nothing
    return {"SELECT coalesce(string_agg(substring(_r::text, 2, length(_r::text) - 2), E'\\n'), ''), count(*) FROM (" +
                rows + ") AS _r",
            b.params};
}

BuiltQuery buildWrite(const WriteChange& change, const PlanNode* representation, bool single)
{
    Builder b;
    const TableInfo& t = *change.table;
    QByteArray write;
    switch (change.kind) {
    case WriteChange::Kind::Insert: {
        QList<QByteArray> cols, picks;
        // Only the named columns are inserted. Taking the whole populated row would write NULL
        // where the request left a column out, instead of the column's default.
        for (const QString& c : change.columns) {
            cols.append(q(c));
            picks.append("_b." + q(c));
        }
        if (change.columns.isEmpty()) {
            write = "INSERT INTO " + tableRef(t) + " AS t0 DEFAULT VALUES";  // one row of defaults: {}
        } else {
            // The whole body is one parameter however many rows it has, and the table's row type
            // tells PostgreSQL how to convert each value.
            const QByteArray body = b.param(QString::fromUtf8(change.bodyJson));
            write = "INSERT INTO " + tableRef(t) + " AS t0 (" + cols.join(", ") + ") SELECT " + picks.join(", ") +
                    " FROM json_populate_recordset(NULL::" + tableRef(t) + ", " + body + "::json) AS _b";
        }
        if (change.mergeDuplicates || change.ignoreDuplicates) {
            QList<QByteArray> target;
            for (const QString& c : change.conflictColumns)
                target.append(q(c));
            // Without a target, DO NOTHING covers conflicts on any unique key. DO UPDATE requires
            // a target in PostgreSQL, so a merge with columns needs conflictColumns.
            write += " ON CONFLICT" + (target.isEmpty() ? QByteArray() : " (" + target.join(", ") + ")");
            // Ignoring wins when both flags are set. With no columns there is nothing to assign,
            // so a merge also ends as DO NOTHING.
            if (change.ignoreDuplicates || change.columns.isEmpty()) {
                write += " DO NOTHING";
            } else {
                QList<QByteArray> sets;
                // EXCLUDED is the row that could not be inserted, so only columns sent in the
                // request overwrite the stored ones.
                for (const QString& c : change.columns)
                    sets.append(q(c) + " = EXCLUDED." + q(c));
                write += " DO UPDATE SET " + sets.join(", ");
            }
        }
        break;
    }
    case WriteChange::Kind::Update: {
        QList<QByteArray> sets;
        // The left side must be a bare column name in PostgreSQL, while the right side needs _b to
        // tell the new value from the stored one.
        for (const QString& c : change.columns)
            sets.append(q(c) + " = _b." + q(c));
        // The body is bound before the filters, so it is $1 and filter values start at $2. With no
        // filters there is no WHERE and the update covers the whole table.
        const QByteArray body = b.param(QString::fromUtf8(change.bodyJson));
        QList<QByteArray> where = b.conditions(change.filters, "t0", t);
        write = "UPDATE " + tableRef(t) + " AS t0 SET " + sets.join(", ") + " FROM json_populate_record(NULL::" +
                tableRef(t) + ", " + body + "::json) AS _b" +
                (where.isEmpty() ? QByteArray() : " WHERE " + where.join(" AND "));
        break;
    }
    // Filters are bound from $1 on, as a delete has no body. An empty filter list again means the
    // whole table.
    case WriteChange::Kind::Delete: {
        QList<QByteArray> where = b.conditions(change.filters, "t0", t);
        write = "DELETE FROM " + tableRef(t) + " AS t0" + (where.isEmpty() ? QByteArray() : " WHERE " + where.join(" AND "));
        break;
    }
    }
    if (!representation)
        return {write, b.params, true};  // no RETURNING: rows the caller may not read back are fine
    // The filters already chose the rows to change and must not run again on the new values: after
    // setting status to closed where it was open, the same filter would find nothing. Embeds are
    // read in the same statement and see the tables as they were before the change.
    const QByteArray rows = b.rows(*representation, "pgrst_source", nullptr, {false, false});
    // Each kind of change names its target t0 so that RETURNING t0.* works for all three, and for
    // an update leaves out the columns of _b. The same Builder wrote both halves, so their
    // placeholders share one list.
    return {"WITH pgrst_source AS (" + write + " RETURNING t0.*) " + wrap(rows, single), b.params};
}

} // namespace backend::rest
