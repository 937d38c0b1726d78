#pragma once

class ScreenPages;
class ServiceLocator;
struct TechnicianScreenDeps;

// The technician management screens, once each: the desktop bodies and the
// pages other screens push.
void registerTechnicianScreens(ScreenPages& pages);

// The screens' services from the registry and the program's root view (ScreenHost).
TechnicianScreenDeps technicianScreenDeps(ServiceLocator& registry);
