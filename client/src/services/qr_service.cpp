/*
 * Fetches an elevator's QR payload from the backend and decides whether a scanned code lets a user
 * act on its elevator. Validation goes through role, parsing, elevator state, label code and
 * location in that order, and the first check that fails throws a QRException naming the reason.
 * The location check needs the device's services and permission, then compares the position with a
 * configurable distance limit, with one retry. validateQR lets QRExceptions through and turns
 * other standard exceptions into false, so callers must handle both a throw and a false result.
 */
#include "services/qr_service.h"

#include "services/core/backend_client.h"
#include "services/core/backend_errors.h"
#include "services/edge_function_service.h"
#include "services/google_maps_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_system_configuration_service.h"
#include "enums/enum_names.h"
#include "utils/async_sleep.h"
#include "utils/async_timeout.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QJsonObject>

#include <cmath>

// Both catch blocks at the end only store the text, so each failure is logged once and leaves as a
// MessageError, whatever type it began as. A caller therefore has a single exception type to
// handle for backend, transport and parsing trouble.
OwnedTask<QString> QRService::generateQRData(Elevator elevator)
{
    Logger::info(QStringLiteral("QR kod oluşturuluyor: ") + elevator.id);
    QString failure;
    try {
        const QJsonObject body{{QStringLiteral("action"), QStringLiteral("generateQRCode")},
                               {QStringLiteral("data"), QJsonObject{{QStringLiteral("elevatorId"), elevator.id}}}};
        FunctionResponse reply;
        // An error status can arrive as a FunctionException or as a plain reply. The inner catch
        // and the status check below give both the same text, for example "Edge function hatası:
        // 500".
        try {
            reply = co_await m_client.invokeFunction(QStringLiteral("elevator-operations"), body);
        } catch (const FunctionException& e) {
            throw MessageError(QStringLiteral("Edge function hatası: %1").arg(e.status()));
        }
        if (reply.status != 200)
            throw MessageError(QStringLiteral("Edge function hatası: %1").arg(reply.status));
        const QJsonObject answer = reply.data.json.toObject();
        // toBool() gives false for a missing or non-boolean value, so an answer that is not a JSON
        // object is refused here as well, with the fallback text.
        if (answer.value(QStringLiteral("success")).toBool() != true) {
            const QString error = answer.value(QStringLiteral("error")).toString();
            throw MessageError(error.isEmpty() ? QStringLiteral("QR kod oluşturulamadı") : error);
        }
        const QString payload = answer.value(QStringLiteral("qrData")).toString();
        const bool isNew = answer.value(QStringLiteral("isNew")).toBool();
        Logger::info(QStringLiteral("QR kod ") + (isNew ? QStringLiteral("oluşturuldu") : QStringLiteral("alındı")) +
                     QStringLiteral(": ") + elevator.id);
        Logger::info(QStringLiteral("QR kod verisi: ") + payload.left(100) +
                     (payload.size() > 100 ? QStringLiteral("...") : QString()));
        co_return payload;
    } catch (const MessageError& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    Logger::error(QStringLiteral("QR kod oluşturma hatası: ") + failure);
    throw MessageError(failure);
}

// ------------------------------------------------------------- validation

QString qrErrorMessage(QRError error)
{
    // There is no default branch, so compilers that check enum switches can point out a new
    // QRError without a text. The empty string at the end is reached only by a value outside the
    // enum.
    switch (error) {
    case QRError::invalidFormat:
        return QStringLiteral("Geçersiz QR kod formatı");
    case QRError::invalidVerificationCode:
        return QStringLiteral("QR kodun doğrulama kodu geçersiz veya eski. Lütfen asansörün üzerindeki güncel QR "
                              "etiketini okutun.");
    case QRError::unknownElevator:
        return QStringLiteral("Bu asansör sistemde bulunmuyor. Asansör sistemden kaldırılmış olabilir veya QR kod "
                              "geçersiz olabilir.");
    case QRError::elevatorOutOfService:
        return QStringLiteral("Bu asansör şu anda devre dışıdır.");
    case QRError::unauthorizedRole:
        return QStringLiteral("Bu QR kodu yalnızca teknisyenler ve yöneticiler tarafından kullanılabilir");
    case QRError::locationServiceDisabled:
        return QStringLiteral("Konum servisleri kapalı. QR kod okutmak için konum servislerini açmanız gerekiyor.");
    case QRError::locationPermissionDenied:
        return QStringLiteral("Konum izni verilmemiş. QR kod okutmak için konum izni vermeniz gerekiyor.");
    case QRError::locationValidationFailed:
        return QStringLiteral("Konum bilgisi alınamadı. GPS sinyali zayıf olabilir veya cihaz konumunuzu "
                              "belirleyemiyor. Lütfen açık bir alana çıkın ve tekrar deneyin.");
    case QRError::locationTooFar:
        return QStringLiteral("Asansöre çok uzaksınız. İşlemler için yapıda bulunmanız gerekiyor.");
    }
    return {};
}

// Separates refusals that depend on the device or its position from those caused by the code, the
// elevator or the user's role. A new location error has to be added to this list by hand.
bool isQrLocationError(QRError error)
{
    return error == QRError::locationServiceDisabled || error == QRError::locationPermissionDenied ||
           error == QRError::locationValidationFailed || error == QRError::locationTooFar;
}

// what() carries the same Turkish sentence as toString(), encoded as UTF-8, so it has to be read
// back with fromUtf8. The two distances are filled in only by the too-far refusal in
// validateLocation and stay empty for the other errors.
QRException::QRException(QRError error, std::optional<int> measuredDistance, std::optional<int> allowedDistance)
    : std::runtime_error(qrErrorMessage(error).toStdString()), m_error(error), m_measured(measuredDistance),
      m_allowed(allowedDistance)
{
}

// Accepts a JSON number or a string holding a whole number. 250 gives 250, 250.5 is rounded to
// 251, and " 300 " is trimmed to 300. "300.5" does not parse as an int and gives the default of
// 1000, as do null, a boolean and a missing key.
int qrDistanceLimitOf(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        return number == double(qint64(number)) ? int(number) : int(std::lround(number));
    }
    if (value.isString()) {
        bool ok = false;
        const int parsed = value.toString().trimmed().toInt(&ok);
        return ok ? parsed : QRService::kDefaultMaxDistance;
    }
    return QRService::kDefaultMaxDistance;
}

