/*
 * Sends the device position to the backend through an Edge Function and tells the outcome by
 * signal. A trigger starts a run that nobody waits for; the run goes through the cooldown, the
 * permission and the location service in that order, and only then reads a position and uploads
 * it. The one state kept between runs is m_lastUpload, set after an accepted upload, so a run that
 * failed does not delay the next.
 */
#include "services/technician_location_service.h"

#include "services/edge_function_service.h"
#include "utils/app_exception.h"
#include "utils/logger.h"

#include <QJsonObject>

TechnicianLocationService::TechnicianLocationService(EdgeFunctionService& functions, DeviceLocation* location,
                                                     ClockFn clock, QObject* parent)
    : QObject(parent), m_functions(functions), m_location(location), m_clock(std::move(clock))
{
}

DeviceLocation& TechnicianLocationService::location() const
{
    // Resolved at each call and not in the constructor, so the shared device is first asked for
    // when a run has passed the cooldown.
    return m_location ? *m_location : DeviceLocation::shared();
}

void TechnicianLocationService::triggerLocationUpdate(std::optional<QString> userId)
{
    // The id only decides whether a run starts; it is not handed on.
    if (!userId || userId->isEmpty())
        return;
    QCoro::connect(runTriggered(), this, [] {});
}

OwnedTask<void> TechnicianLocationService::runTriggered()
{
    // Declared outside the try so that updateFinished still goes out, with false, when the run
    // throws. The permission and service checks stand outside the try of updateLocationOnce, so
    // what they throw lands here.
    bool uploaded = false;
    try {
        uploaded = co_await updateLocationOnce();
        if (!uploaded)
            Logger::warning(QStringLiteral("TechnicianLocationService: Location update failed"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("TechnicianLocationService: Location update error: ") + Logger::errorText(e));
    }
    emit updateFinished(uploaded);
}

OwnedTask<bool> TechnicianLocationService::updateLocationOnce()
{
    if (m_lastUpload) {
        const qint64 elapsed = m_lastUpload->secsTo(m_clock());
        // With an upload at 12:00:00, a run at 12:01:59 has 119 s elapsed and stops here; at
        // 12:02:00 it has 120 s and goes on.
        if (elapsed < kCooldownSeconds) {
            Logger::debug(QStringLiteral("TechnicianLocationService: %1 s since the last upload, minimum %2 s")
                              .arg(elapsed)
                              .arg(kCooldownSeconds));
            co_return false;
        }
    }
    DeviceLocation& device = location();
    LocationPermission permission = co_await device.checkPermission();
    if (permission == LocationPermission::denied) {
        permission = co_await device.requestPermission();
        if (permission == LocationPermission::denied) {
            Logger::warning(QStringLiteral("TechnicianLocationService: Location permission denied"));
            co_return false;
        }
    }
    // Tested after the request and not as its alternative, because the request itself can turn
    // denied into deniedForever.
    if (permission == LocationPermission::deniedForever) {
        Logger::error(QStringLiteral("TechnicianLocationService: Location permission denied forever"));
        co_return false;
    }
    if (!co_await device.isServiceEnabled()) {
        Logger::warning(QStringLiteral("TechnicianLocationService: Location services disabled"));
        co_return false;
    }
    try {
        const DevicePosition position = co_await device.currentPosition(LocationAccuracy::high, positionLimit, this);
        co_await updateLocationToDatabase(position);
        // Reached only when updateLocationToDatabase did not throw; set any earlier, a rejected
        // upload would start the cooldown.
        m_lastUpload = m_clock();
        Logger::info(QStringLiteral("TechnicianLocationService: Location updated successfully"));
        co_return true;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("TechnicianLocationService: Error getting/saving location: ") + Logger::errorText(e));
    }
    co_return false;
}

OwnedTask<void> TechnicianLocationService::updateLocationToDatabase(DevicePosition position)
{
    // the values stand beside the action; the user is the token's
    QJsonObject body;
    body.insert(QStringLiteral("action"), QStringLiteral("updateLocation"));
    body.insert(QStringLiteral("latitude"), position.latitude);
    body.insert(QStringLiteral("longitude"), position.longitude);
    body.insert(QStringLiteral("accuracy"), position.accuracy);
    body.insert(QStringLiteral("heading"), position.heading);
    body.insert(QStringLiteral("speed"), position.speed);
    const QJsonObject reply = co_await m_functions.callFunction(QStringLiteral("technician-location-operations"), body);
    // A missing or non-boolean "success" reads as false, so such a reply counts as a failure.
    if (reply.value(QStringLiteral("success")).toBool() == true) {
        Logger::info(QStringLiteral("TechnicianLocationService: Location updated successfully via Edge Function"));
        co_return;
    }
    const QString error = reply.value(QStringLiteral("error")).toString();
    const QString message = error.isEmpty() ? QStringLiteral("Unknown error from Edge Function") : error;
    Logger::error(QStringLiteral("TechnicianLocationService: Error updating location via Edge Function: ") + message);
    // The exception is how updateLocationOnce learns of the rejection: it skips the m_lastUpload
    // stamp and answers false.
    throw MessageError(message);
}
