/*
 * Holds the one QR session of the app: which elevator was scanned, by whom, and whether
 * maintenance or issue work is open on it. validateSession opens a session, the start methods move
 * it on from there, and endSession closes it on the server, in memory and in the preferences.
 * Changes are written to the preferences as JSON, from which the constructor restores the session
 * after a restart. A single-shot timer checks the last activity time and ends a session left idle
 * longer than kSessionTimeout.
 */
#include "providers/qr_session_provider.h"

#include "models/maintenance.h"
#include "platform/core/preferences.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_maintenance_service.h"
#include "utils/date_time_utils.h"
#include "utils/logger.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace {

// An unset value is written as null, so the stored object has the same keys whatever the session
// holds.
QJsonValue qrSessionText(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// With its offset; a text stored without one is the firm's wall time.
QJsonValue qrSessionTime(const std::optional<QDateTime>& time)
{
    return time ? QJsonValue(DateTimeUtils::toIso(*time)) : QJsonValue(QJsonValue::Null);
}

// A missing key and a null both mean unset. Any other type throws, which makes
// loadSessionFromStorage discard the whole record instead of keeping half of it.
std::optional<QString> qrSessionReadText(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    if (!v.isString())
        throw std::runtime_error(std::string(key) + " is not a text");
    return v.toString();
}

// Unset stays unset, but a text that cannot be parsed throws, so a damaged time is not mistaken
// for a session without one.
std::optional<QDateTime> qrSessionReadTime(const QJsonObject& o, const char* key)
{
    const std::optional<QString> text = qrSessionReadText(o, key);
    if (!text)
        return std::nullopt;
    const std::optional<QDateTime> time = DateTimeUtils::parseIso(*text);
    if (!time)
        throw std::runtime_error(std::string(key) + " is not a time");
    return time;
}

// Unlike the texts, a flag has no unset form: a missing key throws as well.
bool qrSessionReadFlag(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isBool())
        throw std::runtime_error(std::string(key) + " is not a boolean");
    return v.toBool();
}

QJsonObject qrSessionEndBody(const QString& id)
{
    return {{QStringLiteral("action"), QStringLiteral("endQRSession")},
            {QStringLiteral("data"), QJsonObject{{QStringLiteral("sessionId"), id}}}};
}

} // namespace

// The timer fires once per start and checkSessionTimeout starts it again, so it runs on only while
// there is a session. The first check is scheduled even if nothing was restored.
QrSessionProvider::QrSessionProvider(Deps deps, QObject* parent) : QObject(parent), m_deps(std::move(deps))
{
    m_monitor.setSingleShot(true);
    connect(&m_monitor, &QTimer::timeout, this, &QrSessionProvider::checkSessionTimeout);
    QCoro::connect(loadSessionFromStorage(), this, [] {});
    startSessionMonitoring();
}

QrSessionProvider::~QrSessionProvider() = default;

Preferences& QrSessionProvider::preferences() const
{
    return m_deps.preferences ? *m_deps.preferences : Preferences::instance();
}

// The keys must match those loadSessionFromStorage reads. The state is stored as its number, so
// reordering QRSessionState would change the meaning of sessions already saved.
QJsonObject QrSessionProvider::toJson() const
{
    return QJsonObject{{QStringLiteral("elevatorId"), qrSessionText(m_elevatorId)},
                       {QStringLiteral("elevatorName"), qrSessionText(m_elevatorName)},
                       {QStringLiteral("buildingName"), qrSessionText(m_buildingName)},
                       {QStringLiteral("technicianName"), qrSessionText(m_technicianName)},
                       {QStringLiteral("userId"), qrSessionText(m_userId)},
                       {QStringLiteral("sessionStartTime"), qrSessionTime(m_sessionStartTime)},
                       {QStringLiteral("lastActivityTime"), qrSessionTime(m_lastActivityTime)},
                       {QStringLiteral("sessionState"), int(m_state)},
                       {QStringLiteral("hasMaintenancePermission"), m_hasMaintenancePermission},
                       {QStringLiteral("hasIssuePermission"), m_hasIssuePermission},
                       {QStringLiteral("activeMaintenanceId"), qrSessionText(m_activeMaintenanceId)},
                       {QStringLiteral("serverSessionId"), qrSessionText(m_serverSessionId)}};
}