namespace {

// The values go through a single multi-argument arg() call, which replaces the markers in one
// pass. A user name or detail text that happens to contain "%2" is therefore printed as it is and
// not filled in again.
void qrLogAttempt(const User& user, const QString& elevatorId, const QString& buildingId, bool success,
                  const QString& details)
{
    Logger::info(QStringLiteral("QR Location Validation:\n  User: %1 (%2)\n  Elevator: %3\n  Building: %4\n"
                                "  Success: %5\n  Details: %6\n  Time: %7")
                     .arg(user.name, enumTextForm(user.role), elevatorId, buildingId,
                          success ? QStringLiteral("true") : QStringLiteral("false"), details,
                          DateTimeUtils::toIso(FirmTime::now())));
}

QJsonObject qrVerifyBody(const QString& elevatorId, const QString& code)
{
    return {{QStringLiteral("action"), QStringLiteral("verifyQRCode")},
            {QStringLiteral("data"), QJsonObject{{QStringLiteral("elevatorId"), elevatorId},
                                                 {QStringLiteral("verificationCode"), code}}}};
}

} // namespace

// An exception counts as "not available", so validateLocation then refuses the scan with
// locationServiceDisabled instead of ending in an unexpected failure.
OwnedTask<bool> QRService::isLocationAvailable()
{
    try {
        co_return co_await m_sources.maps->isLocationServiceEnabled();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error checking location availability: ") + Logger::errorText(e));
    }
    co_return false;
}

