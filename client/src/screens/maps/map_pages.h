#pragma once

#include "screens/maps/elevator_map_screen.h"
#include "screens/maps/geocoding_dashboard_screen.h"

class ElevatorApp;
class ScreenBuilders;
class ServiceLocator;

// What the building maps read through, from the registry and the program.
ElevatorMapScreen::Deps elevatorMapDeps(ServiceLocator& registry);

GeocodingDashboardScreen::Deps geocodingDashboardDeps(ServiceLocator& registry);

// The desktop building map and the geocoding dashboard in the builder table.
void registerMapDesktopScreens(ScreenBuilders& builders);

// The small-screen building map ("ElevatorMapScreenMobile", with an optional
// buildingId) and the geocoding dashboard ("GeocodingDashboardScreen").
void registerMapPages(ElevatorApp& app, ServiceLocator& registry);
