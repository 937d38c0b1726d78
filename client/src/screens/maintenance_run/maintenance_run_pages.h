#pragma once

class ScreenPages;

// The running maintenance as a page: "MaintenanceStartScreen" with
// {"maintenanceId": text, "isEditMode": bool}, the selection and the issue
// report of a running maintenance, in the page table.
void registerMaintenanceRunScreens(ScreenPages& pages);
