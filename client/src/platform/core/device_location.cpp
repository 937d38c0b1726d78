/*
 * Tells where the device is and whether it may be asked, through one shared DeviceLocation that
 * can be replaced. shared() prefers the installed object and otherwise builds a system one, once,
 * from the environment variable. SystemDeviceLocation returns a configured position at once;
 * without one it starts a request on a Qt source and suspends on a PositionWait. That wait folds
 * the source's signals, a timer and the asker's destruction into a single end, which
 * currentPosition then turns into a position or an exception. FixedDeviceLocation answers the same
 * calls from its public fields and counts requests.
 */
#include "platform/core/device_location.h"

#include "utils/async_sleep.h"
#include "utils/firm_time.h"
#include "utils/owned_task.h"

#include <QGeoPositionInfoSource>
#include <QTimer>

#include <cmath>
#include <coroutine>
#include <utility>

// Haversine formula on coordinates in degrees. The sine is squared, so a pair on both sides of the
// 180th meridian is measured the short way: 179 to -179 gives the same result as 2 degrees. One
// degree of latitude, 0,0 to 1,0, gives about 111,319 m.
double DeviceLocation::distanceBetween(double lat1, double lng1, double lat2, double lng2)
{
    constexpr double kRadius = 6378137.0;
    constexpr double kRad = M_PI / 180.0;
    const double dLat = (lat2 - lat1) * kRad;
    const double dLng = (lng2 - lng1) * kRad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dLng / 2) * std::sin(dLng / 2);
    return 2 * kRadius * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

namespace {

// Returned by reference so that setShared() writes the very pointer shared() reads.
DeviceLocation*& chosenDeviceLocation()
{
    static DeviceLocation* chosen = nullptr;
    return chosen;
}

// "lat,lng[,accuracy]" of QORIN_DEVICE_POSITION; none when unset or malformed.
std::optional<DevicePosition> configuredDevicePosition()
{
    // An unset variable splits into one empty part, so it leaves by the size check just as a lone
    // number does.
    const QStringList parts = qEnvironmentVariable("QORIN_DEVICE_POSITION").split(QLatin1Char(','));
    if (parts.size() < 2)
        return std::nullopt;
    bool okLat = false, okLng = false;
    DevicePosition p;
    p.latitude = parts[0].trimmed().toDouble(&okLat);
    p.longitude = parts[1].trimmed().toDouble(&okLng);
    // "41,29" gets an accuracy of 25. A third part that is no number becomes 0 and does not reject
    // the position, unlike a bad latitude or longitude.
    p.accuracy = parts.size() > 2 ? parts[2].trimmed().toDouble() : 25;
    if (!okLat || !okLng || std::abs(p.latitude) > 90 || std::abs(p.longitude) > 180)
        return std::nullopt;
    return p;
}

// Held as a QObject because the header names no Qt Positioning type. Without a parent the
// unique_ptr is the only owner; Qt returns null when it finds no source, and hasSource() is then
// false.
std::unique_ptr<QObject> defaultPositionSource()
{
    return std::unique_ptr<QObject>(QGeoPositionInfoSource::createDefaultSource(nullptr));
}

// One request of a source, ended by what comes first: its answer, its
// failure, the limit, or the asker's going. The last resumes the waiting task
// from the asker's destructor, so nothing waits on for an asker that is gone
// (a source without a fix would hold the task and its callers for the whole
// limit, or for good once the event loop has ended).
class PositionWait : public QObject {
public:
    // none means still running; the first other value set is final.
    enum class End { none, position, failure, limit, askerGone };

