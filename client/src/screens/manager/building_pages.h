#pragma once

class ElevatorApp;
class ScreenBuilders;
class ServiceLocator;
struct BuildingDetailDeps;
struct BuildingListDeps;
struct ReassignDeps;

// The building screens in the desktop builder table.
void registerBuildingDesktopScreens(ScreenBuilders& builders);

// The building pages other screens push.
void registerBuildingPages(ElevatorApp& app, ServiceLocator& registry);

// The building list's services from the registry and the root view.
BuildingListDeps buildingListDeps(ServiceLocator& registry);

// The detail's and the reassignment's services from the registry and the root view.
BuildingDetailDeps buildingDetailDeps(ServiceLocator& registry);
ReassignDeps reassignDeps(ServiceLocator& registry);