// validateLocation accepts only "granted". The other words, including "unknown" and "error", lead
// to the same locationPermissionDenied refusal and differ only in the logged details.
OwnedTask<QString> QRService::getLocationPermissionStatus()
{
    try {
        switch (co_await m_sources.maps->getLocationPermission()) {
        case LocationPermission::always:
        case LocationPermission::whileInUse:
            co_return QStringLiteral("granted");
        case LocationPermission::denied:
            co_return QStringLiteral("denied");
        case LocationPermission::deniedForever:
            co_return QStringLiteral("deniedForever");
        default:
            co_return QStringLiteral("unknown");
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error checking location permission: ") + Logger::errorText(e));
    }
    co_return QStringLiteral("error");
}

// Does not fail a scan over its settings: a missing entry, an unreadable value and a failed lookup
// all give kDefaultMaxDistance.
OwnedTask<int> QRService::maxDistance()
{
    try {
        const std::optional<QJsonObject> entry =
            co_await m_sources.configuration->getSystemConfiguration(QStringLiteral("qr_location_max_distance_meters"));
        co_return entry ? qrDistanceLimitOf(entry->value(QStringLiteral("value"))) : kDefaultMaxDistance;
    } catch (const std::exception& e) {
        Logger::warning(QStringLiteral("Could not load QR distance limit from settings, using default 1000m: ") +
                        Logger::errorText(e));
    }
    co_return kDefaultMaxDistance;
}

// The QRException handler must come before the std::exception one, because QRException derives
// from it. Otherwise a refusal with a reason would be turned into a bare false and the caller
// could not tell the user why.
OwnedTask<bool> QRService::validateQR(QString scanned, User user)
{
    QString failure;
    try {
        co_return co_await runValidation(scanned, user);
    } catch (const QRException& e) {
        Logger::error(QStringLiteral("QR doğrulama hatası: ") + e.toString());
        throw;
    } catch (const std::exception& e) {
        failure = Logger::errorText(e);
    }
    Logger::error(QStringLiteral("QR doğrulama hatası: ") + failure);
    co_return false;
}

// Throws only when the backend answered and did not confirm the code. Without a functions source
// the check is left out. An exception from the call itself is not caught here and makes validateQR
// return false.
OwnedTask<void> QRService::verifyLabelCode(QString elevatorId, QString verificationCode)
{
    if (!m_sources.functions)
        co_return;
    const QJsonObject reply =
        co_await m_sources.functions->callFunction(QStringLiteral("elevator-operations"), qrVerifyBody(elevatorId, verificationCode));
    if (!reply.contains(QStringLiteral("success"))) {
        // no answer: the backend checks the code again when the session opens
        Logger::warning(QStringLiteral("QR label code check unavailable: ") + reply.value(QStringLiteral("error")).toString());
        co_return;
    }
    // Both flags must be true: "success" tells that the request was handled, "valid" that the code
    // matches. A missing "valid" reads as false and refuses the code.
    if (reply.value(QStringLiteral("success")).toBool() != true || reply.value(QStringLiteral("valid")).toBool() != true) {
        Logger::error(QStringLiteral("QR label code refused for elevator: ") + elevatorId);
        throw QRException(QRError::invalidVerificationCode);
    }
}

OwnedTask<bool> QRService::runValidation(QString scanned, User user)
{
    // The role is checked before parsing, so a user without the right role causes no backend
    // request and gets the role error even for an unreadable code.
    if (user.role != UserRole::technician && user.role != UserRole::manager)
        throw QRException(QRError::unauthorizedRole);
    ElevatorQR qr;
    try {
        qr = ElevatorQR::parseQRInput(scanned);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("QR parse error: ") + Logger::errorText(e));
        throw QRException(QRError::invalidFormat);
    }
    // A code may carry no building, while the location check and its log lines use one. This
    // lookup is only a best effort: a failure is logged, and the elevator is read again below,
    // where a failure does refuse the scan.
    if (qr.buildingId.isEmpty()) {
        try {
            const Elevator e = co_await m_sources.elevators->getElevator(qr.elevatorId);
            qr.buildingId = e.buildingId;
            qr.buildingName = e.buildingName;
        } catch (const std::exception& e) {
            Logger::warning(QStringLiteral("Building ID fetch failed: ") + Logger::errorText(e));
        }
    }
    bool found = false;
    bool operational = false;
    QString stateFailure;
    try {
        // Read even when the lookup above has just succeeded, as that one is skipped for codes
        // that name their building. An active elevator with the status "broken" is found but not
        // operational and gives elevatorOutOfService; a placeholder or a failed read leaves found
        // false and gives unknownElevator.
        const Elevator e = co_await m_sources.elevators->getElevator(qr.elevatorId);
        // "active" is the registry's default for a running elevator, "operational"
        // the field forms' word; the not-found placeholder has no building.
        found = !e.buildingId.isEmpty();
        operational = found && e.isActive &&
                      (e.status == QLatin1String("operational") || e.status == QLatin1String("active"));
        if (found && !operational)
            stateFailure = QStringLiteral("status %1, active %2").arg(e.status).arg(e.isActive);
    } catch (const std::exception& e) {
        stateFailure = Logger::errorText(e);
    }
    if (!operational) {
        Logger::error(QStringLiteral("Elevator validation failed for ID: ") + qr.elevatorId, stateFailure);
        // an elevator that is there but out of service is not one that is missing
        throw QRException(found ? QRError::elevatorOutOfService : QRError::unknownElevator);
    }
    // The label code comes before the location, as the location check can wait through two
    // attempts of 20 seconds and a pause of 2 seconds. A refused code ends the scan without that
    // wait.
    co_await verifyLabelCode(qr.elevatorId, qr.verificationCode);
    co_await validateLocation(qr, user);
    co_return true;
}

