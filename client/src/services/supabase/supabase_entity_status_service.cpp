/*
 * Records status changes of entities and reads, per month, how many were activated or deactivated
 * and which ones. Activations and deactivations share one code path, steered by a Side that names
 * the snapshot keys and the procedures. A monthly read first asks monthlySnapshot, which caches
 * rows by month; a finalized snapshot is used as it stands, otherwise a database procedure
 * supplies live data. getMonthlyActivationStats empties that cache, so it has to run before the
 * other monthly reads if they are to see fresh snapshots. Failed reads are logged and give zeros
 * or empty results, while a failed recording is thrown to the caller.
 */
#include "services/supabase/supabase_entity_status_service.h"

#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_utils.h"

#include <QJsonArray>

#include <cmath>

namespace entity_status {

const QStringList kEntityTypes{QStringLiteral("customer"), QStringLiteral("building"), QStringLiteral("block"),
                               QStringLiteral("elevator")};

// Gives each known type an entry, so a result has the same keys whether or not data was found.
// monthlyStats also relies on these entries to recognise known types.
EntityStatusCounts zeroCounts()
{
    EntityStatusCounts counts;
    for (const QString& type : kEntityTypes)
        counts.insert(type, 0);
    return counts;
}

// The month is not padded: March 2024 gives "2024-3". That is enough for a cache key and for log
// lines, but such keys do not sort by date as text.
QString monthKey(int year, int month)
{
    return QString::number(year) + QLatin1Char('-') + QString::number(month);
}

// A count must be a whole number; anything else spoils the whole result.
int countOf(const QJsonValue& value, const QString& what, bool absolute)
{
    if (!Json::isInteger(value))
        throw AppException(QStringLiteral("%1 is not a whole number: %2").arg(what, Json::text(value, "null")));
    const qint64 n = value.toInteger();
    // With absolute set, a count stored as -4 is returned as 4; without it the sign is kept.
    return int(absolute ? std::llabs(n) : n);
}

QString localMidnight(int year, int month)
{
    return DateTimeUtils::toIso(FirmTime::monthStart(year, month));
}

} // namespace entity_status

// The last field says whether the sign of counts is dropped: false here, true for deactivations.
// The names must match the snapshot columns and the database procedures exactly, since they are
// used as plain text in lookups and calls.
const SupabaseEntityStatusService::Side SupabaseEntityStatusService::kActivations{
    "activation", "activation_stats", "get_monthly_activation_stats_v2", "detailed_activations",
    "get_detailed_activations_v17", false};
const SupabaseEntityStatusService::Side SupabaseEntityStatusService::kDeactivations{
    "deactivation", "deactivation_stats", "get_monthly_deactivation_stats_v3", "detailed_deactivations",
    "get_detailed_deactivations_v18", true};

SupabaseEntityStatusService::SupabaseEntityStatusService(BackendClient& client, EdgeFunctionService& functions)
    : m_client(client), m_functions(functions)
{
}

QString SupabaseEntityStatusService::periodStart(int year, int month)
{
    return entity_status::localMidnight(year, month);
}

// The end of a period is the start of the next month, so neighbouring periods meet without a gap.
// December needs its own case: for 2024 and 12 the result is the start of January 2025, where
// month + 1 would ask for month 13.
QString SupabaseEntityStatusService::periodEnd(int year, int month)
{
    return month == 12 ? entity_status::localMidnight(year + 1, 1) : entity_status::localMidnight(year, month + 1);
}

QCoro::Task<void> SupabaseEntityStatusService::recordStatusChange(EntityStatusChange change)
{
    // Blank texts are replaced by defaults. Trimming serves the test only: "  " becomes "active",
    // but a status with spaces around it is sent unchanged. The notes, by contrast, are sent
    // trimmed.
    const QString previousStatus =
        change.previousStatus.trimmed().isEmpty() ? QStringLiteral("active") : change.previousStatus;
    const QString newStatus = change.newStatus.trimmed().isEmpty() ? QStringLiteral("inactive") : change.newStatus;
    const QString entityName =
        change.entityName.trimmed().isEmpty() ? QStringLiteral("Unknown Entity") : change.entityName;
    const QString typeName = enumName(change.entityType);
    try {
        logInfo(QStringLiteral("Recording status change: Entity %1 (%2) from %3 to %4")
                    .arg(change.entityId, entityName, previousStatus, newStatus));
        const QJsonObject data{{"entityId", change.entityId},
                               {"entityType", typeName},
                               {"previousStatus", previousStatus},
                               {"newStatus", newStatus},
                               {"previousIsActive", change.previousIsActive},
                               {"newIsActive", change.newIsActive},
                               {"entityName", entityName},
                               {"notes", change.notes.trimmed()},
                               {"changedFields", change.changedFields}};
        const QJsonObject body = EdgeReply::body(QStringLiteral("recordEntityStatusChange"), data);
        const QJsonObject reply = co_await m_functions.callFunction(QString::fromLatin1(kFunction), body);
        if (EdgeReply::hasError(reply)) {
            const QString error = EdgeReply::errorText(reply);
            logError(QStringLiteral("Error from Edge Function: ") + error);
            throw AppException(QStringLiteral("Failed to record status change: ") + error);
        }
        // A reply can carry no error and still not report success. Without this second check such
        // a change would be logged as recorded.
        if (!EdgeReply::succeeded(reply))
            throw AppException(QStringLiteral("Invalid response from Edge Function"));
        logInfo(QStringLiteral("Successfully recorded status change for %1 %2 via Edge Function")
                    .arg(typeName, change.entityId));
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error recording status change: ") + Logger::errorText(e));
        // Passed on so the caller knows the change was not recorded, unlike the reads in this
        // class, which swallow their errors.
        throw;
    }
}

