/*
 * Turns one postgres_changes entry into a ChangeBinding, checks it against the schema cache, and
 * later tests rows against its filter. parseBinding splits the filter text once into column, op
 * and values, and matches works from those parts alone, so testing a row parses no filter text
 * again. bindingProblem is a step of its own because it needs the table's catalogue facts, which
 * parsing does without. An empty column stands for "no filter" throughout.
 */
#include "realtime/change_filter.h"

#include "rest/schema_cache.h"

#include <QJsonValue>

namespace backend::realtime {

QJsonObject ChangeBinding::toJson() const
{
    QJsonObject out{{"id", id}, {"event", eventAsSent}, {"schema", schema}, {"table", table}};
    if (!filter.isEmpty())
        out.insert("filter", filter);
    return out;
}

namespace {

std::optional<double> numberOf(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// A row value as text, the way a filter value compares with it.
std::optional<QString> textOf(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // A whole number is written without a fraction, so 5.0 becomes "5". Other numbers get 17
        // digits, enough to tell any two doubles apart: 0.5 gives "0.5", 0.1 gives
        // "0.10000000000000001".
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    default:
        return std::nullopt;  // null, lists and objects match no filter
    }
}

// <0, 0, >0; numbers compare as numbers, other values as texts.
int compare(const QJsonValue& cell, const QString& cellText, const QString& wanted)
{
    // The cell's JSON type decides. The number 10 against "9" gives 1, where a text comparison
    // would put "10" first. The string "10" is compared as text, and so is a number when the
    // wanted value does not parse as one.
    if (cell.isDouble()) {
        if (const auto w = numberOf(wanted)) {
            const double c = cell.toDouble();
            return c < *w ? -1 : (c > *w ? 1 : 0);
        }
    }
    return QString::compare(cellText, wanted);
}

} // namespace

bool ChangeBinding::matches(const QJsonObject& row) const
{
    if (column.isEmpty())
        return true;
    const QJsonValue cell = row.value(column);
    const auto text = textOf(cell);
    // A null cell, or a column the row lacks, fails the filter whatever the operator, neq
    // included, much as a SQL comparison with null does.
    if (!text)
        return false;
    if (op == QLatin1String("in")) {
        for (const QString& v : values)
            if (compare(cell, *text, v) == 0)
                return true;
        return false;
    }
    const int c = compare(cell, *text, values.value(0));
    if (op == QLatin1String("eq"))
        return c == 0;
    if (op == QLatin1String("neq"))
        return c != 0;
    if (op == QLatin1String("lt"))
        return c < 0;
    if (op == QLatin1String("lte"))
        return c <= 0;
    if (op == QLatin1String("gt"))
        return c > 0;
    if (op == QLatin1String("gte"))
        return c >= 0;
    return false;
}

// The reason is written only on failure and must point to a string. Missing or non-text fields
// read as "" and are then caught by the checks below. The id stays 0 here.
std::optional<ChangeBinding> parseBinding(const QJsonValue& entry, QString* reason)
{
    if (!entry.isObject()) {
        *reason = QStringLiteral("postgres_changes entries must be objects");
        return std::nullopt;
    }
    const QJsonObject o = entry.toObject();
    ChangeBinding b;
    b.eventAsSent = o.value("event").toString();
    b.event = b.eventAsSent.toUpper();
    b.schema = o.value("schema").toString();
    b.table = o.value("table").toString();
    b.filter = o.value("filter").toString();
    static const QStringList events{"*", "INSERT", "UPDATE", "DELETE"};
    if (!events.contains(b.event)) {
        *reason = QStringLiteral("Error parsing `event` param: %1").arg(o.value("event").toString());
        return std::nullopt;
    }
    if (b.schema.isEmpty() || b.table.isEmpty()) {
        *reason = QStringLiteral("postgres_changes entries need a schema and a table");
        return std::nullopt;
    }
    if (!b.filter.isEmpty()) {
        const int eq = b.filter.indexOf(QLatin1Char('='));
        // The dot is looked for after the "=", so "age=gte.18" has eq 3 and dot 7, giving op "gte"
        // and value "18". Later dots belong to the value: "price=lt.1.5" compares with "1.5".
        const int dot = eq < 0 ? -1 : b.filter.indexOf(QLatin1Char('.'), eq);
        static const QStringList ops{"eq", "neq", "lt", "lte", "gt", "gte", "in"};
        // An "=" in first place is refused too: it would leave the column empty, which matches
        // takes as no filter and lets every row through.
        if (eq <= 0 || dot < 0 || !ops.contains(b.filter.mid(eq + 1, dot - eq - 1))) {
            *reason = QStringLiteral("Error parsing `filter` params: %1").arg(b.filter);
            return std::nullopt;
        }
        b.column = b.filter.left(eq);
        b.op = b.filter.mid(eq + 1, dot - eq - 1);
        const QString value = b.filter.mid(dot + 1);
        if (b.op == QLatin1String("in")) {
            if (!value.startsWith(QLatin1Char('(')) || !value.endsWith(QLatin1Char(')'))) {
                *reason = QStringLiteral("Error parsing `filter` params: %1").arg(b.filter);
                return std::nullopt;
            }
            // "(a, b)" becomes "a" and "b", with the spaces around each value dropped. "()" gives
            // a single empty text, not an empty list.
            for (const QString& v : value.mid(1, value.size() - 2).split(QLatin1Char(',')))
                b.values.append(v.trimmed());
        } else {
            b.values = {value};
        }
    }
    return b;
}

QString subscribeFailure(const ChangeBinding& binding)
{
    // One arg call fills in all four values, so a "%1" inside the client's own text stays as it
    // is; chained calls would replace it.
    return QStringLiteral("Unable to subscribe to changes with given parameters. Please check Realtime is enabled "
                          "for the given connect parameters: [event: %1, schema: %2, table: %3, filters: [%4]]")
        .arg(binding.event, binding.schema, binding.table, binding.filter);
}

std::optional<QString> bindingProblem(const ChangeBinding& binding, const SchemaCache& schema)
{
    // A schema other than public leaves the table null and so fails. The table also needs a
    // primary key, and a filter column must exist in it. The answer is the same text for each of
    // these causes.
    const TableInfo* table = binding.schema == QLatin1String("public") ? schema.table(binding.table) : nullptr;
    if (!table || table->primaryKey.isEmpty() || (!binding.column.isEmpty() && !table->hasColumn(binding.column)))
        return subscribeFailure(binding);
    return std::nullopt;
}

} // namespace backend::realtime
