/*
 * Keeps an in-memory copy of a table's rows and emits the whole set after each change. Each
 * successful join starts load(), which reads the rows through the query builder, while changes
 * arriving meanwhile wait in m_early. Once the read is in, those changes are applied on top and
 * publish() sorts, trims and emits; later changes go straight through apply() and publish().
 * m_loaded decides which way a change takes, and m_generation makes a read outdated by a newer
 * join end without effect.
 */
#include "services/core/realtime_table_stream.h"

#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/core/realtime_client.h"
#include "utils/logger.h"

#include <QPointer>

#include <algorithm>

// The change handler is set before subscribe(), as the channel requires. Both callbacks capture
// this; the stream owns the channel they belong to.
RealtimeTableStream::RealtimeTableStream(RealtimeClient& client, const QString& channelName, TableStreamQuery query)
    : m_client(client), m_query(std::move(query))
{
    m_channel = m_client.channel(channelName);
    PostgresChangesFilter changes;
    changes.table = m_query.table;
    // The filter is written as column=eq.value: column "floor" with value "3" gives "floor=eq.3".
    // load() puts the same condition on its read, so both sources cover the same rows.
    if (!m_query.filterColumn.isEmpty())
        changes.filter = m_query.filterColumn + QStringLiteral("=eq.") + m_query.filterValue;
    m_channel->onPostgresChanges(changes, [this](const QJsonObject& change) { onChange(change); });
    m_channel->subscribe([this](RealtimeSubscribeStatus status, const std::optional<RealtimeSubscribeException>& error) {
        onStatus(status, error);
    });
}

RealtimeTableStream::~RealtimeTableStream() = default;

void RealtimeTableStream::onStatus(RealtimeSubscribeStatus status, const std::optional<RealtimeSubscribeException>& error)
{
    switch (status) {
    case RealtimeSubscribeStatus::subscribed: {
        // every join reads the rows again: changes missed while away are in them
        m_loaded = false;
        m_early.clear();
        [[maybe_unused]] auto reading = load(++m_generation);
        return;
    }
    case RealtimeSubscribeStatus::channelError:
    case RealtimeSubscribeStatus::timedOut:
        // A failure does not end the stream: the rows stay, and a later join of the channel loads
        // them anew.
        emit failed(error ? error->toString() : realtimeSubscribeStatusName(status));
        return;
    case RealtimeSubscribeStatus::closed:
        emit finished();
        return;
    }
}

OwnedTask<void> RealtimeTableStream::load(quint64 generation)
{
    // The stream may be destroyed while the read is under way, so this pointer must be checked
    // before any member is touched after co_await.
    QPointer<RealtimeTableStream> self(this);
    QueryBuilder query = m_client.backend().from(m_query.table).select();
    // A limit without an order column would have no meaning of "newest", so it is ignored then,
    // here and in publish().
    const bool bounded = m_query.newest > 0 && !m_query.orderColumn.isEmpty();
    // Read in descending order even for an ascending stream, since the limit must keep the highest
    // values. publish() restores the wanted order.
    if (bounded)
        query.order(m_query.orderColumn, false).limit(m_query.newest);
    else if (!m_query.orderColumn.isEmpty())
        query.order(m_query.orderColumn, m_query.ascending);
    if (!m_query.filterColumn.isEmpty())
        query.eq(m_query.filterColumn, m_query.filterValue);
    QJsonArray rows;
    QString failure;
    try {
        rows = co_await query.rows();
    } catch (const std::exception& e) {
        failure = Logger::errorText(e);
    }
    // self is tested first, because m_generation belongs to the object that may be gone. A read of
    // an earlier join stops here, before its rows or its failure can reach the listeners.
    if (!self || generation != m_generation)
        co_return;
    if (!failure.isEmpty()) {
        emit failed(failure);
        co_return;
    }
    m_rows.clear();
    for (const QJsonValue& row : rows)
        m_rows.append(row.toObject());
    m_loaded = true;
    const QList<QJsonObject> early = m_early;
    m_early.clear();
    // A change may already be contained in the rows just read. apply() goes by key, so a repeated
    // insert replaces its row instead of doubling it.
    for (const QJsonObject& change : early)
        apply(change);
    publish();
}

