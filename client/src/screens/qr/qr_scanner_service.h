#pragma once

#include "models/user.h"
#include "services/qr_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class BackendClient;
class DeviceLocation;
class EdgeFunctionService;
class IElevatorService;
class QDialog;
class QRScannerView;
class QrCamera;
class QrSessionProvider;
class TechnicianLocationService;
class UrlOpener;

struct QRScanDeps {
    QrSessionProvider* session = nullptr;
    EdgeFunctionService* functions = nullptr;
    IElevatorService* elevators = nullptr;
    BackendClient* client = nullptr;
    QRServiceSources qr;
    TechnicianLocationService* locations = nullptr;
    DeviceLocation* location = nullptr; // null: the device's
    // The on-site elevator page for {elevatorId, buildingName, canPerformMaintenance}.
    std::function<QWidget*(const QVariantMap& args)> onSitePage;
    // null: the device's camera scanner
    std::function<QrCamera*(QObject* parent)> camera;
};

// The technician's scan of an elevator's label, from the button to the
// on-site elevator page: location permission, the scanner dialog, repeated
// detections filtered, validation, another user's session, the QR session
// on the device and on the backend.
class QRScannerService {
public:
    // The code that led to the on-site page, the session's elevator id when
    // one was active already, or none.
    static QCoro::Task<std::optional<QString>> scanQR(QWidget* context, User user, QRScanDeps deps);
    // The label's link opened outside the program: the same checks and
    // session as a scan, up to the on-site page; true when it was reached.
    static QCoro::Task<bool> openLink(QWidget* context, User user, QRScanDeps deps, QString link);

    // The open scanner dialog and its view (tests and the dialogs' checks).
    static QDialog* dialog();
    static QRScannerView* view();
    static bool isScanRunning();
    // Detections closer than this to the last accepted one are dropped.
    static constexpr std::chrono::milliseconds kDedupWindow{500};
    static std::chrono::milliseconds validationBound;

    // The filter of detections (exposed for its table of cases).
    static bool shouldProcessScan(const QString& code, qint64 nowMs);
    static void resetScanState();

    static QString deviceVersion();
};
