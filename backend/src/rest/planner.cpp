/*
 * Turns a parsed table request into a tree of PlanNode and refuses names the schema cache does not
 * know. planRead sets up the root, then buildNode checks the filters, order terms and select items
 * of one level and calls itself for an embed, after resolve has settled on a single foreign key.
 * Options are looked up by the path of embed keys, and the paths visited are collected so that
 * planRead can refuse options that belong to no level. The nodes keep bare TableInfo pointers, so
 * the schema cache must outlive the plan. The zoneInstant functions rewrite timestamps in filters
 * and in written bodies.
 */
#include "rest/planner.h"

#include "http/api_error.h"
#include "util/firm_time.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace backend::rest {

// Looks at the direct embeds only: an inner embed two levels down does not make this true, so a
// caller that cares about the whole tree has to ask the nodes in turn.
bool PlanNode::hasInnerEmbed() const
{
    for (const PlanNode& e : embeds)
        if (e.inner)
            return true;
    return false;
}

ApiError unknownColumn(const TableInfo& table, const QString& column)
{
    return ApiError::badRequest(QStringLiteral("42703"),
                                QStringLiteral("column %1.%2 does not exist").arg(table.name, column));
}

ApiError unknownTable(const QString& table)
{
    return ApiError(404, QStringLiteral("PGRST205"),
                    QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(table));
}

// Throws at the first unknown column. Only the column is looked up, since the keys of a JSON path
// are not part of the catalogue. A group is checked through its children, to any depth.
void checkConditions(const TableInfo& table, const QList<Condition>& conditions)
{
    for (const Condition& c : conditions) {
        if (c.kind == Condition::Kind::Leaf) {
            if (!table.hasColumn(c.column))
                throw unknownColumn(table, c.column);
        } else {
            checkConditions(table, c.children);
        }
    }
}

namespace {
bool isInstantColumn(const TableInfo& table, const QString& column)
{
    // The default of -1 makes an unknown name answer false instead of indexing the column list, so
    // body keys that are no columns pass through untouched.
    const int index = table.columnIndex.value(column, -1);
    return index >= 0 && table.columns[index].type == QLatin1String("timestamp with time zone");
}

// Zone-less texts of the object's instant columns given the firm's offset; whether any was.
bool zoneInstantsOf(const TableInfo& table, QJsonObject& row)
{
    bool changed = false;
    for (auto it = row.begin(); it != row.end(); ++it) {
        // JSON null, numbers and nested values are left alone; only a string can hold a timestamp
        // text.
        if (!it.value().isString() || !isInstantColumn(table, it.key()))
            continue;
        const QString text = it.value().toString();
        const QString zoned = withFirmOffset(text);
        // The row is written only when withFirmOffset gave back a different text, which is also
        // what tells the caller that the body has to be serialized again.
        if (zoned != text) {
            it.value() = zoned;
            changed = true;
        }
    }
    return changed;
}
} // namespace

void zoneInstantFilters(const TableInfo& table, QList<Condition>& conditions)
{
    for (Condition& c : conditions) {
        // With a JSON path the filter compares a part of the value and not the column itself, and
        // "is" takes a keyword such as null, so neither is given an offset. Both value and values
        // are handled because "in" keeps its items in the list.
        if (c.kind != Condition::Kind::Leaf) {
            zoneInstantFilters(table, c.children);
        } else if (c.path.isEmpty() && isInstantColumn(table, c.column) && c.op != QLatin1String("is")) {
            c.value = withFirmOffset(c.value);
            for (QString& v : c.values)
                v = withFirmOffset(v);
        }
    }
}

// Accepts one object or an array of objects. Text that does not parse gives a document that is
// neither, so it is returned as it came and any error is left to whoever reads it next.
QByteArray zoneInstantValues(const TableInfo& table, const QByteArray& bodyJson)
{
    QJsonDocument doc = QJsonDocument::fromJson(bodyJson);
    bool changed = false;
    if (doc.isObject()) {
        QJsonObject row = doc.object();
        if (zoneInstantsOf(table, row)) {
            doc.setObject(row);
            changed = true;
        }
    } else if (doc.isArray()) {
        QJsonArray rows = doc.array();
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            // An element that is no object turns into an empty row here; nothing changes in it, so
            // the original element stays in the array.
            QJsonObject row = it->toObject();
            if (zoneInstantsOf(table, row)) {
                *it = row;
                changed = true;
            }
        }
        if (changed)
            doc.setArray(rows);
    }
    // An unchanged body goes back byte for byte, which spares it the key reordering and number
    // formatting of a round trip through QJsonDocument.
    return changed ? doc.toJson(QJsonDocument::Compact) : bodyJson;
}