// Restores the saved session, or ends it when it has expired or cannot be read. With nothing
// stored, the holder is left as it is and no signal is sent.
OwnedTask<void> QrSessionProvider::loadSessionFromStorage()
{
    bool discard = false;
    try {
        const std::optional<QString> stored = preferences().getText(QString::fromLatin1(kStorageKey));
        if (!stored)
            co_return;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            throw std::runtime_error("the stored session is not a JSON object");
        const QJsonObject o = doc.object();
        const QJsonValue state = o.value(QStringLiteral("sessionState"));
        // toInt gives 0 for a number that is not whole, so 2.5 fails the comparison (2.5 against
        // 0) and 7 fails the range. Without this check the cast below could produce a state that
        // does not exist.
        if (!state.isDouble() || state.toDouble() != double(state.toInt()) || state.toInt() < 0 || state.toInt() > 3)
            throw std::runtime_error("sessionState is not 0-3");
        m_elevatorId = qrSessionReadText(o, "elevatorId");
        m_elevatorName = qrSessionReadText(o, "elevatorName");
        m_buildingName = qrSessionReadText(o, "buildingName");
        m_technicianName = qrSessionReadText(o, "technicianName");
        m_userId = qrSessionReadText(o, "userId");
        m_sessionStartTime = qrSessionReadTime(o, "sessionStartTime");
        m_lastActivityTime = qrSessionReadTime(o, "lastActivityTime");
        m_hasMaintenancePermission = qrSessionReadFlag(o, "hasMaintenancePermission");
        m_hasIssuePermission = qrSessionReadFlag(o, "hasIssuePermission");
        m_activeMaintenanceId = qrSessionReadText(o, "activeMaintenanceId");
        m_serverSessionId = qrSessionReadText(o, "serverSessionId");
        // Set after all the reads that can throw, so a damaged record does not become an active
        // session on its way to being discarded.
        m_state = QRSessionState(state.toInt());
        // A session exactly kSessionTimeout old is still kept, and one without an activity time is
        // not treated as expired. endSession also closes the server's record, if its id was
        // stored.
        if (m_lastActivityTime &&
            m_lastActivityTime->msecsTo(m_deps.clock()) > std::chrono::milliseconds(kSessionTimeout).count()) {
            Logger::info(QStringLiteral("Loaded session has expired, resetting"));
            co_await endSession();
            co_return;
        }
        emit changed();
        co_return;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading session from storage"), e);
        // The flag carries the decision out of the handler, where co_await is not allowed.
        // endSession then clears the fields already read and removes the stored text.
        discard = true;
    }
    if (discard)
        co_await endSession();
}

// Writes the whole session each time; for an inactive one the key is removed, so a restart finds
// nothing to restore. A failed write is logged and the session goes on in memory.
void QrSessionProvider::saveSessionToStorage()
{
    const QString key = QString::fromLatin1(kStorageKey);
    bool stored = true;
    if (m_state == QRSessionState::inactive)
        stored = preferences().remove(key) || !preferences().contains(key);
    else
        stored = preferences().setText(key, QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact)));
    if (!stored)
        Logger::error(QStringLiteral("Error saving session to storage"), QStringLiteral("the preference was not written"));
}

// Restarts the idle time and saves, so call it after the fields have been set, or the stored copy
// lacks them. Opening a session and starting maintenance or issue work count as activity.
void QrSessionProvider::touch()
{
    m_lastActivityTime = m_deps.clock();
    saveSessionToStorage();
}

