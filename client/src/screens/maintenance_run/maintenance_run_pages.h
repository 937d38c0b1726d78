#pragma once

class ElevatorApp;
class ServiceLocator;

// The running maintenance as a page: "MaintenanceStartScreen" with
// {"maintenanceId": text, "isEditMode": bool}.
void registerMaintenanceRunPages(ElevatorApp& app, ServiceLocator& registry);
