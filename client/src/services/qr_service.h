#pragma once

#include "models/elevator.h"
#include "models/elevator_qr.h"
#include "models/user.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>

class BackendClient;
class EdgeFunctionService;
class GoogleMapsService;
class IElevatorService;
class ISystemConfigurationService;

// Why a scanned code does not let the user act on the elevator.
enum class QRError {
    invalidFormat,
    // the code is not the one the elevator's label carries (forged or replaced)
    invalidVerificationCode,
    unknownElevator,
    // the elevator is in the registry but not in service (inactive or not operational)
    elevatorOutOfService,
    unauthorizedRole,
    locationServiceDisabled,
    locationPermissionDenied,
    locationValidationFailed,
    locationTooFar
};

QString qrErrorMessage(QRError error);
bool isQrLocationError(QRError error);

class QRException : public std::runtime_error {
public:
    explicit QRException(QRError error, std::optional<int> measuredDistance = std::nullopt,
                         std::optional<int> allowedDistance = std::nullopt);
    QRError error() const { return m_error; }
    std::optional<int> measuredDistance() const { return m_measured; }
    std::optional<int> allowedDistance() const { return m_allowed; }
    QString toString() const { return qrErrorMessage(m_error); }

private:
    QRError m_error;
    std::optional<int> m_measured;
    std::optional<int> m_allowed;
};

struct QRServiceSources {
    GoogleMapsService* maps = nullptr;
    IElevatorService* elevators = nullptr;
    ISystemConfigurationService* configuration = nullptr;
    EdgeFunctionService* functions = nullptr; // the label check of a scanned code
};

// The QR payload of an elevator, as the backend stores it (made there on the
// first request), and the validation of a scanned code.
class QRService : public virtual TaskOwner {
public:
    static constexpr int kDefaultMaxDistance = 1000;

    explicit QRService(BackendClient& client, QRServiceSources sources = {})
        : m_client(client), m_sources(sources) {}
    virtual ~QRService() = default;

    // The payload text; throws MessageError with the backend's error,
    // "QR kod oluşturulamadı", or "Edge function hatası: <status>".
    virtual OwnedTask<QString> generateQRData(Elevator elevator);

    // True when the code lets the user act on its elevator; throws
    // QRException; false only for an unexpected failure.
    OwnedTask<bool> validateQR(QString scanned, User user);
    OwnedTask<bool> isLocationAvailable();
    // "granted", "denied", "deniedForever", "unknown" or "error".
    OwnedTask<QString> getLocationPermissionStatus();
    // The firm's limit in metres (1000 when unreadable).
    OwnedTask<int> maxDistance();

    // One location attempt's bound and the pause before the second.
    std::chrono::milliseconds attemptLimit{20000};
    std::chrono::milliseconds retryPause{2000};

private:
    OwnedTask<bool> runValidation(QString scanned, User user);
    OwnedTask<void> verifyLabelCode(QString elevatorId, QString verificationCode);
    OwnedTask<void> validateLocation(ElevatorQR qr, User user);

    BackendClient& m_client;
    QRServiceSources m_sources;
};

// The text form of a configuration value of the distance limit.
int qrDistanceLimitOf(const QJsonValue& value);