void RealtimeTableStream::onChange(const QJsonObject& change)
{
    if (!m_loaded) {
        m_early.append(change);
        return;
    }
    apply(change);
    publish();
}

// Joins the primary key values into one text. The control character between them keeps composite
// keys apart: "a" and "bc" differ from "ab" and "c".
QString RealtimeTableStream::keyOf(const QJsonObject& row) const
{
    QStringList parts;
    for (const QString& column : m_query.primaryKey) {
        const QJsonValue value = row.value(column);
        parts.append(value.isString() ? value.toString() : QueryBuilder::valueText(value));
    }
    return parts.join(QChar(0x1f));
}

void RealtimeTableStream::apply(const QJsonObject& change)
{
    const QString type = change.value("eventType").toString();
    const QJsonObject record = change.value("new").toObject();
    // A deletion has no new record, so its key comes from the old one.
    const QString key = keyOf(type == QLatin1String("DELETE") ? change.value("old").toObject() : record);
    // Compared as text, since filterValue is text: a numeric 3 in the record matches "3".
    // Deletions skip this test, having no record to compare.
    if (type != QLatin1String("DELETE") && !m_query.filterColumn.isEmpty() &&
        record.value(m_query.filterColumn).toVariant().toString() != m_query.filterValue) {
        // a row that left the filter leaves the set
        m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(), [&](const QJsonObject& row) { return keyOf(row) == key; }),
                     m_rows.end());
        return;
    }
    const auto found =
        std::find_if(m_rows.begin(), m_rows.end(), [&](const QJsonObject& row) { return keyOf(row) == key; });
    if (type == QLatin1String("DELETE")) {
        if (found != m_rows.end())
            m_rows.erase(found);
    } else if (found != m_rows.end()) {
        *found = record;
    } else {
        m_rows.append(record);
    }
}

namespace {

// Numbers by value, texts by their characters; missing and null values last.
bool tableStreamLess(const QJsonValue& a, const QJsonValue& b)
{
    const bool aMissing = a.isNull() || a.isUndefined();
    const bool bMissing = b.isNull() || b.isUndefined();
    if (aMissing || bMissing)
        return !aMissing && bMissing;
    if (a.isDouble() && b.isDouble())
        return a.toDouble() < b.toDouble();
    if (a.isBool() && b.isBool())
        return !a.toBool() && b.toBool();
    return a.toVariant().toString() < b.toVariant().toString();
}

} // namespace

void RealtimeTableStream::publish()
{
    if (!m_query.orderColumn.isEmpty()) {
        const QString column = m_query.orderColumn;
        const bool ascending = m_query.ascending;
        std::stable_sort(m_rows.begin(), m_rows.end(), [&](const QJsonObject& x, const QJsonObject& y) {
            const QJsonValue a = x.value(column);
            const QJsonValue b = y.value(column);
            const bool aMissing = a.isNull() || a.isUndefined();
            const bool bMissing = b.isNull() || b.isUndefined();
            // Decided before the direction is applied, so rows without a value come last in both
            // orders; swapping the operands alone would put them first when descending.
            if (aMissing || bMissing)
                return !aMissing && bMissing;
            return ascending ? tableStreamLess(a, b) : tableStreamLess(b, a);
        });
    }
    // With newest = 3 and five rows, extra is 2: an ascending set loses its first two rows, a
    // descending one its last two. This relies on the sort just above.
    if (m_query.newest > 0 && !m_query.orderColumn.isEmpty() && m_rows.size() > m_query.newest) {
        // the oldest go: the first rows of an ascending order, the last of a descending one
        const qsizetype extra = m_rows.size() - m_query.newest;
        if (m_query.ascending)
            m_rows.erase(m_rows.begin(), m_rows.begin() + extra);
        else
            m_rows.erase(m_rows.end() - extra, m_rows.end());
    }
    QJsonArray rows;
    for (const QJsonObject& row : m_rows)
        rows.append(row);
    emit rowsChanged(rows);
}