// Resets memory alone. The caller has to save and signal afterwards, as endSession does.
void QrSessionProvider::clearRecord()
{
    m_elevatorId.reset();
    m_elevatorName.reset();
    m_buildingName.reset();
    m_technicianName.reset();
    m_userId.reset();
    m_sessionStartTime.reset();
    m_lastActivityTime.reset();
    m_hasMaintenancePermission = false;
    m_hasIssuePermission = false;
    m_activeMaintenanceId.reset();
    m_serverSessionId.reset();
    m_state = QRSessionState::inactive;
}

// Scanning the same elevator again keeps the server id, maintenance id and permissions, but sets
// the state back to validated and restarts the session's time. Another elevator starts without any
// of them.
void QrSessionProvider::validateSession(QString elevatorId, std::optional<QString> buildingName,
                                        std::optional<QString> elevatorName, QString technicianName,
                                        std::optional<QString> userId)
{
    if (isSessionActive() && m_elevatorId && *m_elevatorId != elevatorId) {
        // the other elevator's session ends; its server record and work stay with it
        Logger::info(QStringLiteral("QR session moves to another elevator, ending the session of ") + *m_elevatorId);
        if (m_serverSessionId)
            QCoro::connect(endServerSession(*m_serverSessionId), this, [] {});
        m_serverSessionId.reset();
        m_activeMaintenanceId.reset();
        m_hasMaintenancePermission = false;
        m_hasIssuePermission = false;
    }
    m_elevatorId = elevatorId;
    m_buildingName = std::move(buildingName);
    m_elevatorName = std::move(elevatorName);
    m_technicianName = technicianName;
    m_userId = std::move(userId);
    m_state = QRSessionState::validated;
    m_sessionStartTime = m_deps.clock();
    touch();
    emit changed();
    // A check already pending is left to run; starting the timer again on each scan would keep
    // pushing it back.
    if (!m_monitor.isActive())
        startSessionMonitoring();
}

// May be called again while maintenance is active, for example to fill in an id that was not known
// at first. In the inactive and issue states the call is ignored.
void QrSessionProvider::startMaintenanceSession(bool maintenancePermission, std::optional<QString> maintenanceId)
{
    if (m_state != QRSessionState::validated && m_state != QRSessionState::maintenanceActive)
        return;
    m_hasMaintenancePermission = maintenancePermission;
    m_activeMaintenanceId = std::move(maintenanceId);
    m_state = QRSessionState::maintenanceActive;
    touch();
    emit changed();
    Logger::info(QStringLiteral("Maintenance session started/updated - ID: ") +
                 m_activeMaintenanceId.value_or(QStringLiteral("null")));
    saveSessionToStorage();
}

// Accepted from the validated state only, so it neither replaces running maintenance nor restarts
// an issue session already open.
void QrSessionProvider::startIssueSession()
{
    if (m_state != QRSessionState::validated)
        return;
    m_hasIssuePermission = true;
    m_state = QRSessionState::issueActive;
    touch();
    emit changed();
}

// Saved at once so that the server's record can still be ended after a restart. This does not
// count as activity and sends no signal.
void QrSessionProvider::setServerSessionId(QString id)
{
    m_serverSessionId = std::move(id);
    saveSessionToStorage();
}

std::optional<std::chrono::milliseconds> QrSessionProvider::getSessionDuration() const
{
    if (m_state == QRSessionState::inactive || !m_sessionStartTime)
        return std::nullopt;
    return std::chrono::milliseconds(m_sessionStartTime->msecsTo(m_deps.clock()));
}

