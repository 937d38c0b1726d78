#pragma once

class ScreenPages;
class ServiceLocator;
struct MaintenanceDetailDeps;
struct MaintenanceHistoryDeps;
struct MaintenanceAssignmentDeps;
struct PendingMaintenanceDeps;
struct CustomerMaintenanceHistoryDeps;

// The maintenance history, detail and pending list, desktop bodies and the
// pages the lists and homes push, once each in the page table.
void registerMaintenanceScreens(ScreenPages& pages);

// Their services from the registry and the root view.
MaintenanceHistoryDeps maintenanceHistoryDeps(ServiceLocator& registry);
MaintenanceDetailDeps maintenanceDetailDeps(ServiceLocator& registry);
MaintenanceAssignmentDeps maintenanceAssignmentDeps(ServiceLocator& registry);
PendingMaintenanceDeps pendingMaintenanceDeps(ServiceLocator& registry);
CustomerMaintenanceHistoryDeps customerMaintenanceHistoryDeps(ServiceLocator& registry);
