#pragma once

class ElevatorApp;
class ScreenBuilders;
class ServiceLocator;
struct CustomerScreenDeps;

// The customer screens in the desktop builder table.
void registerCustomerDesktopScreens(ScreenBuilders& builders);

// The customer pages other screens push.
void registerCustomerPages(ElevatorApp& app, ServiceLocator& registry);

// The customer screens' services from the registry and the root view.
CustomerScreenDeps customerScreenDeps(ServiceLocator& registry);