// Returns the month's row whether it is finalized or not; the callers check that. An empty result
// means either that no row exists or that the query failed, and both send the callers on to live
// data.
QCoro::Task<std::optional<QJsonObject>> SupabaseEntityStatusService::monthlySnapshot(int year, int month)
{
    const QString key = entity_status::monthKey(year, month);
    // Tests for the key, not the value, because a month known to have no snapshot is cached as an
    // empty optional and must not be queried again.
    if (m_snapshots.contains(key))
        co_return m_snapshots.value(key);
    try {
        const std::optional<QJsonObject> row = co_await m_client.from("monthly_status_snapshots")
                                                   .select()
                                                   .eq("snapshot_year", year)
                                                   .eq("snapshot_month", month)
                                                   .maybeSingle();
        // Stored before the check for a missing row, so absence is remembered too. A query that
        // throws never gets here, so the next call tries again.
        m_snapshots.insert(key, row);
        if (!row) {
            logInfo(QStringLiteral("No snapshot found for ") + key);
            co_return std::nullopt;
        }
        logInfo(QStringLiteral("Found snapshot for %1, finalized: %2")
                    .arg(key, Json::text(row->value("is_finalized"), "null")));
        co_return row;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting monthly snapshot: ") + Logger::errorText(e));
        co_return std::nullopt;
    }
}

QCoro::Task<EntityStatusCounts> SupabaseEntityStatusService::getMonthlyActivationStats(int year, int month)
{
    // Drops the cached rows of all months, not just the requested one. Deactivation stats and the
    // detailed reads do not clear the cache: called after this method for the same month, they
    // reuse the row it fetched, and a snapshot finalized in between stays unnoticed until the next
    // clearing.
    m_snapshots.clear();
    co_return co_await monthlyStats(year, month, kActivations);
}

QCoro::Task<EntityStatusCounts> SupabaseEntityStatusService::getMonthlyDeactivationStats(int year, int month)
{
    co_return co_await monthlyStats(year, month, kDeactivations);
}

// The side is taken by value, so the coroutine keeps its own copy across its waits.
QCoro::Task<EntityStatusCounts> SupabaseEntityStatusService::monthlyStats(int year, int month, Side side)
{
    const QString period = entity_status::monthKey(year, month);
    const QString name = QString::fromLatin1(side.name);
    try {
        const std::optional<QJsonObject> snapshot = co_await monthlySnapshot(year, month);
        EntityStatusCounts counts = entity_status::zeroCounts();
        // Only a JSON true counts as finalized. No snapshot, a missing key, null or the text
        // "true" all lead to live data.
        if (snapshot && snapshot->value("is_finalized") == QJsonValue(true)) {
            logInfo(QStringLiteral("Using finalized snapshot for %1 stats %2").arg(name, period));
            // Stats that are not an object become an empty one here, which leaves the zeros in
            // place.
            const QJsonObject stats = snapshot->value(QLatin1String(side.statsKey)).toObject();
            // Walks the known types and not the stored keys, so extra keys in the snapshot are
            // ignored and types it lacks stay at 0.
            for (const QString& type : entity_status::kEntityTypes)
                if (stats.contains(type))
                    counts[type] = entity_status::countOf(stats.value(type), type, side.absoluteCounts);
            co_return counts;
        }
        logInfo(QStringLiteral("Using live data for %1 stats %2").arg(name, period));
        const QJsonObject params{{"p_year", year}, {"p_month", month}};
        const QJsonValue rows = co_await m_client.rpc(QString::fromLatin1(side.statsProcedure), params);
        if (!rows.isArray())
            throw AppException(QStringLiteral("Unexpected reply of ") + QLatin1String(side.statsProcedure));
        for (const QJsonValue& item : rows.toArray()) {
            const QJsonValue type = item.toObject().value("entity_type");
            if (!type.isString())
                throw AppException(QStringLiteral("entity_type is not a text"));
            // Checked before the type is looked up, so a malformed count fails the whole result
            // even on a row whose type would be skipped.
            const int count = entity_status::countOf(item.toObject().value("count"), type.toString(), side.absoluteCounts);
            // Rows of unknown types are skipped. Counts are assigned, not added, so if a type came
            // twice the later row would win.
            if (counts.contains(type.toString()))
                counts[type.toString()] = count;
        }
        logInfo(QStringLiteral("Retrieved monthly %1 stats for %2").arg(name, period));
        co_return counts;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting monthly %1 stats: ").arg(name) + Logger::errorText(e));
        // Starts again from zeros, so counts gathered before the failure are not returned as a
        // partial result. The caller can't tell this from a month without changes.
        co_return entity_status::zeroCounts();
    }
}

