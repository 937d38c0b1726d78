#pragma once

#include "screens/maps/elevator_map_screen.h"
#include "screens/maps/geocoding_dashboard_screen.h"

class ScreenPages;
class ServiceLocator;

// What the building maps read through, from the registry and the program.
ElevatorMapScreen::Deps elevatorMapDeps(ServiceLocator& registry);

GeocodingDashboardScreen::Deps geocodingDashboardDeps(ServiceLocator& registry);

// The desktop building map, the small-screen one ("ElevatorMapScreenMobile",
// with an optional buildingId) and the geocoding dashboard, once each in the
// page table.
void registerMapScreens(ScreenPages& pages);