// A session without a user belongs to nobody: it is refused for every user rather than accepted
// for the one who asks.
bool QrSessionProvider::isSessionValidForUser(const QString& userId) const
{
    if (m_state == QRSessionState::inactive)
        return false;
    if (!m_userId || m_userId->isEmpty()) {
        Logger::warning(QStringLiteral("Session has no user ID, invalidating"));
        return false;
    }
    if (*m_userId == userId)
        return true;
    Logger::warning(QStringLiteral("Session belongs to different user. Session user: ") + *m_userId +
                    QStringLiteral(", Current user: ") + userId);
    return false;
}

OwnedTask<void> QrSessionProvider::clearIfDifferentUser(QString userId)
{
    // The inactive state is tested first because isSessionValidForUser returns false for it too,
    // and there would be nothing to end. An active session without a user id is ended here as
    // well.
    if (m_state == QRSessionState::inactive || isSessionValidForUser(userId))
        co_return;
    Logger::warning(QStringLiteral("Clearing session from different user - Session userId: ") +
                    m_userId.value_or(QStringLiteral("null")) + QStringLiteral(", Current userId: ") + userId);
    co_await endSession();
    Logger::info(QStringLiteral("Session from different user cleared successfully"));
}

// Failures are logged and not passed on, so endSession can go on to clear the local session when
// the server cannot be reached. After the wait it uses just its own `id` and the reply, no
// members.
OwnedTask<void> QrSessionProvider::endServerSession(QString id)
{
    if (!m_deps.functions)
        co_return;
    try {
        const QJsonObject reply =
            co_await m_deps.functions->callFunction(QStringLiteral("elevator-operations"), qrSessionEndBody(id));
        // A reply without a `success` value reads as false and is logged as a failure.
        if (reply.value(QStringLiteral("success")).toBool() == true)
            Logger::info(QStringLiteral("Server QR session ended successfully: ") + id);
        else
            Logger::error(QStringLiteral("Failed to end server session: ") + reply.value(QStringLiteral("error")).toString());
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error ending server QR session"), e);
    }
}

// Closes the session in a fixed order: server record, memory, preferences, signal. The fields stay
// in place until the server call is over, so the session still reads as active during the waits.
OwnedTask<void> QrSessionProvider::endSession()
{
    // The holder may be destroyed while a call is awaited, so `self` is tested after each wait
    // before any member is used.
    QPointer<QrSessionProvider> self(this);
    if (m_state == QRSessionState::maintenanceActive && m_activeMaintenanceId && m_deps.maintenances) {
        // The maintenance is fetched just to log its status. It is not changed, and an error here
        // does not stop the session from ending.
        try {
            const Maintenance m = co_await m_deps.maintenances->getMaintenance(*m_activeMaintenanceId);
            Logger::info(QStringLiteral("QR session ended for maintenance: ") + m.id + QStringLiteral(" with status: ") +
                         toWire(m.status));
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Error checking maintenance status during session end"), e);
        }
        if (!self)
            co_return;
    }
    if (m_serverSessionId) {
        const QString id = *m_serverSessionId;
        co_await endServerSession(id);
        if (!self)
            co_return;
    }
    clearRecord();
    // The state is inactive by now, so this removes the stored session instead of writing it.
    saveSessionToStorage();
    emit changed();
}

// Starting a running timer sets it back to the full interval.
void QrSessionProvider::startSessionMonitoring() { m_monitor.start(m_deps.checkInterval); }

// An idle session ends at the first check after the timeout, so up to one checkInterval late.
void QrSessionProvider::checkSessionTimeout()
{
    if (m_state != QRSessionState::inactive && m_lastActivityTime &&
        m_lastActivityTime->msecsTo(m_deps.clock()) > std::chrono::milliseconds(kSessionTimeout).count()) {
        Logger::info(QStringLiteral("Session timeout reached, ending session"));
        QCoro::connect(endSession(), this, [] {});
    }
    // endSession may still be waiting for the server here, in which case the state is not yet
    // inactive and one more check is scheduled. Once the state is inactive the timer rests until
    // validateSession starts it.
    if (m_state != QRSessionState::inactive)
        startSessionMonitoring();
}
