/*
 * Loads QR location events in ranges through a backend function, along with the users offered as
 * technicians. `loadFirst` sets the filters and replaces the events, and `loadMore` appends the
 * next range under the same filters. Both take their figures from `readRange`. `m_loads` numbers
 * the first loads, so an answer that arrives after a newer `loadFirst` is dropped without a
 * signal.
 */
#include "providers/lists/qr_location_log_store.h"

#include "services/core/backend_client.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QJsonArray>

#include <cmath>

namespace {

QJsonObject qlsReplyObject(const FunctionResponse& reply)
{
    // Thrown inside the callers' try blocks, so a malformed reply ends up as an ordinary load
    // failure.
    if (!reply.data.json.isObject())
        throw AppException(QStringLiteral("Beklenmeyen yanıt biçimi"));
    return reply.data.json.toObject();
}

QJsonArray qlsList(const QJsonObject& reply, const char* key)
{
    // A missing or null list counts as empty; any other value that is not an array is an error
    // naming the key.
    const QJsonValue v = reply.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isArray())
        throw AppException(QStringLiteral("Beklenmeyen yanıt biçimi: %1").arg(QLatin1String(key)));
    return v.toArray();
}

QJsonObject qlsUsersRequest()
{
    return {{QStringLiteral("action"), QStringLiteral("getQRLocationUsers")}, {QStringLiteral("data"), QJsonObject()}};
}

} // namespace

int QrLocationLogFilters::activeCount() const
{
    int count = 0;
    if (technician)
        ++count;
    // Start and end count as one filter: a technician, both dates and the default distance give 2.
    if (start || end)
        ++count;
    if (thresholdKm != kDefaultThresholdKm)
        ++count;
    return count;
}

QJsonObject QrLocationLogFilters::requestData() const
{
    // A bound that is not set is left out of the request. The distance goes out in whole metres,
    // so a threshold of 0.25 km is sent as 250.
    QJsonObject data;
    if (start)
        data.insert(QStringLiteral("startDate"), DateTimeUtils::toIso(FirmTime::dayStart(*start)));
    if (end)
        data.insert(QStringLiteral("endDate"), DateTimeUtils::toIso(FirmTime::dayEnd(*end)));
    // An empty id is sent as no technician at all.
    if (technician && !technician->isEmpty())
        data.insert(QStringLiteral("selectedUserId"), *technician);
    // halves away from zero
    data.insert(QStringLiteral("maxDistanceMeters"), qint64(std::round(thresholdKm * 1000)));
    return data;
}

QrLocationLogStore::QrLocationLogStore(BackendClient& client, QObject* parent) : ListStore(parent), m_client(client) {}

QJsonObject QrLocationLogStore::rangeRequest(int offset) const
{
    // The stored filters are used, not passed ones, so each further range matches the first one.
    QJsonObject data = m_filters.requestData();
    data.insert(QStringLiteral("offset"), offset);
    data.insert(QStringLiteral("limit"), kPage);
    return QJsonObject{{QStringLiteral("action"), QStringLiteral("getQRLocationEvents")}, {QStringLiteral("data"), data}};
}

QList<QRLocationEvent> QrLocationLogStore::readRange(const QJsonObject& answer, int offset)
{
    // Only a JSON true passes; a missing field, a 1 or the text "true" is a failure.
    if (answer.value(QLatin1String("success")) != QJsonValue(true))
        throw AppException(QStringLiteral("Failed to load QR location events: ") +
                           answer.value(QLatin1String("error")).toString());
    QList<QRLocationEvent> events;
    for (const QJsonValue& row : qlsList(answer, "events")) {
        // One unreadable row rejects the whole range. The figures are set further down, so they
        // are still the former ones when this throws.
        if (!row.isObject())
            throw AppException(QStringLiteral("QR konum kaydı okunamadı"));
        events.append(QRLocationEvent::fromJson(row.toObject()));
    }
    if (answer.value(QLatin1String("total")).isDouble()) {
        m_total = answer.value(QLatin1String("total")).toInt();
        m_validCount = answer.value(QLatin1String("validCount")).toInt();
    } else {
        // a backend without the period's figures: what came is all there is
        m_total = offset + int(events.size());
        // Counts the valid events held before `offset` and then the new ones. With 50 held and 20
        // new, the total becomes 70, and `loadMore` finds nothing left to ask. At offset 0 the old
        // list is not counted, although it is still in `m_events`.
        m_validCount = 0;
        for (qsizetype i = 0; i < std::min<qsizetype>(offset, m_events.size()); ++i)
            m_validCount += m_events.at(i).isValid ? 1 : 0;
        for (const QRLocationEvent& e : events)
            m_validCount += e.isValid ? 1 : 0;
    }
    return events;
}

