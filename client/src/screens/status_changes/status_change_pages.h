#pragma once

class ElevatorApp;
class ScreenBuilders;
class ServiceLocator;

// The status-change dashboard and the entity status detail in the desktop
// builder table.
void registerStatusChangeDesktopScreens(ScreenBuilders& builders);

// The dashboard as the small-screen page the reports hub pushes.
void registerStatusChangePages(ElevatorApp& app, ServiceLocator& registry);
