#pragma once

#include "screens/maps/elevator_map_screen.h"

class ElevatorApp;
class ScreenBuilders;
class ServiceLocator;

// What the building maps read through, from the registry and the program.
ElevatorMapScreen::Deps elevatorMapDeps(ServiceLocator& registry);

// The desktop building map in the builder table.
void registerMapDesktopScreens(ScreenBuilders& builders);

// The small-screen building map ("ElevatorMapScreenMobile", with an optional buildingId).
void registerMapPages(ElevatorApp& app, ServiceLocator& registry);
