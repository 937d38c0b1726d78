#pragma once

class ElevatorApp;
class ScreenBuilders;
class ServiceLocator;
struct MaintenanceDetailDeps;
struct MaintenanceHistoryDeps;

// The maintenance history and detail in the desktop builder table.
void registerMaintenanceDesktopScreens(ScreenBuilders& builders);

// The same as pages the lists and homes push.
void registerMaintenancePages(ElevatorApp& app, ServiceLocator& registry);

// Their services from the registry and the root view.
MaintenanceHistoryDeps maintenanceHistoryDeps(ServiceLocator& registry);
MaintenanceDetailDeps maintenanceDetailDeps(ServiceLocator& registry);
