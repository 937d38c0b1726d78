#include "platform/core/device_location.h"

#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <QGeoPositionInfoSource>
#include <QTimer>

namespace {

// A system source that answers each request with its fix, or never (a
// position service with no fix, as a desktop's often is).
class ScriptedSource : public QGeoPositionInfoSource {
public:
    std::optional<QGeoCoordinate> fix;
    int requests = 0;

    ScriptedSource() : QGeoPositionInfoSource(nullptr) {}
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }
    void startUpdates() override {}
    void stopUpdates() override {}
    void requestUpdate(int) override
    {
        ++requests;
        if (fix)
            QTimer::singleShot(0, this, [this] { emit positionUpdated(QGeoPositionInfo(*fix, QDateTime::currentDateTimeUtc())); });
    }
};

DevicePosition at(double latitude, double longitude)
{
    DevicePosition p;
    p.latitude = latitude;
    p.longitude = longitude;
    p.accuracy = 10;
    return p;
}

// A position configured for the device is its position, whatever the system
// source does; without one the source answers, within the limit.
TEST(SystemDeviceLocation, TakesTheConfiguredPositionWithoutAskingTheSource)
{
    const struct {
        const char* name;
        std::optional<DevicePosition> configured;
        std::optional<QGeoCoordinate> sourceFix;
        double latitude, longitude;
        int sourceRequests;
    } cases[] = {
        {"configured, silent source", at(41.0082, 28.9784), std::nullopt, 41.0082, 28.9784, 0},
        {"configured, source with a fix", at(41.0082, 28.9784), QGeoCoordinate(39.92, 32.85), 41.0082, 28.9784, 0},
        {"none configured, source with a fix", std::nullopt, QGeoCoordinate(39.92, 32.85), 39.92, 32.85, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = std::make_unique<ScriptedSource>();
        source->fix = c.sourceFix;
        ScriptedSource* asked = source.get();
        SystemDeviceLocation location(c.configured, std::move(source));
        EXPECT_TRUE(test::waitFor(location.isServiceEnabled()));
        EXPECT_EQ(test::waitFor(location.checkPermission()), LocationPermission::whileInUse);
        const DevicePosition p =
            test::waitFor(location.currentPosition(LocationAccuracy::medium, std::chrono::seconds(5)));
        EXPECT_DOUBLE_EQ(p.latitude, c.latitude);
        EXPECT_DOUBLE_EQ(p.longitude, c.longitude);
        EXPECT_TRUE(p.timestamp.isValid());
        EXPECT_EQ(asked->requests, c.sourceRequests);
    }
}

TEST(SystemDeviceLocation, WithoutAConfiguredPositionASilentSourceTimesOutAndNoSourceIsOff)
{
    auto silent = std::make_unique<ScriptedSource>();
    SystemDeviceLocation waiting(std::nullopt, std::move(silent));
    EXPECT_THROW(test::waitFor(waiting.currentPosition(LocationAccuracy::high, std::chrono::milliseconds(200))),
                 LocationTimeout);

    SystemDeviceLocation none(std::nullopt, nullptr);
    EXPECT_FALSE(test::waitFor(none.isServiceEnabled()));
    EXPECT_EQ(test::waitFor(none.checkPermission()), LocationPermission::unableToDetermine);
    EXPECT_THROW(test::waitFor(none.currentPosition(LocationAccuracy::high, std::chrono::milliseconds(200))),
                 std::runtime_error);
}

} // namespace
