#pragma once

#include <memory>

class BackgroundDashboardService;
class ElevatorApp;
class ManagerService;
class ScreenBuilders;
class ServiceLocator;

// The registry's dashboard figures and refresher; the entries are added when
// start-up has not made them.
ManagerService& homeManagerService(ServiceLocator& registry);
BackgroundDashboardService& homeDashboardRefresher(ServiceLocator& registry);

// The desktop frame's screens with the homes' own: the full feed and the
// module overview.
std::shared_ptr<ScreenBuilders> homeDesktopScreens(ServiceLocator& registry);

// The role homes and the pages they push, in the root view's page table.
void registerHomePages(ElevatorApp& app, ServiceLocator& registry);
