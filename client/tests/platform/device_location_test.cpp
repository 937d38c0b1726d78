#include "platform/core/device_location.h"

#include "services/core/backend_client.h"
#include "services/edge_function_service.h"
#include "services/technician_location_service.h"
#include "support/wait_for.h"
#include "utils/owned_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGeoPositionInfoSource>
#include <QMetaMethod>
#include <QTest>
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
    // Someone still waits for its answer.
    bool heard() const { return isSignalConnected(QMetaMethod::fromSignal(&QGeoPositionInfoSource::positionUpdated)); }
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

// A source with no fix holds a request for its whole limit; the asker that
// goes first ends it there and then, with no event loop left to run it out.
TEST(SystemDeviceLocation, AWaitForASilentSourceEndsWhenItsAskerGoes)
{
    auto silent = std::make_unique<ScriptedSource>();
    ScriptedSource* source = silent.get();
    SystemDeviceLocation location(std::nullopt, std::move(silent));
    auto asker = std::make_unique<QObject>();
    QCoro::Task<DevicePosition> waiting = location.currentPosition(LocationAccuracy::high, std::chrono::hours(24), asker.get());
    ASSERT_EQ(source->requests, 1);
    EXPECT_FALSE(waiting.isReady());
    EXPECT_TRUE(source->heard());
    asker.reset();
    EXPECT_TRUE(waiting.isReady()) << "ended in the asker's destructor";
    EXPECT_FALSE(source->heard());
    EXPECT_THROW(test::waitFor(std::move(waiting)), TaskAbandoned);
}

// The location service that goes while its upload waits for a position takes
// its waits with it: no task of it listens to the source any more.
TEST(SystemDeviceLocation, TheLocationServiceGoneMidwayLeavesNoWaitBehind)
{
    auto silent = std::make_unique<ScriptedSource>();
    ScriptedSource* source = silent.get();
    SystemDeviceLocation location(std::nullopt, std::move(silent));
    BackendClient client(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("anon"), {false, false});
    EdgeFunctionService functions(client);
    auto service = std::make_unique<TechnicianLocationService>(functions, &location);
    bool finished = false;
    QObject::connect(service.get(), &TechnicianLocationService::updateFinished, [&finished] { finished = true; });
    for (int i = 0; i < 2; ++i)
        service->triggerLocationUpdate(QStringLiteral("technician-1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return source->requests == 2; }, test::kPatienceMs));
    EXPECT_TRUE(source->heard());
    service.reset();
    EXPECT_FALSE(source->heard());
    QCoreApplication::processEvents();
    EXPECT_FALSE(finished) << "nothing of the gone service ran on";
}

} // namespace
