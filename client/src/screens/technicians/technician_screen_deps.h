#pragma once

#include "documents/document_assets.h"
#include "utils/clock.h"

#include <QString>
#include <QVariantMap>

#include <functional>

class AuthProvider;
class BackendClient;
class EdgeFunctionService;
class IAuthService;
class UrlOpener;
class BuildingProvider;
class IBuildingService;
class IElevatorService;
class IIssueService;
class IUserService;
class MaintenanceService;
class ManagerNotificationService;
class QWidget;
class TechnicianProvider;

// What the technician management screens read and write through.
struct TechnicianScreenDeps {
    TechnicianProvider* technicians = nullptr;
    IUserService* users = nullptr;
    IElevatorService* elevators = nullptr;
    IBuildingService* buildings = nullptr;
    // The direct table reads and the uniqueness checks' function calls.
    BackendClient* client = nullptr;
    BuildingProvider* buildingList = nullptr;
    MaintenanceService* maintenances = nullptr;
    IIssueService* issues = nullptr;
    ManagerNotificationService* activities = nullptr;
    ExportEnvironment exports;
    // Pages the small-screen forms push, by screen name; none: nothing opens.
    std::function<QWidget*(const QString& screen, const QVariantMap& args)> page;
    ClockFn clock;
    // The technician's own pages: the signed-in user, the password check,
    // the function calls with the session's role, links to other programs.
    AuthProvider* auth = nullptr;
    IAuthService* authService = nullptr;
    EdgeFunctionService* functions = nullptr;
    UrlOpener* urls = nullptr;
    // The map service's hosts (settings).
    QString mapsHost = QStringLiteral("https://www.google.com");
    QString shortMapsHost = QStringLiteral("https://maps.google.com");
};
