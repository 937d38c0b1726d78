#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// The device's location facility as the field work uses it: whether the
// service is on, the permission (asked for once when undecided), the app's
// page in the system settings, and the current position within a time limit.
enum class LocationPermission {
    denied,
    deniedForever,
    whileInUse,
    always,
    unableToDetermine,
    restricted,
    limited,
    provisional
};

enum class LocationAccuracy { medium, high, best };

struct DevicePosition {
    double latitude = 0;
    double longitude = 0;
    double accuracy = 0; // metres
    double heading = 0;  // degrees
    double speed = 0;    // metres per second
    QDateTime timestamp;
};

// A position request that ran out of its time limit.
class LocationTimeout : public std::runtime_error {
public:
    LocationTimeout() : std::runtime_error("Location request timed out") {}
};

class DeviceLocation {
public:
    virtual ~DeviceLocation() = default;

    virtual QCoro::Task<bool> isServiceEnabled() = 0;
    virtual QCoro::Task<LocationPermission> checkPermission() = 0;
    // The user's answer to the question (the state itself where none is asked).
    virtual QCoro::Task<LocationPermission> requestPermission() = 0;
    virtual QCoro::Task<bool> openAppSettings() = 0;
    // Throws LocationTimeout after the limit, std::runtime_error on any other failure;
    // a wait for a source ends at once (TaskAbandoned) when askedBy is destroyed first.
    virtual QCoro::Task<DevicePosition> currentPosition(LocationAccuracy accuracy, std::chrono::milliseconds limit,
                                                        const QObject* askedBy = nullptr) = 0;

    // Great-circle distance in metres (earth radius 6,378,137 m).
    static double distanceBetween(double lat1, double lng1, double lat2, double lng2);

    // The program's facility: the position configured in QORIN_DEVICE_POSITION
    // ("lat,lng[,accuracy]") when set, else Qt Positioning when the system has
    // a source, else a service that is off. Tests install their own (not owned).
    static DeviceLocation& shared();
    static void setShared(DeviceLocation* location);
};

// A configured or scripted position: permission, service flag, the answer to
// the question, and a delay before each position (tests, desktops without GPS).
class FixedDeviceLocation : public DeviceLocation {
public:
    bool serviceEnabled = true;
    LocationPermission permission = LocationPermission::whileInUse;
    // What the question answers; none: the permission unchanged.
    std::optional<LocationPermission> requestAnswer;
    std::optional<DevicePosition> position;
    // Time before the position comes; longer than the limit: a time-out.
    std::chrono::milliseconds delay{0};
    int positionRequests = 0;
    int permissionRequests = 0;
    int settingsOpened = 0;

    QCoro::Task<bool> isServiceEnabled() override;
    QCoro::Task<LocationPermission> checkPermission() override;
    QCoro::Task<LocationPermission> requestPermission() override;
    QCoro::Task<bool> openAppSettings() override;
    QCoro::Task<DevicePosition> currentPosition(LocationAccuracy accuracy, std::chrono::milliseconds limit,
                                                const QObject* askedBy = nullptr) override;

    void setPosition(double latitude, double longitude, double accuracy = 10);
};

// The device's position: one configured for the device is its position,
// given at once (a system source with no fix would hold every reading for
// its whole limit); without one, Qt Positioning's default source.
class SystemDeviceLocation : public DeviceLocation {
public:
    explicit SystemDeviceLocation(std::optional<DevicePosition> configured = std::nullopt);
    // The same on a source of the caller's (a QGeoPositionInfoSource; none: no source).
    SystemDeviceLocation(std::optional<DevicePosition> configured, std::unique_ptr<QObject> source);
    ~SystemDeviceLocation() override;

    QCoro::Task<bool> isServiceEnabled() override;
    QCoro::Task<LocationPermission> checkPermission() override;
    QCoro::Task<LocationPermission> requestPermission() override;
    QCoro::Task<bool> openAppSettings() override;
    QCoro::Task<DevicePosition> currentPosition(LocationAccuracy accuracy, std::chrono::milliseconds limit,
                                                const QObject* askedBy = nullptr) override;

    bool hasSource() const;

private:
    std::unique_ptr<QObject> m_source;
    std::optional<DevicePosition> m_configured;
};