    // The connections have this object as their context, so they go with it and no late signal
    // reaches a finished wait.
    PositionWait(QGeoPositionInfoSource* source, std::chrono::milliseconds limit, const QObject* askedBy)
    {
        // The position is kept only while the request is open, so a later update cannot replace
        // the one that ended it.
        connect(source, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo& info) {
            if (m_end == End::none)
                m_info = info;
            finish(End::position);
        });
        connect(source, &QGeoPositionInfoSource::errorOccurred, this, [this] { finish(End::failure); });
        if (askedBy)
            connect(askedBy, &QObject::destroyed, this, [this] { finish(End::askerGone); });
        m_limit.setSingleShot(true);
        m_limit.setTimerType(Qt::PreciseTimer);
        connect(&m_limit, &QTimer::timeout, this, [this] { finish(End::limit); });
        m_limit.start(limit);
    }

    // co_await wait.ended(): how the request ended.
    auto ended()
    {
        // When the end came before the co_await, await_ready() is true and the task never
        // suspends. Otherwise the handle is stored for finish(). There is room for one handle, so
        // one task may wait on this object.
        struct Awaiter {
            PositionWait* wait;
            bool await_ready() const noexcept { return wait->m_end != End::none; }
            void await_suspend(std::coroutine_handle<> task) noexcept { wait->m_task = task; }
            End await_resume() const noexcept { return wait->m_end; }
        };
        return Awaiter{this};
    }
    const QGeoPositionInfo& info() const { return m_info; }

private:
    // The first end wins and later ones return here. The end is stored before the task is resumed
    // because await_resume() reads it, and the handle is taken out first so that it is resumed
    // once only.
    void finish(End end)
    {
        if (m_end != End::none)
            return;
        m_end = end;
        m_limit.stop();
        // the task may end and free this wait: nothing of it is touched after
        if (const std::coroutine_handle<> task = std::exchange(m_task, {}))
            task.resume();
    }

    QTimer m_limit;
    QGeoPositionInfo m_info;
    End m_end = End::none;
    std::coroutine_handle<> m_task;
};

} // namespace

DeviceLocation& DeviceLocation::shared()
{
    // Looked up at each call, so setShared() takes effect at once and nullptr leads back to the
    // system object. That object is built at the first call that needs it, and the environment
    // variable is read only then.
    if (DeviceLocation* chosen = chosenDeviceLocation())
        return *chosen;
    static SystemDeviceLocation system(configuredDevicePosition());
    return system;
}

void DeviceLocation::setShared(DeviceLocation* location) { chosenDeviceLocation() = location; }

// ------------------------------------------------------------------ fixed

QCoro::Task<bool> FixedDeviceLocation::isServiceEnabled() { co_return serviceEnabled; }

QCoro::Task<LocationPermission> FixedDeviceLocation::checkPermission() { co_return permission; }

QCoro::Task<LocationPermission> FixedDeviceLocation::requestPermission()
{
    ++permissionRequests;
    // The answer is stored, so checkPermission() reports it from now on, as after a real question.
    if (requestAnswer)
        permission = *requestAnswer;
    co_return permission;
}

QCoro::Task<bool> FixedDeviceLocation::openAppSettings()
{
    ++settingsOpened;
    co_return true;
}

QCoro::Task<DevicePosition> FixedDeviceLocation::currentPosition(LocationAccuracy, std::chrono::milliseconds limit,
                                                                 const QObject*)
{
    ++positionRequests;
    // Sleeps for the shorter of the two. A delay of 5 s with a limit of 2 s throws after 2 s; a
    // delay equal to the limit still gives the position.
    const std::chrono::milliseconds wait = std::min(delay, limit);
    if (wait.count() > 0)
        co_await Async::sleep(wait);
    if (delay > limit)
        throw LocationTimeout();
    if (!position)
        throw std::runtime_error("No position available");
    // The copy gets the time stamp, so the scripted position itself stays as it was set.
    DevicePosition p = *position;
    p.timestamp = FirmTime::now();
    co_return p;
}

void FixedDeviceLocation::setPosition(double latitude, double longitude, double accuracy)
{
    // The whole position is replaced: heading and speed set earlier fall back to 0.
    DevicePosition p;
    p.latitude = latitude;
    p.longitude = longitude;
    p.accuracy = accuracy;
    position = p;
}

// ----------------------------------------------------------------- system