namespace {

// One way to join a parent to an embed. toMany is seen from the parent, and target points into the
// schema cache.
struct Relationship {
    ForeignKey fk;
    bool toMany = false;
    const TableInfo* target = nullptr;
    bool parentReferences = false;  // the parent holds the foreign key
};

QString cardinalityText(const Relationship& r) { return r.toMany ? QStringLiteral("one-to-many") : QStringLiteral("many-to-one"); }

// Collects the joins that name can mean. A table name takes precedence: once a table is found the
// function returns, even with an empty list, so a column or constraint of the same name is not
// tried.
QList<Relationship> candidates(const SchemaCache& schema, const TableInfo& parent, const QString& name)
{
    QList<Relationship> out;
    if (const TableInfo* target = schema.table(name)) {
        for (const ForeignKey& fk : parent.outgoing)
            if (fk.refTable == name)
                out.append({fk, false, target, true});
        // The other table holds the key here. It normally gives many rows per parent, but when its
        // key columns are unique there can be at most one, and the embed becomes a single object.
        for (const ForeignKey& fk : parent.incoming)
            if (fk.table == name)
                out.append({fk, !target->isUnique(fk.columns), target, false});
        return out;
    }
    // a foreign key column of the parent, or a constraint name
    for (const ForeignKey& fk : parent.outgoing)
        if ((fk.columns.size() == 1 && fk.columns.first() == name) || fk.name == name)
            out.append({fk, false, schema.table(fk.refTable), true});
    for (const ForeignKey& fk : parent.incoming)
        if (fk.name == name) {
            const TableInfo* target = schema.table(fk.table);
            out.append({fk, !target->isUnique(fk.columns), target, false});
        }
    return out;
}

// A hint may be the constraint name or a column on either side of the key, so a column hint can
// still leave several candidates.
bool matchesHint(const Relationship& r, const QString& hint)
{
    return r.fk.name == hint || r.fk.columns.contains(hint) || r.fk.refColumns.contains(hint);
}

// Returns the one relationship that fits or throws. With two keys from orders to customers, a
// plain customers(*) ends in PGRST201, whose hint lists 'customers!<constraint>' for each
// candidate.
Relationship resolve(const SchemaCache& schema, const TableInfo& parent, const SelectItem& item)
{
    QList<Relationship> found = candidates(schema, parent, item.name);
    if (!item.hint.isEmpty()) {
        QList<Relationship> hinted;
        for (const Relationship& r : found)
            if (matchesHint(r, item.hint))
                hinted.append(r);
        found = hinted;
    }
    if (found.isEmpty()) {
        throw ApiError::badRequest(
                QStringLiteral("PGRST200"),
                QStringLiteral("Could not find a relationship between '%1' and '%2' in the schema cache")
                    .arg(parent.name, item.name),
                QStringLiteral("Searched for a foreign key relationship between '%1' and '%2'%3 in the schema "
                               "'public', but no matches were found.")
                    .arg(parent.name, item.name,
                         item.hint.isEmpty() ? QString() : QStringLiteral(" using the hint '%1'").arg(item.hint)));
    }
    if (found.size() > 1) {
        QJsonArray details;
        QStringList options;
        for (const Relationship& r : found) {
            details.append(QJsonObject{{"cardinality", cardinalityText(r)},
                                       {"embedding", QStringLiteral("%1 with %2").arg(parent.name, r.target->name)},
                                       {"relationship", QStringLiteral("%1 using %2(%3) and %4(%5)")
                                                            .arg(r.fk.name, r.fk.table, r.fk.columns.join(", "),
                                                                 r.fk.refTable, r.fk.refColumns.join(", "))}});
            options.append(QStringLiteral("'%1!%2'").arg(item.name, r.fk.name));
        }
        throw ApiError(300, QStringLiteral("PGRST201"),
                       QStringLiteral("Could not embed because more than one relationship was found for '%1' and '%2'")
                           .arg(parent.name, item.name),
                       details,
                       QStringLiteral("Try changing '%1' to one of the following: %2. Find the desired relationship "
                                      "in the 'details' key.")
                           .arg(item.name, options.join(", ")));
    }
    return found.first();
}

// A bare "count" also asks for the row count, but only without a cast and only when the table has
// no column of that name; a real column wins.
bool isSoleCount(const QList<SelectItem>& items, const TableInfo& table)
{
    if (items.size() != 1)
        return false;
    const SelectItem& item = items.first();
    return item.kind == SelectItem::Kind::Count ||
           (item.kind == SelectItem::Kind::Column && item.name == QLatin1String("count") && item.cast.isEmpty() &&
            !table.hasColumn(QStringLiteral("count")));
}

// Fills node and everything below it. The caller must have set node.table already, and path is the
// key of this level in request.options, empty for the root.
void buildNode(const SchemaCache& schema, const TableRequest& request, const QList<SelectItem>& items,
               const QString& path, PlanNode& node, QSet<QString>& usedPaths)
{
    usedPaths.insert(path);
    // A path without options yields an empty NodeOptions, so the checks below simply find nothing
    // to do.
    node.options = request.options.value(path);
    checkConditions(*node.table, node.options.filters);
    zoneInstantFilters(*node.table, node.options.filters);
    for (const OrderTerm& o : node.options.order)
        if (!node.table->hasColumn(o.column))
            throw unknownColumn(*node.table, o.column);

    // A count node gets neither fields nor embeds.
    if (isSoleCount(items, *node.table)) {
        node.countOnly = true;
        return;
    }
    for (const SelectItem& item : items) {
        switch (item.kind) {
        case SelectItem::Kind::Star:
            for (const ColumnInfo& c : node.table->columns)
                node.fields.append({PlanNode::Field::Kind::Column, c.name, c.name, QString(), -1});
            break;
        case SelectItem::Kind::Column:
            if (!node.table->hasColumn(item.name))
                throw unknownColumn(*node.table, item.name);
            // a JSON path's value goes under its last key, as the hosted interface names it
            node.fields.append({PlanNode::Field::Kind::Column,
                                !item.alias.isEmpty() ? item.alias
                                                      : (item.path.isEmpty() ? item.name : item.path.last().key),
                                item.name, item.cast, -1, item.path});
            break;
        // Reached only when count() has company, since a sole one has returned above.
        case SelectItem::Kind::Count:
            throw ApiError::badRequest(QStringLiteral("PGRST100"),
                                       QStringLiteral("count() can only stand alone in a select"));
        case SelectItem::Kind::Embed: {
            const Relationship rel = resolve(schema, *node.table, item);
            PlanNode child;
            child.table = rel.target;
            child.key = item.alias.isEmpty() ? item.name : item.alias;
            child.toMany = rel.toMany;
            child.inner = item.inner;
            // The join columns swap with the side that holds the key. For orders.customer_id
            // referring to customers.id, a parent orders gets parentColumns customer_id and
            // childColumns id; a parent customers gets id and customer_id.
            if (rel.parentReferences) {
                child.parentColumns = rel.fk.columns;
                child.childColumns = rel.fk.refColumns;
            } else {
                child.parentColumns = rel.fk.refColumns;
                child.childColumns = rel.fk.columns;
            }
            // The path is built from the alias when there is one: c:customers(*) is addressed as
            // c.limit, and an embed b inside it as c.b.
            const QString childPath = path.isEmpty() ? child.key : path + QLatin1Char('.') + child.key;
            buildNode(schema, request, item.children, childPath, child, usedPaths);
            // The index must be taken before push_back: the current size is the position the child
            // is about to get.
            node.fields.append({PlanNode::Field::Kind::Embed, child.key, QString(), QString(), int(node.embeds.size())});
            node.embeds.push_back(std::move(child));
            break;
        }
        }
    }
}

} // namespace

PlanNode planRead(const SchemaCache& schema, const TableRequest& request)
{
    const TableInfo* table = schema.table(request.table);
    if (!table)
        throw unknownTable(request.table);
    return planRead(schema, *table, request);
}

// The plan stores the address of table, so the caller must keep it alive as long as the plan.
PlanNode planRead(const SchemaCache& schema, const TableInfo& table, const TableRequest& request)
{
    PlanNode root;
    root.table = &table;
    QSet<QString> used;
    buildNode(schema, request, request.select, QString(), root, used);
    // Options for a path that buildNode never visited would otherwise be dropped silently:
    // customers.name=eq.x without customers in the select must fail, not return unfiltered rows.
    for (auto it = request.options.constBegin(); it != request.options.constEnd(); ++it) {
        if (!used.contains(it.key()))
            throw ApiError::badRequest(QStringLiteral("PGRST108"),
                                       QStringLiteral("'%1' is not an embedded resource in this request").arg(it.key()),
                                       QJsonValue::Null,
                                       QStringLiteral("Verify that '%1' is included in the 'select' query parameter.")
                                           .arg(it.key()));
    }
    return root;
}

} // namespace backend::rest
