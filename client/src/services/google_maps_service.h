#pragma once

#include "platform/core/device_location.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <optional>

class BackendClient;

struct BuildingCoordinates {
    double latitude = 0;
    double longitude = 0;
};

// The answer of the maps function's location check.
struct LocationValidationResult {
    bool success = false;
    bool isValid = false;
    int distance = 0; // metres
    std::optional<BuildingCoordinates> buildingCoordinates;

    // Throws Json::JsonFormatError for a value of the wrong kind.
    static LocationValidationResult fromJson(const QJsonObject& json);
};

struct NavigationUrls {
    QString web;
    QString android;
    QString ios;
    QString universal;

    static NavigationUrls fromJson(const QJsonObject& json);
};

// The client of google-maps-operations: the device's distance from an
// elevator's building and route links to an address. Posts carry the
// signed-in user's token (the anonymous key only without a user), so the
// backend records a check in the name of the one who made it. Never throws.
class GoogleMapsService {
public:
    GoogleMapsService(BackendClient& client, QString supabaseUrl, DeviceLocation* location = nullptr);
    virtual ~GoogleMapsService() = default;

    virtual QCoro::Task<std::optional<LocationValidationResult>> validateQRLocation(QString elevatorId,
                                                                                    QString buildingId, QString userId,
                                                                                    int maxDistanceMeters);
    QCoro::Task<std::optional<NavigationUrls>> getNavigationUrls(QString address, QString city);
    QCoro::Task<bool> isLocationServiceEnabled();
    QCoro::Task<LocationPermission> getLocationPermission();

    const QString& functionUrl() const { return m_functionUrl; }
    DeviceLocation& location() const;

    // The platform's own limit of a position request and the outer guard.
    std::chrono::milliseconds positionLimit{12000};
    std::chrono::milliseconds positionGuard{15000};

private:
    QCoro::Task<std::optional<DevicePosition>> getCurrentPosition();
    QCoro::Task<std::pair<int, QByteArray>> post(QJsonObject body);

    BackendClient& m_client;
    QString m_functionUrl;
    DeviceLocation* m_location;
};
