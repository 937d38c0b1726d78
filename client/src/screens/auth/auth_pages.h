#pragma once

class CustomerService;
class ElevatorApp;
class Preferences;
class ScreenBuilders;
class ServiceLocator;

// The customer facade of the profile pages, one for the registry; the entry
// is added at the first use when start-up has not made it.
CustomerService& profileCustomerService(ServiceLocator& registry);

// The sign-in, diagnostics, profile and contact pages in the root view's page
// table (the start pages open them by name, the homes push them by name).
void registerAuthPages(ElevatorApp& app, ServiceLocator& registry, Preferences& preferences);

// The managers' profile and the contact editor in the desktop frame; they
// reach the running root view's registry and holder when they are built.
void registerAuthDesktopScreens(ScreenBuilders& builders);
