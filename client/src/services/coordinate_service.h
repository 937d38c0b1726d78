#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

class BackendClient;
class CacheManagerService;

// What the coordinate edge function sends in a correction.
struct CoordinateUpdateRequest {
    QString buildingId;
    double newLatitude = 0;
    double newLongitude = 0;
    double technicianDeviceLat = 0;
    double technicianDeviceLng = 0;
    // The elevator of the technician's QR session.
    QString qrSessionId;
    std::optional<QString> changeReason;

    // The seven keys, changeReason as null when none was chosen.
    QJsonObject toJson() const;
};

// The reply of a correction and of a period reset.
struct CoordinateUpdateResponse {
    bool success = false;
    std::optional<QString> message;
    std::optional<QString> coordinateChangeId;
    std::optional<QMap<QString, double>> oldCoordinates;
    std::optional<QMap<QString, double>> newCoordinates;
    std::optional<QString> error;

    // Throws AppException when a value is of the wrong kind.
    static CoordinateUpdateResponse fromJson(const QJsonObject& json);
    static CoordinateUpdateResponse failure(QString error);
    // Absent for a missing or non-object value, an empty map or a non-number
    // among the values; null entries are skipped.
    static std::optional<QMap<QString, double>> parseCoordinatesMap(const QJsonValue& value);
};

// The reply of the eligibility check.
struct CoordinateEligibilityResponse {
    bool success = false;
    bool canUpdate = false;
    std::optional<QString> reason;
    std::optional<QDateTime> lastUpdate;
    std::optional<int> monthsRemaining;
    std::optional<QString> error;

    static CoordinateEligibilityResponse fromJson(const QJsonObject& json);
    static CoordinateEligibilityResponse failure(QString error);
};

// The client of coordinate-operations: never throws, every failure is a
// result. Not registered; each user makes its own over the registry's client.
class CoordinateService {
public:
    // cache: dropped for a building after its successful correction (none: nothing is dropped).
    explicit CoordinateService(BackendClient& client, CacheManagerService* cache = nullptr);

    QCoro::Task<CoordinateEligibilityResponse> canUpdateCoordinates(QString buildingId);
    QCoro::Task<CoordinateUpdateResponse> updateBuildingCoordinates(CoordinateUpdateRequest request);
    QCoro::Task<std::optional<QMap<QString, int>>> getCoordinateStatistics();
    QCoro::Task<CoordinateUpdateResponse> resetCoordinateUpdatePeriod(QString buildingId);

private:
    BackendClient& m_client;
    CacheManagerService* m_cache;
};
