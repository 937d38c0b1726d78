#pragma once

class ScreenPages;
class ServiceLocator;
struct CustomerScreenDeps;

// The customer screens, once each: the desktop bodies and the pages other screens push.
void registerCustomerScreens(ScreenPages& pages);

// The customer screens' services from the registry and the program's root view (ScreenHost).
CustomerScreenDeps customerScreenDeps(ServiceLocator& registry);