// Returns normally only when the position was judged valid; any refusal leaves as a QRException.
// Each outcome also writes one summary through the log helper, so a new exit should call it before
// it throws.
OwnedTask<void> QRService::validateLocation(ElevatorQR qr, User user)
{
    // Captures by reference, which holds across the awaits because qr and user are by-value
    // parameters kept in the coroutine's frame.
    const auto log = [&](bool success, const QString& details) {
        qrLogAttempt(user, qr.elevatorId, qr.buildingId, success, details);
    };
    try {
        Logger::info(QStringLiteral("Starting location validation for QR scan"));
        const bool available = co_await isLocationAvailable();
        const QString permission = co_await getLocationPermissionStatus();
        if (!available) {
            Logger::error(QStringLiteral("Location services are disabled - QR scan denied"));
            log(false, QStringLiteral("Location services disabled"));
            throw QRException(QRError::locationServiceDisabled);
        }
        if (permission != QLatin1String("granted")) {
            Logger::error(QStringLiteral("Location permission not granted - QR scan denied"));
            log(false, QStringLiteral("Location permission denied: ") + permission);
            throw QRException(QRError::locationPermissionDenied);
        }
        const int limit = co_await maxDistance();
        std::optional<LocationValidationResult> result;
        // At most two attempts. A timeout, an exception and an empty result all leave result empty
        // and lead to the second one. A result that says "too far" is still a result, so it ends
        // the loop and is not retried.
        for (int attempt = 1; attempt <= 2 && !result; ++attempt) {
            try {
                result = co_await Async::withTimeout(
                    m_sources.maps->validateQRLocation(qr.elevatorId, qr.buildingId, user.id, limit), attemptLimit,
                    QStringLiteral("Location validation timed out"));
                if (!result)
                    Logger::warning(QStringLiteral("Location validation attempt %1 failed: no result").arg(attempt));
            } catch (const Async::TimeoutException&) {
                Logger::warning(QStringLiteral("Location validation timed out on attempt %1").arg(attempt));
            } catch (const std::exception& e) {
                Logger::warning(QStringLiteral("Location validation attempt %1 failed: %2").arg(attempt).arg(Logger::errorText(e)));
            }
            // The pause stands after the catch blocks because C++ does not allow co_await inside a
            // handler. It is skipped after the second attempt, where nothing follows it.
            if (!result && attempt < 2)
                co_await Async::sleep(retryPause);
        }
        if (!result) {
            Logger::error(QStringLiteral("Location validation failed after 2 attempts - service error"));
            log(false, QStringLiteral("Location validation service error after 2 attempts"));
            throw QRException(QRError::locationValidationFailed);
        }
        const int d = result->distance;
        // The verdict comes from the maps service, which was given the limit; the distance is not
        // compared again here. With 1200 m measured and a limit of 1000, the exception carries
        // 1200 and 1000 for the caller to show.
        if (!result->isValid) {
            Logger::warning(QStringLiteral("QR scan location validation failed - distance: %1m").arg(d));
            log(false, QStringLiteral("Distance: %1m > %2m").arg(d).arg(limit));
            throw QRException(QRError::locationTooFar, d, limit);
        }
        Logger::info(QStringLiteral("QR scan location validation successful - distance: %1m").arg(d));
        log(true, QStringLiteral("Distance: %1m").arg(d));
    } catch (const QRException&) {
        // The refusals thrown above have already been logged with their own reason. Without this
        // handler the next one would catch them as well, log them a second time and turn
        // locationTooFar into locationValidationFailed.
        throw;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Location validation error: ") + Logger::errorText(e));
        log(false, QStringLiteral("Error: ") + Logger::errorText(e));
        throw QRException(QRError::locationValidationFailed);
    }
}
