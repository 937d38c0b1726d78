#pragma once

class ScreenPages;
class ServiceLocator;
struct BuildingDetailDeps;
struct BuildingListDeps;
struct ReassignDeps;

// The building screens and the building pages other screens push, once each
// in the page table.
void registerBuildingScreens(ScreenPages& pages);

// The building list's services from the registry and the root view (ScreenHost).
BuildingListDeps buildingListDeps(ServiceLocator& registry);

// The detail's and the reassignment's services from the registry and the root view.
BuildingDetailDeps buildingDetailDeps(ServiceLocator& registry);
ReassignDeps reassignDeps(ServiceLocator& registry);
