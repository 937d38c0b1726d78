#pragma once

class ElevatorApp;
class ServiceLocator;

// The field building views' pages: the technician's buildings and building
// detail, the building manager's buildings and building detail.
void registerBuildingViewPages(ElevatorApp& app, ServiceLocator& registry);

class ScreenBuilders;
// The add-elevator screen inside the desktop frame.
void registerBuildingViewDesktopScreens(ScreenBuilders& builders);
