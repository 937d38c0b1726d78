#pragma once

class ElevatorApp;
class ScreenBuilders;
class ServiceLocator;
struct TechnicianScreenDeps;

// The technician management screens in the desktop builder table.
void registerTechnicianDesktopScreens(ScreenBuilders& builders);

// The technician management pages other screens push.
void registerTechnicianPages(ElevatorApp& app, ServiceLocator& registry);

// The screens' services from the registry and the root view.
TechnicianScreenDeps technicianScreenDeps(ServiceLocator& registry);