// A configured position is never asked of a source: none is made for it.
SystemDeviceLocation::SystemDeviceLocation(std::optional<DevicePosition> configured)
    : SystemDeviceLocation(configured, configured ? nullptr : defaultPositionSource())
{
}

// Both ways of construction end here. A configured position and a source may be given together;
// currentPosition() then uses the configured one.
SystemDeviceLocation::SystemDeviceLocation(std::optional<DevicePosition> configured, std::unique_ptr<QObject> source)
    : m_source(std::move(source)), m_configured(std::move(configured))
{
}

SystemDeviceLocation::~SystemDeviceLocation() = default;

bool SystemDeviceLocation::hasSource() const { return m_source != nullptr; }

QCoro::Task<bool> SystemDeviceLocation::isServiceEnabled() { co_return hasSource() || m_configured.has_value(); }

// A desktop asks no question: a source or a configured position is a grant.
QCoro::Task<LocationPermission> SystemDeviceLocation::checkPermission()
{
    co_return hasSource() || m_configured ? LocationPermission::whileInUse : LocationPermission::unableToDetermine;
}

// Nothing is asked, so the task of checkPermission() is handed on as the answer.
QCoro::Task<LocationPermission> SystemDeviceLocation::requestPermission() { return checkPermission(); }

QCoro::Task<bool> SystemDeviceLocation::openAppSettings() { co_return false; }

QCoro::Task<DevicePosition> SystemDeviceLocation::currentPosition(LocationAccuracy accuracy,
                                                                  std::chrono::milliseconds limit, const QObject* askedBy)
{
    // Limit, accuracy and asker play no part here, since nothing is waited for.
    if (m_configured) {
        DevicePosition p = *m_configured;
        p.timestamp = FirmTime::now();
        co_return p;
    }
    // Null both without a source and for an object of another kind; either way the last throw is
    // reached.
    auto* source = qobject_cast<QGeoPositionInfoSource*>(m_source.get());
    if (source) {
        // medium accepts every positioning method, while high and best ask for satellites only.
        source->setPreferredPositioningMethods(accuracy == LocationAccuracy::medium
                                                   ? QGeoPositionInfoSource::AllPositioningMethods
                                                   : QGeoPositionInfoSource::SatellitePositioningMethods);
        // a little past the source's own limit, so that its time-out counts as its failure
        PositionWait wait(source, limit + std::chrono::milliseconds(100), askedBy);
        // The wait must exist before the request, or an answer or error given during this call
        // would be lost. With a limit of 10,000 ms the source gets 10,000 and the wait's own timer
        // 10,100.
        source->requestUpdate(int(limit.count()));
        const PositionWait::End end = co_await wait.ended();
        // Checked first: the task is now running inside the asker's destructor, so askedBy must
        // not be used any more.
        if (end == PositionWait::End::askerGone)
            throw TaskAbandoned();
        if (end == PositionWait::End::position && wait.info().isValid()) {
            const QGeoPositionInfo& info = wait.info();
            DevicePosition p;
            p.latitude = info.coordinate().latitude();
            p.longitude = info.coordinate().longitude();
            // An attribute the source does not give becomes 0, so 0 in accuracy, heading or speed
            // can also mean unknown.
            p.accuracy = info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)
                             ? info.attribute(QGeoPositionInfo::HorizontalAccuracy) : 0;
            p.heading = info.hasAttribute(QGeoPositionInfo::Direction) ? info.attribute(QGeoPositionInfo::Direction) : 0;
            p.speed = info.hasAttribute(QGeoPositionInfo::GroundSpeed) ? info.attribute(QGeoPositionInfo::GroundSpeed) : 0;
            p.timestamp = info.timestamp();
            co_return p;
        }
        if (end == PositionWait::End::failure)
            throw std::runtime_error("The position source failed");
        // Reached when the limit ran out, and also when the answer held no valid position.
        throw LocationTimeout();
    }
    throw std::runtime_error("No position source on this device");
}
