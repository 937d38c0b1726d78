#pragma once

#include "enums/issue_severity.h"
#include "models/checklist_item.h"
#include "models/replaced_part.h"
#include "models/user.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppLifecycleSource;
class BackendClient;
class ConnectivityHelperService;
class EdgeFunctionService;
class GoogleMapsService;
class IAuthService;
class IBuildingService;
class IElevatorService;
class IIssueService;
class IMaintenanceService;
class ISystemConfigurationService;
class MediaUploadService;
class NotificationHelperService;
class ServiceLocator;

// The auto-save interval of a running maintenance: 60 s unless the setting
// QORIN_MAINTENANCE_AUTOSAVE_SECONDS (environment) names another whole number.
int maintenanceAutoSaveIntervalMs();

// What the running maintenance and its completion take from the registry.
struct MaintenanceRunDeps {
    IMaintenanceService* maintenances = nullptr;
    IAuthService* auth = nullptr;
    IElevatorService* elevators = nullptr;
    IBuildingService* buildings = nullptr;
    MediaUploadService* media = nullptr;
    NotificationHelperService* notifications = nullptr;
    EdgeFunctionService* functions = nullptr;
    BackendClient* client = nullptr;
    ISystemConfigurationService* configuration = nullptr;
    IIssueService* issues = nullptr;
    GoogleMapsService* maps = nullptr;
    ConnectivityHelperService* connectivity = nullptr; // none: no banner
    AppLifecycleSource* lifecycle = nullptr;           // none: the program's
    int autoSaveMs = 60000;
    // The signed-in user as the completion reads it (the auth holder's).
    std::function<std::optional<User>()> signedInUser;

    static MaintenanceRunDeps fromRegistry(ServiceLocator& registry);
};

// What the running maintenance hands to its completion, in this order.
struct MaintenanceHandOver {
    QString maintenanceId;
    QString elevatorId;
    QString elevatorName;
    QString buildingName;
    QList<ChecklistItem> checklist;
    QString notes;
    QString nextMaintenanceNotes;
    QStringList mediaUrls;
    QList<ReplacedPart> replacedParts;
};
