#pragma once

class ElevatorApp;
class ScreenBuilders;
class ServiceLocator;
struct MaintenanceDetailDeps;
struct MaintenanceHistoryDeps;
struct MaintenanceAssignmentDeps;
struct PendingMaintenanceDeps;
struct CustomerMaintenanceHistoryDeps;

// The maintenance history, detail and pending list in the desktop builder table.
void registerMaintenanceDesktopScreens(ScreenBuilders& builders);

// The same as pages the lists and homes push.
void registerMaintenancePages(ElevatorApp& app, ServiceLocator& registry);

// Their services from the registry and the root view.
MaintenanceHistoryDeps maintenanceHistoryDeps(ServiceLocator& registry);
MaintenanceDetailDeps maintenanceDetailDeps(ServiceLocator& registry);
MaintenanceAssignmentDeps maintenanceAssignmentDeps(ServiceLocator& registry);
PendingMaintenanceDeps pendingMaintenanceDeps(ServiceLocator& registry);
CustomerMaintenanceHistoryDeps customerMaintenanceHistoryDeps(ServiceLocator& registry);