OwnedTask<void> QrLocationLogStore::loadFirst(QrLocationLogFilters filters)
{
    // The number taken here is compared after the wait; only the newest load may write its result.
    const int load = ++m_loads;
    m_filters = std::move(filters);
    // A `loadMore` overtaken by this load returns without clearing its flag, so it is cleared
    // here; otherwise no further range could be read.
    m_loadingMore = false;
    // The loading flag is already on when an earlier load still runs, so the change is announced
    // directly.
    if (isLoading())
        emit changed();
    else
        setLoading(true);
    Logger::info(QStringLiteral("QRLocationIntelligence: Loading QR location events..."));
    QJsonObject answer;
    // Kept as text until the load is known to be the newest, so an outdated failure is not
    // reported. Empty means success.
    QString failure;
    try {
        const FunctionResponse reply = co_await m_client.invokeFunction(QStringLiteral("manager-operations"), rangeRequest(0));
        answer = qlsReplyObject(reply);
    } catch (const std::exception& e) {
        failure = Logger::errorText(e);
    }
    // a newer load answers for the filters now set
    if (load != m_loads)
        co_return;
    QList<QRLocationEvent> events;
    if (failure.isEmpty()) {
        try {
            events = readRange(answer, 0);
            Logger::info(
                QStringLiteral("QRLocationIntelligence: Successfully loaded %1 QR location events").arg(events.size()));
        } catch (const std::exception& e) {
            failure = Logger::errorText(e);
        }
    }
    if (!failure.isEmpty()) {
        Logger::error(QStringLiteral("QRLocationIntelligence: Failed to load events: ") + failure);
        // A failed first range leaves an empty list with zero figures, which also keeps `loadMore`
        // from asking.
        events.clear();
        m_total = 0;
        m_validCount = 0;
    }
    m_events = events;
    emit eventsChanged();
    setLoading(false);
    if (!failure.isEmpty())
        emit failed(failure);
}

OwnedTask<void> QrLocationLogStore::loadMore()
{
    // One further range at a time, none during a first load and none once all rows are held.
    if (isLoading() || m_loadingMore || m_events.size() >= m_total)
        co_return;
    const int load = m_loads;
    // The count of held events is the next offset, which works because ranges are appended in
    // order.
    const int offset = int(m_events.size());
    m_loadingMore = true;
    emit changed();
    QJsonObject answer;
    QString failure;
    try {
        const FunctionResponse reply =
            co_await m_client.invokeFunction(QStringLiteral("manager-operations"), rangeRequest(offset));
        answer = qlsReplyObject(reply);
    } catch (const std::exception& e) {
        failure = Logger::errorText(e);
    }
    // the filters changed meanwhile: the new first range stands
    if (load != m_loads)
        co_return;
    // Reached only when no newer load came; an overtaken call must not clear a flag that may
    // belong to another.
    m_loadingMore = false;
    if (failure.isEmpty()) {
        try {
            // The range is read in full before anything is appended, so a failure keeps the events
            // already held.
            m_events.append(readRange(answer, offset));
            emit eventsChanged();
        } catch (const std::exception& e) {
            failure = Logger::errorText(e);
        }
    }
    emit changed();
    // a range that fails is asked again by the next gesture
    if (!failure.isEmpty()) {
        Logger::error(QStringLiteral("QRLocationIntelligence: Failed to load more events: ") + failure);
        emit failed(failure);
    }
}

OwnedTask<void> QrLocationLogStore::loadUsers()
{
    Logger::info(QStringLiteral("QRLocationIntelligence: Loading users..."));
    QList<User> users;
    try {
        const FunctionResponse reply = co_await m_client.invokeFunction(QStringLiteral("manager-operations"), qlsUsersRequest());
        const QJsonObject answer = qlsReplyObject(reply);
        if (answer.value(QLatin1String("success")) != QJsonValue(true))
            throw AppException(QStringLiteral("Failed to load users: ") + answer.value(QLatin1String("error")).toString());
        for (const QJsonValue& row : qlsList(answer, "users")) {
            // A user that cannot be read is logged and left out, while the others are kept.
            try {
                users.append(User::fromJson(row.toObject()));
            } catch (const std::exception& e) {
                Logger::print(QStringLiteral("[ERROR] QRLocationIntelligence: Failed to parse user: ") +
                              Logger::errorText(e));
            }
        }
        Logger::info(QStringLiteral("QRLocationIntelligence: Found %1 users").arg(users.size()));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("QRLocationIntelligence: Failed to load users: ") + Logger::errorText(e));
        // A failure here is only logged, without `failed`, and leaves no technicians to choose
        // from.
        users.clear();
    }
    m_technicians = users;
    emit changed();
}