QCoro::Task<QList<QJsonObject>> SupabaseEntityStatusService::getDetailedActivations(int year, int month)
{
    co_return co_await detailedChanges(year, month, kActivations);
}

QCoro::Task<QList<QJsonObject>> SupabaseEntityStatusService::getDetailedDeactivations(int year, int month)
{
    co_return co_await detailedChanges(year, month, kDeactivations);
}

// Chooses its source as monthlyStats does, but the live procedure takes a start and an end instant
// instead of a year and a month.
QCoro::Task<QList<QJsonObject>> SupabaseEntityStatusService::detailedChanges(int year, int month, Side side)
{
    const QString period = entity_status::monthKey(year, month);
    const QString plural = QString::fromLatin1(side.name) + QLatin1Char('s');
    try {
        QJsonArray rows;
        const std::optional<QJsonObject> snapshot = co_await monthlySnapshot(year, month);
        if (snapshot && snapshot->value("is_finalized") == QJsonValue(true)) {
            logInfo(QStringLiteral("Using finalized snapshot for detailed %1 %2").arg(plural, period));
            // A details value that is missing or not an array gives no rows, and the live
            // procedure is not asked.
            rows = snapshot->value(QLatin1String(side.detailsKey)).toArray();
        } else {
            const QJsonObject params{{"start_date", periodStart(year, month)}, {"end_date", periodEnd(year, month)}};
            const QJsonValue reply = co_await m_client.rpc(QString::fromLatin1(side.detailsProcedure), params);
            if (!reply.isArray())
                throw AppException(QStringLiteral("Unexpected reply of ") + QLatin1String(side.detailsProcedure));
            rows = reply.toArray();
            logInfo(QStringLiteral("Retrieved detailed %1 for %2").arg(plural, period));
        }
        QList<QJsonObject> out;
        for (const QJsonValue& row : rows) {
            // One row of the wrong type discards the whole list: the exception is caught below and
            // an empty list is returned.
            if (!row.isObject())
                throw AppException(QStringLiteral("A detailed %1 row is not an object").arg(QLatin1String(side.name)));
            out.append(row.toObject());
        }
        co_return out;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting detailed %1: ").arg(plural) + Logger::errorText(e));
        co_return QList<QJsonObject>();
    }
}

// An empty result stands for no history as well as for a failed read or an unreadable date; the
// log entries differ.
QCoro::Task<std::optional<QDateTime>> SupabaseEntityStatusService::getFirstStatusChangeDate()
{
    try {
        // Sorting by changed_at and limiting to one row leaves the search for the earliest entry
        // to the database.
        const QJsonArray rows =
            co_await m_client.from("entity_status_history").select("changed_at").order("changed_at", true).limit(1).rows();
        if (rows.isEmpty()) {
            logInfo(QStringLiteral("No status change records found"));
            co_return std::nullopt;
        }
        const QJsonValue value = rows.first().toObject().value("changed_at");
        // Parsing is tried on texts only, so a null or numeric value takes the same error path as
        // a text that is no date.
        const std::optional<QDateTime> first = value.isString() ? DateTimeUtils::parseIso(value.toString()) : std::nullopt;
        if (!first)
            throw AppException(QStringLiteral("changed_at is not a date: ") + Json::text(value, "null"));
        logInfo(QStringLiteral("First status change date: ") + DateTimeUtils::toIso(*first));
        co_return first;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting first status change date: ") + Logger::errorText(e));
        co_return std::nullopt;
    }
}
